#include "dialogs/bytesetting.h"

#include <QDebug>
#include <QLabel>
#include <QList>

#include "camera/camerasp.h"
#include "camera/protocol.h"
#include "dialogs/bytelist.h"

uint8_t lowByte(const QString &decimal) { return static_cast<uint8_t>(decimal.toInt() & 0xFF); }

bool ByteSetting::write(CameraSp &camera, const QString &entry) const {
  return camera.setCommonProperty(id, {lowByte(entry)}, camera::command::kWriteItem);
}

std::vector<uint8_t> ByteSetting::read(CameraSp &camera) const {
  return camera.getCommonProperty(id, camera::command::kReadItem);
}

void ByteSetting::show(QLabel *label, const std::vector<uint8_t> &value) const {
  if (value.empty()) {
    label->setText(failedText);
    return;
  }
  label->setText(valuePrefix + QString::number(value[0]));
  qDebug() << "resultVector:" << byteList(value);
}
