#include "windowlayer/dialogexchange.h"

#include <QLabel>
#include <QString>

#include "windowlayer/camerahost.h"
#include "windowlayer/interfaceexchange.h"
#include "windowlayer/outcomereport.h"

bool refusedWithoutCamera(const CameraSp *camera, QLabel *hint) {
  if (camera) return false;
  if (hint) hint->setText(QStringLiteral("串口未打开"));
  return true;
}

DialogExchange runDialogExchange(QWidget *window, CameraSp *camera, QLabel *hint,
                                 const std::function<void(CameraSp &)> &steps) {
  if (refusedWithoutCamera(camera, hint)) return DialogExchange::refused;
  const ExchangeOutcome outcome = runInterfaceExchange(*camera, [&] { steps(*camera); });
  OutcomeReport report{OutcomeReport::Ran::onInterface, nullptr,
                       [window](const QString &error) { CameraHost::reportLinkLost(window, error); }};
  if (hint) report.tell = [hint](const QString &text, OutcomeReport::Tone) { hint->setText(text); };
  reportOutcome(outcome, report);
  switch (outcome.kind) {
    case ExchangeOutcome::done:
      return DialogExchange::ran;
    case ExchangeOutcome::busy:
    case ExchangeOutcome::stopped:
      return DialogExchange::refused;
    case ExchangeOutcome::linkLost:
    case ExchangeOutcome::failed:
      return DialogExchange::failed;
  }
  return DialogExchange::failed;
}
