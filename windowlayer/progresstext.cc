/*
 * Builds the progress line for one moment: the speed and the time left are both taken at the same
 * now.
 */
#include "windowlayer/progresstext.h"

#include <QCoreApplication>
#include <cmath>

QString progressKindText(const std::string &kind) {
  if (kind == "upload") return QCoreApplication::translate("WindowLayer", "上传");
  if (kind == "picture") return QCoreApplication::translate("WindowLayer", "接收图片");
  // Any other kind is shown as it came, untranslated.
  return QString::fromStdString(kind);
}

QString progressText(const camera::TransferProgress &progress, camera::TransferProgress::Clock::time_point now) {
  QString text = progressKindText(progress.kind()) +
                 QCoreApplication::translate("WindowLayer", " %1/%2 字节  ").arg(progress.done()).arg(progress.total()) +
                 QStringLiteral("%1 KB/s").arg(progress.bytesPerSecond(now) / 1024.0, 0, 'f', 1);
  const std::optional<double> left = progress.secondsLeft(now);
  // Left out without an estimate and once all bytes are in; rounded up, so 0.2 s left reads as 1
  // s.
  if (left && progress.total() > progress.done())
    text += QCoreApplication::translate("WindowLayer", "  剩余 %1 s").arg(static_cast<qint64>(std::ceil(*left)));
  return text;
}
