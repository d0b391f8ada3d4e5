// A one-byte setting of the camera, written and read as a property (the
// heater duty, the compression rate): the write of its set-with-countdown and
// its read-back into a label.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class CameraSp;
class QLabel;

// A decimal text as the byte it stands for: its low 8 bits (300 is 44). A
// text that is not a number counts as 0.
uint8_t lowByte(const QString &decimal);

struct ByteSetting {
  uint8_t id;            // the property id
  QString failedText;    // shown in the label when the read fails
  QString valuePrefix;   // shown in the label before the value read

  // The write of a set step and the read of a get step, on a worker.
  bool write(CameraSp &camera, const QString &entry) const;
  std::vector<uint8_t> read(CameraSp &camera) const;

  // Shows a value read in label: byte 0 in decimal, or the failure text.
  void show(QLabel *label, const std::vector<uint8_t> &value) const;
};
