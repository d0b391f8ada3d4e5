#include "pictures/piclistv1model.h"

namespace {

constexpr int kActionIdColumn = 1;
constexpr int kSizeColumn = 5;

}  // namespace

PicListV1Model::PicListV1Model(QObject *parent)
    : PicRowsModel(kColumns, kSizeColumn, tr("当前图片信息:"), false, parent) {}

QString PicListV1Model::actionId(uint32_t date, uint8_t gid) {
  return QString::number(static_cast<int32_t>(date)) + '-' + QString::number(gid);
}

uint32_t PicListV1Model::picDate(int row) const {
  const QString text = cell(row, kActionIdColumn);
  // The last dash is the separator, as the date may have a minus sign: "-5-3" gives "-5", which
  // casts back to 4294967291.
  return static_cast<uint32_t>(text.left(text.lastIndexOf('-')).toInt());
}

uint8_t PicListV1Model::picGid(int row) const {
  const QString text = cell(row, kActionIdColumn);
  return static_cast<uint8_t>(text.mid(text.lastIndexOf('-') + 1).toInt());
}
