// A spin box that shows and takes its value in hexadecimal: upper-case digits,
// no prefix, no padding. The "0x" in front of it is a label of its window.
// What the operator types stays as typed: a text that is no address (not one
// or two hexadecimal digits) is kept, never changed into another value, so
// that the window can refuse it (typedRefusal).
#pragma once

#include <QSpinBox>
#include <QString>

class HexSpinBox : public QSpinBox {
 public:
  explicit HexSpinBox(QWidget *parent = nullptr);

  // Why the text in the field is no address (camera/operatorinput.h's rule);
  // empty when it is one, and for the empty field, which becomes 0.
  QString typedRefusal() const;

 protected:
  // The inherited acceptance test reads decimal, so it refuses any text with
  // a letter A-F and the empty text; such text arrives here when editing ends
  // and becomes the value (empty text: 0). A text that is no address stays.
  void fixup(QString &input) const override;
  // Base 16; text that does not parse gives 0. Decimal-looking text passes the
  // inherited test and is read here too, so "12" is 18.
  int valueFromText(const QString &text) const override;
  QString textFromValue(int value) const override;
  // Every keystroke is taken: text the inherited test refuses is incomplete,
  // not invalid.
  QValidator::State validate(QString &input, int &pos) const override;
  // Editing ends (Return, focus leaving) without touching a refused text: the
  // spin box would put its old value back in its place.
  void focusOutEvent(QFocusEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
};
