/*
 * Turns an exchange's outcome into at most one call on the window's report: tell for a busy camera
 * or a worker's failure, linkLost for a lost device.
 */
#include "windowlayer/outcomereport.h"

#include <QCoreApplication>
#include <QDebug>

#include "windowlayer/interfaceexchange.h"

void reportOutcome(const ExchangeOutcome &outcome, const OutcomeReport &report) {
  const QString error = QString::fromStdString(outcome.error);
  switch (outcome.kind) {
    case ExchangeOutcome::done:
    case ExchangeOutcome::stopped:  // the operator asked for it
      break;
    case ExchangeOutcome::busy:
      if (report.tell)
        report.tell(QCoreApplication::translate("WindowLayer", "摄像头忙，请稍后再试"), OutcomeReport::Tone::information);
      break;
    case ExchangeOutcome::linkLost:
      // Called without a check, unlike tell: a report has to set linkLost, as calling an empty
      // std::function throws.
      report.linkLost(error);
      break;
    case ExchangeOutcome::failed:
      if (report.ran == OutcomeReport::Ran::onInterface) {
        qDebug().noquote() << "exchange failed:" << error;
        break;
      }
      qDebug().noquote() << "worker failed:" << error;
      if (report.tell) report.tell(error, OutcomeReport::Tone::warning);
      break;
  }
}
