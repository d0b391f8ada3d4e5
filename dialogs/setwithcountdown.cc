#include "dialogs/setwithcountdown.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "camera/cameralog.h"
#include "windowlayer/dialogexchange.h"

// The member setting is initialised before countdown, which reads it through this-> because the
// parameter of the same name has been moved from.
SetWithCountdown::SetWithCountdown(QWidget *window, CameraSp *camera, Setting setting)
    : QObject(window),
      window(window),
      setting(std::move(setting)),
      countdownTimer(new QTimer(window)),
      countdown(this->setting.countdownFrom),
      work(new CameraWork(this, camera)) {
  countdownTimer->setObjectName(QStringLiteral("countdownTimer"));
  countdownTimer->setInterval(1000);
  connect(countdownTimer, &QTimer::timeout, this, &SetWithCountdown::tick);
}

bool SetWithCountdown::mayStart() {
  // Inert without a camera: nothing is disabled, nothing is checked.
  return !refusedWithoutCamera(work->camera(), setting.hint) && !work->running();
}

void SetWithCountdown::set() {
  if (!mayStart()) return;
  enableInputs(false);
  setting.hint->setText(tr("开始设置，请稍后..."));
  const QString entry = setting.entry();
  const QString refused = setting.refusal ? setting.refusal(entry) : QString();
  if (!refused.isEmpty()) {
    setting.hint->setText(refused);
    enableInputs(true);
    return;
  }

  work->start([write = setting.write, entry](CameraSp &camera,
                                             const CameraWork::Control &) { return write(camera, entry); },
              [this, entry](const ExchangeOutcome &outcome, bool written) {
                if (outcome.kind == ExchangeOutcome::busy) {
                  tellOutcome(window, setting.hint, outcome);
                  enableInputs(true);
                  return;
                }
                setting.hint->setText(setting.writtenPrefix + entry);
                camera::LogLine() << setting.resultLine << (written ? 1 : 0);
                tellOutcome(window, setting.hint, outcome);
                if (written) {
                  countdownTimer->start();
                  return;
                }
                setting.hint->setText(setting.failedText);
                enableInputs(true);
              });
}

bool SetWithCountdown::counting() const { return countdownTimer->isActive(); }

void SetWithCountdown::tick() {
  if (!window->isVisible()) {
    countdownTimer->stop();
    return;
  }
  if (countdown != 0) {
    setting.hint->setText(setting.countdownText.arg(countdown).arg(tr("秒")));
    --countdown;
    return;
  }
  setting.hint->setText(tr("设置成功!"));
  enableInputs(true);
  countdownTimer->stop();
  countdown = setting.countdownFrom;
  setting.getButton->click();
}

void SetWithCountdown::enableInputs(bool enabled) {
  for (QWidget *input : setting.inputs) input->setEnabled(enabled);
}
