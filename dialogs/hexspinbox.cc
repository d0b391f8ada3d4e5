#include "dialogs/hexspinbox.h"

#include <QDebug>
#include <QKeyEvent>
#include <QLineEdit>

#include "camera/operatorinput.h"

namespace {

int hexValue(const QString &text) {
  bool ok = false;
  const int value = text.toInt(&ok, 16);
  return ok ? value : 0;
}

// The empty field is no refusal: it becomes 0 when editing ends.
bool isAddressOrEmpty(const QString &trimmed) {
  return trimmed.isEmpty() || camera::parseHexAddress(trimmed.toStdString()).value;
}

}  // namespace

HexSpinBox::HexSpinBox(QWidget *parent) : QSpinBox(parent) {}

QString HexSpinBox::typedRefusal() const {
  const QString text = lineEdit()->text().trimmed();
  if (isAddressOrEmpty(text)) return {};
  return QString::fromStdString(camera::parseHexAddress(text.toStdString()).refusal);
}

void HexSpinBox::fixup(QString &input) const {
  const QString trimmed = input.trimmed();
  qDebug().noquote().nospace() << input << "  here  " << trimmed;
  if (!isAddressOrEmpty(trimmed)) return;  // kept as typed, for the window to refuse
  // The spin box calls this const hook, then keeps its current value for text
  // it still refuses: setting the value here is what makes "ab" count as 171.
  const_cast<HexSpinBox *>(this)->setValue(hexValue(input));
  input = trimmed.toUpper();
}

int HexSpinBox::valueFromText(const QString &text) const { return hexValue(text); }

QString HexSpinBox::textFromValue(int value) const { return QString::number(value, 16).toUpper(); }

QValidator::State HexSpinBox::validate(QString &input, int &pos) const {
  const QValidator::State state = QSpinBox::validate(input, pos);
  return state == QValidator::Acceptable ? state : QValidator::Intermediate;
}

void HexSpinBox::focusOutEvent(QFocusEvent *event) {
  if (typedRefusal().isEmpty()) {
    QSpinBox::focusOutEvent(event);
    return;
  }
  // The field itself still loses its cursor.
  static_cast<QObject *>(lineEdit())->event(event);
  QWidget::focusOutEvent(event);
}

void HexSpinBox::keyPressEvent(QKeyEvent *event) {
  const bool ends = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (ends && !typedRefusal().isEmpty()) {
    event->ignore();
    return;
  }
  QSpinBox::keyPressEvent(event);
}
