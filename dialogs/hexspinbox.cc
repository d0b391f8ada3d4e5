#include "dialogs/hexspinbox.h"

#include <QDebug>

namespace {

int hexValue(const QString &text) {
  bool ok = false;
  const int value = text.toInt(&ok, 16);
  return ok ? value : 0;
}

}  // namespace

HexSpinBox::HexSpinBox(QWidget *parent) : QSpinBox(parent) {}

void HexSpinBox::fixup(QString &input) const {
  const QString trimmed = input.trimmed();
  qDebug().noquote().nospace() << input << "  here  " << trimmed;
  // The spin box calls this const hook, then keeps its current value for text
  // it still refuses: setting the value here is what makes "ab" count as 171.
  const_cast<HexSpinBox *>(this)->setValue(hexValue(input));
  input = trimmed.toUpper();
}

int HexSpinBox::valueFromText(const QString &text) const { return hexValue(text); }

QString HexSpinBox::textFromValue(int value) const { return QString::number(value, 16).toUpper(); }
