// HexSpinBox text conversion over arbitrary text and values, as the protocol
// window sets it up (range 0..255, the line edit's validator) and with
// arbitrary ranges. Invariants: a value's text is upper-case hexadecimal and
// reads back as the value; text of hexadecimal digits reads as its number;
// after fixup the value is within the range, an address (one or two
// hexadecimal digits, or nothing) is the input trimmed and in upper case and
// any other text stays as typed and is refused; editing ends with a value
// within the range, shown as its own text. Runs on the offscreen platform.
#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "dialogs/hexspinbox.h"
#include "fuzz/fuzzsupport.h"

namespace {

// The conversions are protected: the spin box calls them itself.
class OpenHexSpinBox : public HexSpinBox {
 public:
  using HexSpinBox::fixup;
  using HexSpinBox::lineEdit;
  using HexSpinBox::textFromValue;
  using HexSpinBox::valueFromText;
};

// 1 to 7 hexadecimal digits, read here digit by digit; -1 for other text.
long hexDigits(const QString &text) {
  if (text.isEmpty() || text.size() > 7) return -1;
  long value = 0;
  for (QChar c : text) {
    const int d = c >= QLatin1Char('0') && c <= QLatin1Char('9')   ? c.unicode() - '0'
                  : c >= QLatin1Char('a') && c <= QLatin1Char('f') ? c.unicode() - 'a' + 10
                  : c >= QLatin1Char('A') && c <= QLatin1Char('F') ? c.unicode() - 'A' + 10
                                                                   : -1;
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

bool upperHex(const QString &text) {
  static const QRegularExpression pattern(QStringLiteral("^-?[0-9A-F]+$"));
  return pattern.match(text).hasMatch();
}

void checkBox(OpenHexSpinBox &box, const QString &text, int value) {
  const int v = std::clamp(value, box.minimum(), box.maximum());
  const QString shown = box.textFromValue(v);
  fuzz::require(upperHex(shown), "a value is shown in upper-case hexadecimal");
  fuzz::require(box.valueFromText(shown) == v, "a value's text reads back as the value");

  const long digits = hexDigits(text);
  if (digits >= 0) fuzz::require(box.valueFromText(text) == digits, "hexadecimal digits read as their number");
  (void)box.valueFromText(text);

  auto isAddress = [](const QString &typed) {
    const QString trimmed = typed.trimmed();
    return trimmed.isEmpty() || (trimmed.size() <= 2 && hexDigits(trimmed) >= 0);
  };
  const QString trimmed = text.trimmed();
  const bool address = isAddress(text);
  QString input = text;
  box.fixup(input);
  fuzz::require(box.value() >= box.minimum() && box.value() <= box.maximum(), "fixup keeps the value in range");
  if (address) {
    fuzz::require(input == trimmed.toUpper(), "fixup leaves an address trimmed and in upper case");
    if (digits >= 0)
      fuzz::require(box.value() == std::clamp<long>(digits, box.minimum(), box.maximum()),
                    "fixup takes hexadecimal digits as their number");
  } else {
    fuzz::require(input == text, "fixup keeps a text that is no address as typed");
  }

  box.lineEdit()->setText(text);
  // The field may hold less than was set (the spin box's own editing rules).
  fuzz::require(box.typedRefusal().isEmpty() == isAddress(box.lineEdit()->text()),
                "a text that is no address is refused, only that");
  box.interpretText();
  fuzz::require(box.value() >= box.minimum() && box.value() <= box.maximum(), "editing ends within the range");
  fuzz::require(box.text() == box.textFromValue(box.value()), "the box shows its value's text");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});  // fixup's debug line
  static int argc = 1;
  static char name[] = "hexspinbox_fuzz";
  static char *argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 8) return 0;
  const int32_t value = int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                                uint32_t(data[3]) << 24);
  const int32_t low = int16_t(uint16_t(data[4]) | uint16_t(data[5]) << 8);
  const int32_t span = uint16_t(data[6]) | uint16_t(data[7]) << 8;
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 8), qsizetype(size - 8));

  // As the protocol window has it.
  static OpenHexSpinBox *address = [] {
    auto *box = new OpenHexSpinBox;
    box->setRange(0, 255);
    box->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9A-Fa-f]{1,2}$")), box));
    return box;
  }();
  checkBox(*address, text, value);

  static OpenHexSpinBox *ranged = new OpenHexSpinBox;
  ranged->setRange(low, low + span);
  checkBox(*ranged, text, value);
  return 0;
}
