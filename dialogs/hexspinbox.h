// A spin box that shows and takes its value in hexadecimal: upper-case digits,
// no prefix, no padding. The "0x" in front of it is a label of its window.
#pragma once

#include <QSpinBox>

class HexSpinBox : public QSpinBox {
 public:
  explicit HexSpinBox(QWidget *parent = nullptr);

 protected:
  // The inherited acceptance test reads decimal, so it refuses any text with
  // a letter A-F and the empty text; such text arrives here when editing ends
  // and becomes the value (empty text: 0).
  void fixup(QString &input) const override;
  // Base 16; text that does not parse gives 0. Decimal-looking text passes the
  // inherited test and is read here too, so "12" is 18.
  int valueFromText(const QString &text) const override;
  QString textFromValue(int value) const override;
};
