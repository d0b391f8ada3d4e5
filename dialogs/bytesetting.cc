/*
 * Checks typed bytes through camera::parseByteEntry and moves one-byte settings to and from the
 * camera. byteRefusal must accept an entry before byteOf or write() gets it, since a refused entry
 * has no value to unwrap.
 */
#include "dialogs/bytesetting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QList>

#include "camera/camerasp.h"
#include "camera/operatorinput.h"
#include "camera/protocol.h"
#include "dialogs/bytelist.h"
#include "windowlayer/placeholderfit.h"

void makeByteField(QLineEdit *edit) {
  // Appends to the existing placeholder, so call it once per field.
  edit->setPlaceholderText(edit->placeholderText() + QStringLiteral(" (0–255)"));
  fitPlaceholder(edit);
}

QString byteRefusal(const QString &text) {
  return QString::fromStdString(camera::parseByteEntry(text.toStdString()).refusal);
}

uint8_t byteOf(const QString &text) { return camera::parseByteEntry(text.toStdString()).value.value(); }

bool ByteSetting::write(CameraSp &camera, const QString &entry) const {
  return camera.setCommonProperty(id, {byteOf(entry)}, camera::command::kWriteItem).ok();
}

std::vector<uint8_t> ByteSetting::read(CameraSp &camera) const {
  // A failed read becomes an empty vector, which show() takes as the sign to display failedText.
  return camera.getCommonProperty(id, camera::command::kReadItem).valueOr({});
}

void ByteSetting::show(QLabel *label, const std::vector<uint8_t> &value) const {
  if (value.empty()) {
    label->setText(QCoreApplication::translate("ByteSetting", failedText));
    return;
  }
  label->setText(QCoreApplication::translate("ByteSetting", valuePrefix) + QString::number(value[0]));
  qDebug() << "resultVector:" << byteList(value);
}
