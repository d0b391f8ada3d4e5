/*
 * Ties a window's camera workers to its lifetime and shows its outcomes. As a child object,
 * CameraWork goes with the window, and its destructor announces that to the workers before it
 * waits for them.
 */
#include "windowlayer/camerawork.h"

#include <QLabel>

#include "windowlayer/camerahost.h"
#include "windowlayer/outcomereport.h"

CameraWork::CameraWork(QObject *window, CameraSp *camera)
    : QObject(window), cam(camera), workers(WindowWorkers::create(this)) {}

CameraWork::~CameraWork() {
  workers->windowGone();
  workers->stopAndWaitForAll();
}

void tellOutcome(QWidget *window, QLabel *hint, const ExchangeOutcome &outcome) {
  OutcomeReport report{OutcomeReport::Ran::onInterface, nullptr,
                       [window](const QString &error) { CameraHost::reportLinkLost(window, error); }};
  // Without a hint, tell stays empty and reportOutcome shows nothing for busy.
  if (hint) report.tell = [hint](const QString &text, OutcomeReport::Tone) { hint->setText(text); };
  reportOutcome(outcome, report);
}
