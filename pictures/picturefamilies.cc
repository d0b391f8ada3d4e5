/*
 * Supplies what differs between the two picture families: the form's buttons by role, the texts of
 * a record and the deletion of one row. textsOf turns raw record bytes into the texts of one line;
 * deletion reads the identifying values back from the model and returns a callable that needs only
 * the camera.
 */
#include "pictures/picturefamilies.h"

#include <QCoreApplication>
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

QString decimal(const uint8_t *p, size_t width) { return QString::number(camera::littleEndian(p, width)); }

// The digest type sets the byte count, so p must point at a whole digest.
QString hex(const uint8_t *p) { return QString::fromStdString(camera::toHex(p, std::tuple_size<camera::Md5Digest>::value)); }

}  // namespace

// Origin record: id, trigger mode, trigger angle, creation time (4), size (4), MD5.
const char *const OriginFamily::title = QT_TRANSLATE_NOOP("PicListWindow", "查看排面图片");

PicListButtons OriginFamily::buttons(Form &form) { return {form.btn_delete_all, form.btn_takepic, form.btn_refresh}; }

// QString::number takes a single byte as an int, so a byte of 7 becomes the text "7", not a
// character.
QStringList OriginFamily::textsOf(const Record &r) {
  return {QString::number(r[0]), QString::number(r[1]),        QString::number(r[2]),
          decimal(&r[layout.createTimeAt], 4), decimal(&r[layout.sizeAt], 4), hex(&r[layout.md5At])};
}

std::function<bool(CameraSp &)> OriginFamily::deletion(const Model &model, int row) {
  const int id = model.picId(row);
  qDebug() << "dele?:" << row << "  pid" << id;
  // Only the id is captured, by value, so the callable does not depend on the model or the row
  // once it is handed to the worker.
  return [id](CameraSp &camera) { return deletePicture(camera, static_cast<uint8_t>(id)).ok(); };
}

// V1 record: id (2), date (4), gid, trigger mode, trigger angle, creation
// time (4), size (4), MD5.
const char *const V1Family::title = nullptr;

PicListButtons V1Family::buttons(Form &form) { return {form.btn_deleteall, form.btn_capture, form.btn_refresh}; }

// With the id in bytes 0 to 1, the date in 2 to 5 and the group in 6, the trigger mode falls on
// byte 7 and the angle on byte 8.
QStringList V1Family::textsOf(const Record &r) {
  return {decimal(&r[0], layout.idWidth),
          PicListV1Model::actionId(camera::littleEndian(&r[layout.dateAt], 4), r[layout.groupAt]),
          QString::number(r[7]),
          QString::number(r[8]),
          decimal(&r[layout.createTimeAt], 4),
          decimal(&r[layout.sizeAt], 4),
          hex(&r[layout.md5At])};
}

bool V1Family::deleteAll(CameraSp &camera) {
  const bool deleted = camera::V1Pictures::deleteAll(camera).ok();
  qDebug() << "delV1 result ui:" << deleted;
  return deleted;
}

std::function<bool(CameraSp &)> V1Family::deletion(const Model &model, int row) {
  // This family's deletion needs id, date and group together, so all three are read now and copied
  // into the callable.
  const int id = model.picId(row);
  const uint32_t date = model.picDate(row);
  const uint8_t gid = model.picGid(row);
  qDebug() << "dele?:" << row << "  pid" << id << " date:" << date << " gid:" << int(gid);
  return [id, date, gid](CameraSp &camera) { return deletePicture(camera, static_cast<uint16_t>(id), date, gid).ok(); };
}
