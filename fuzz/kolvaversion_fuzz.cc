// The Kolva version step of the version query over arbitrary answers, and
// over answers that carry a version of arbitrary text. Invariants: an answer
// is either parsed or comes with the parser's error text; a version written as
// a JSON string (escaped here, not by Qt) reads back as that text; a version
// that is no string reads as empty.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "app/kolvaversion.h"
#include "fuzz/fuzzsupport.h"

namespace {

// Every character that is not printable ASCII as \uXXXX (UTF-16 code units,
// so characters beyond the BMP become a surrogate pair of escapes).
QString jsonString(const QString &text) {
  QString out = QStringLiteral("\"");
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u == '"' || u == '\\') {
      out += QLatin1Char('\\');
      out += c;
    } else if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(u));
      out += QLatin1String(escaped);
    }
  }
  return out + QLatin1Char('"');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

  const KolvaVersion any = kolvaVersionFromAnswer(text);
  fuzz::require(any.parsed != !any.error.isEmpty(), "an answer is parsed, or comes with the parser's error");
  fuzz::require(any.parsed || any.version.isEmpty(), "no version from an answer that does not parse");

  const QString spaces = QString(QLatin1Char(' ')).repeated(mode % 3);
  const KolvaVersion wrapped = kolvaVersionFromAnswer(QStringLiteral("{\"timestamp\":1,\"result\":{") + spaces +
                                                      QStringLiteral("\"version\":") + spaces + jsonString(text) +
                                                      QStringLiteral("}}"));
  fuzz::require(wrapped.parsed && wrapped.version == text, "a version written as a JSON string reads back");

  const QString notString = mode & 1 ? QStringLiteral("[") + jsonString(text) + QStringLiteral("]") : QString::number(mode);
  const KolvaVersion other = kolvaVersionFromAnswer(QStringLiteral("{\"result\":{\"version\":") + notString +
                                                    QStringLiteral("},\"version\":") + jsonString(text) +
                                                    QStringLiteral("}"));
  fuzz::require(other.parsed && other.version.isEmpty(), "a version that is no string, or not under result, is empty");
  return 0;
}
