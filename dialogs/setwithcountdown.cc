#include "dialogs/setwithcountdown.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "camera/cameralog.h"
#include "windowlayer/dialogexchange.h"

SetWithCountdown::SetWithCountdown(QWidget *window, CameraSp *camera, Setting setting)
    : QObject(window),
      window(window),
      camera(camera),
      setting(std::move(setting)),
      countdownTimer(new QTimer(window)),
      countdown(this->setting.countdownFrom) {
  countdownTimer->setObjectName(QStringLiteral("countdownTimer"));
  countdownTimer->setInterval(1000);
  connect(countdownTimer, &QTimer::timeout, this, &SetWithCountdown::tick);
}

void SetWithCountdown::set() {
  // Inert without a camera: nothing is disabled, nothing is checked.
  if (refusedWithoutCamera(camera, setting.hint)) return;
  enableInputs(false);
  setting.hint->setText(QStringLiteral("开始设置，请稍后..."));
  const QString entry = setting.entry();
  if (entry.isEmpty() && !setting.emptyRefusal.isEmpty()) {
    setting.hint->setText(setting.emptyRefusal);
    enableInputs(true);
    return;
  }

  bool written = false;
  const DialogExchange exchange = runDialogExchange(
      window, camera, setting.hint, [&](CameraSp &cam) { written = setting.write(cam, entry); });
  if (exchange == DialogExchange::refused) {  // the hint says why
    enableInputs(true);
    return;
  }
  setting.hint->setText(setting.writtenPrefix + entry);
  camera::LogLine() << setting.resultLine << (written ? 1 : 0);
  if (written) {
    countdownTimer->start();
    return;
  }
  setting.hint->setText(setting.failedText);
  enableInputs(true);
}

void SetWithCountdown::tick() {
  if (!window->isVisible()) {
    countdownTimer->stop();
    return;
  }
  if (countdown != 0) {
    setting.hint->setText(setting.countdownText.arg(countdown).arg(QStringLiteral("秒")));
    --countdown;
    return;
  }
  setting.hint->setText(QStringLiteral("设置成功!"));
  enableInputs(true);
  countdownTimer->stop();
  countdown = setting.countdownFrom;
  setting.getButton->click();
}

void SetWithCountdown::enableInputs(bool enabled) {
  for (QWidget *input : setting.inputs) input->setEnabled(enabled);
}
