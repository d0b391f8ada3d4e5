#include "pictures/creationtime.h"

#include <QDateTime>
#include <QFontMetrics>

namespace {

constexpr int64_t kFirstShown = 946684800;   // 2000-01-01 00:00:00 UTC
constexpr int64_t kFirstHidden = 4102444800; // 2100-01-01 00:00:00 UTC

// Longest first; the first is the full form.
constexpr const char *kForms[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "MM-dd HH:mm", "HH:mm"};

}  // namespace

bool isCreationTime(uint32_t seconds) { return seconds >= kFirstShown && seconds < kFirstHidden; }

QString creationTimeText(uint32_t seconds, const QFontMetrics &metrics, int width) {
  if (!isCreationTime(seconds)) return QString::number(seconds);
  const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds);
  QString text;
  for (const char *form : kForms) {
    text = local.toString(QLatin1String(form));
    if (metrics.horizontalAdvance(text) <= width) break;
  }
  return text;
}

QString creationTimeDetail(uint32_t seconds) {
  if (!isCreationTime(seconds)) return QString::number(seconds);
  return QStringLiteral("%1 (%2)")
      .arg(QDateTime::fromSecsSinceEpoch(seconds).toString(QLatin1String(kForms[0])))
      .arg(seconds);
}
