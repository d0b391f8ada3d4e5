// A one-byte setting of the camera, written and read as a property (the
// heater duty, the compression rate): the write of its set-with-countdown and
// its read-back into a label.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class CameraSp;
class QLabel;
class QLineEdit;

// A field for a byte value the operator types: its placeholder names the
// range. What is typed stays as typed; the press refuses an entry outside the
// rule (byteRefusal) instead of sending another value.
void makeByteField(QLineEdit *edit);
// Why text cannot be sent as a byte value (camera/operatorinput.h); empty
// when it can.
QString byteRefusal(const QString &text);
// The byte a text that byteRefusal accepts stands for.
uint8_t byteOf(const QString &text);

struct ByteSetting {
  uint8_t id;            // the property id
  // Source texts of the "ByteSetting" context (QT_TRANSLATE_NOOP), translated
  // when shown:
  const char *failedText;    // shown in the label when the read fails
  const char *valuePrefix;   // shown in the label before the value read

  // The write of a set step (an entry byteRefusal accepts) and the read of a
  // get step, on a worker.
  bool write(CameraSp &camera, const QString &entry) const;
  std::vector<uint8_t> read(CameraSp &camera) const;

  // Shows a value read in label: byte 0 in decimal, or the failure text.
  void show(QLabel *label, const std::vector<uint8_t> &value) const;
};
