/*
 * Runs a window's camera steps as one exchange and reduces the outcome to ran, refused or failed.
 * Refused means the steps did not get the camera, and the hint label says why; a lost link is
 * reported through CameraHost, and other failures only reach the debug log.
 */
#include "dialogs/dialogexchange.h"

#include <QDebug>
#include <QLabel>
#include <QString>

#include "app/camerahost.h"
#include "app/interfaceexchange.h"

bool refusedWithoutCamera(const CameraSp *camera, QLabel *hint) {
  if (camera) return false;
  if (hint) hint->setText(QStringLiteral("串口未打开"));
  return true;
}

DialogExchange runDialogExchange(QWidget *window, CameraSp *camera, QLabel *hint,
                                 const std::function<void(CameraSp &)> &steps) {
  // Must come first, since the camera is dereferenced below. The hint may be null; the result is
  // then the only sign.
  if (refusedWithoutCamera(camera, hint)) return DialogExchange::refused;
  const ExchangeOutcome outcome = runInterfaceExchange(*camera, [&] { steps(*camera); });
  switch (outcome.kind) {
    case ExchangeOutcome::done:
      return DialogExchange::ran;
    case ExchangeOutcome::busy:
      if (hint) hint->setText(QStringLiteral("摄像头忙，请稍后再试"));
      return DialogExchange::refused;
    case ExchangeOutcome::linkLost:
      CameraHost::reportLinkLost(window, QString::fromStdString(outcome.error));
      return DialogExchange::failed;
    case ExchangeOutcome::failed:
      qDebug().noquote() << "exchange failed:" << QString::fromStdString(outcome.error);
      return DialogExchange::failed;
  }
  return DialogExchange::failed;
}
