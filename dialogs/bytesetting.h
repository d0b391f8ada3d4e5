// A one-byte setting of the camera, written and read as a property (the
// heater duty, the compression rate): the write of its set-with-countdown and
// its read-back into a label.
#pragma once

#include <QString>
#include <cstdint>

class CameraSp;
class QLabel;
class QWidget;

// A decimal text as the byte it stands for: its low 8 bits (300 is 44). A
// text that is not a number counts as 0.
uint8_t lowByte(const QString &decimal);

struct ByteSetting {
  uint8_t id;            // the property id
  QString failedText;    // shown in the label when the read fails
  QString valuePrefix;   // shown in the label before the value read

  // The write of a set step, on the interface thread.
  bool write(CameraSp &camera, const QString &entry) const;

  // The get step: reads the value and shows it in label (byte 0, in decimal)
  // or the failure text. A read refused (no camera, camera busy) leaves the
  // label alone and says why in hint.
  void readBack(QWidget *window, CameraSp *camera, QLabel *label, QLabel *hint) const;
};
