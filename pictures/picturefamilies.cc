#include "pictures/picturefamilies.h"

#include <QDebug>

#include "camera/picturerecords.h"
#include "camera/protocol.h"
#include "pictures/piclistmodel.h"
#include "pictures/piclistv1model.h"
#include "ui_piclist.h"
#include "ui_piclistv1.h"

namespace {

using camera::kAllOriginPictures;
using camera::kAllV1Pictures;
constexpr size_t kMd5Size = 16;

QString decimal(const uint8_t *p, size_t width) { return QString::number(camera::littleEndian(p, width)); }

QString hex(const uint8_t *p) { return QString::fromStdString(camera::toHex(p, kMd5Size)); }

}  // namespace

// Origin record: id, trigger mode, trigger angle, creation time (4), size (4), MD5 (16).
const char *const OriginFamily::title = "查看排面图片";

PicListButtons OriginFamily::buttons(Form &form) { return {form.btn_delete_all, form.btn_takepic, form.btn_refresh}; }

QStringList OriginFamily::textsOf(const Record &r) {
  return {QString::number(r[0]), QString::number(r[1]), QString::number(r[2]),
          decimal(&r[3], 4),     decimal(&r[7], 4),     hex(&r[11])};
}

OriginFamily::Records OriginFamily::list(CameraSp &camera) { return camera.getOriginPicInfos(); }

bool OriginFamily::capture(CameraSp &camera) { return camera.originCapture(); }

bool OriginFamily::deleteAll(CameraSp &camera) { return camera.delOriginPic(kAllOriginPictures); }

bool OriginFamily::deletePic(CameraSp &camera, const Model &model, int row) {
  const int id = model.picId(row);
  qDebug() << "dele?:" << row << "  pid" << id;
  return camera.delOriginPic(static_cast<uint8_t>(id));
}

void OriginFamily::fetch(CameraSp &camera, int id, uint32_t size) {
  camera.getOriginTargetPic(static_cast<uint8_t>(id), size);
}

// V1 record: id (2), date (4), gid, trigger mode, trigger angle, creation
// time (4), size (4), MD5 (16).
const char *const V1Family::title = nullptr;

PicListButtons V1Family::buttons(Form &form) { return {form.btn_deleteall, form.btn_capture, form.btn_refresh}; }

QStringList V1Family::textsOf(const Record &r) {
  return {decimal(&r[0], 2),
          PicListV1Model::actionId(camera::littleEndian(&r[2], 4), r[6]),
          QString::number(r[7]),
          QString::number(r[8]),
          decimal(&r[9], 4),
          decimal(&r[13], 4),
          hex(&r[17])};
}

V1Family::Records V1Family::list(CameraSp &camera) { return camera.getPicInfosV1(); }

bool V1Family::capture(CameraSp &camera) { return camera.captureV1(); }

bool V1Family::deleteAll(CameraSp &camera) {
  const bool deleted = camera.delPicV1(kAllV1Pictures, 0, 0);
  qDebug() << "delV1 result ui:" << deleted;
  return deleted;
}

bool V1Family::deletePic(CameraSp &camera, const Model &model, int row) {
  const int id = model.picId(row);
  const uint32_t date = model.picDate(row);
  const uint8_t gid = model.picGid(row);
  qDebug() << "dele?:" << row << "  pid" << id << " date:" << date << " gid:" << int(gid);
  return camera.delPicV1(static_cast<uint16_t>(id), date, gid);
}

void V1Family::fetch(CameraSp &camera, int id, uint32_t size) {
  camera.getTargetPicV1(static_cast<uint16_t>(id), size);
}
