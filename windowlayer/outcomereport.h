// What the operator sees of an exchange's outcome. Every window tells it the
// same way; windows differ only by where a message goes and what a lost link
// does there.
#pragma once

#include <QString>
#include <functional>

struct ExchangeOutcome;

struct OutcomeReport {
  enum class Ran {
    onInterface,  // a failure is only logged ("exchange failed:")
    onWorker,     // a failure is logged ("worker failed:") and shown as a warning
  };
  enum class Tone { information, warning };

  Ran ran;
  // Shows text to the operator; null: the window shows nothing.
  std::function<void(const QString &text, Tone tone)> tell;
  // The device went away; error is what the serial layer said.
  std::function<void(const QString &error)> linkLost;
};

// done, stopped: nothing. busy: tells "摄像头忙，请稍后再试". linkLost: report.linkLost.
// failed: as report.ran says.
void reportOutcome(const ExchangeOutcome &outcome, const OutcomeReport &report);
