#include "dialogs/bytesetting.h"

#include <QDebug>
#include <QLabel>
#include <QList>
#include <vector>

#include "camera/camerasp.h"
#include "camera/protocol.h"
#include "dialogs/bytelist.h"
#include "windowlayer/dialogexchange.h"

uint8_t lowByte(const QString &decimal) { return static_cast<uint8_t>(decimal.toInt() & 0xFF); }

bool ByteSetting::write(CameraSp &camera, const QString &entry) const {
  return camera.setCommonProperty(id, {lowByte(entry)}, camera::command::kWriteItem);
}

void ByteSetting::readBack(QWidget *window, CameraSp *camera, QLabel *label, QLabel *hint) const {
  std::vector<uint8_t> value;
  const DialogExchange exchange = runDialogExchange(
      window, camera, hint, [&](CameraSp &cam) { value = cam.getCommonProperty(id, camera::command::kReadItem); });
  if (exchange == DialogExchange::refused) return;
  if (value.empty()) {
    label->setText(failedText);
    return;
  }
  label->setText(valuePrefix + QString::number(value[0]));
  qDebug() << "resultVector:" << byteList(value);
}
