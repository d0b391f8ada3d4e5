// The set-with-countdown pattern of the settings windows whose value the
// camera stores for good (heater duty, serial number, compression rate): a
// write, then, on success, a countdown of a few seconds telling the operator
// not to cut the camera's power, then "设置成功!" and a read-back (the
// window's get button is pressed). Each window describes its own texts,
// controls, counter, write and read; this object runs the steps. It is a
// child of the window and owns the window's countdown timer (object name
// "countdownTimer", 1000 ms, repeating), counter and camera work.
//
// Writes and reads run on the window's workers; the countdown is the camera's
// time, not the line's, and holds nothing. While an exchange runs the inputs
// are disabled.
#pragma once

#include <QLabel>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <utility>

#include "windowlayer/camerawork.h"

class CameraSp;
class QAbstractButton;
class QTimer;
class QWidget;

class SetWithCountdown : public QObject {
  Q_OBJECT

 public:
  struct Setting {
    QList<QWidget *> inputs;      // disabled from the set until it ends, and during a read
    QLabel *hint;                 // the status line
    QAbstractButton *getButton;   // pressed when the countdown ends
    std::function<QString()> entry;  // the text to write
    // Why the entry cannot be sent (shown, nothing sent); an empty text when
    // it can. Unset: every entry can be sent.
    std::function<QString(const QString &entry)> refusal;
    QString writtenPrefix;        // shown after the write, followed by the entry
    const char *resultLine;       // written to standard output, followed by 1 or 0
    QString failedText;           // shown when the write failed
    QString countdownText;        // %1 the counter, %2 "秒"
    int countdownFrom;
    // Runs on a worker while holding the camera.
    std::function<bool(CameraSp &, const QString &entry)> write;
  };

  SetWithCountdown(QWidget *window, CameraSp *camera, Setting setting);

  // The set step: refuses without a camera and an entry refusal refuses; otherwise
  // writes and starts the countdown on success. A busy camera is told in
  // the status line.
  void set();

  // A get step: "读取中…" in the status line while read(CameraSp &) runs on a
  // worker, then the line's previous text back (the busy text instead when
  // the camera was busy) and show(result) on the window's thread. show runs
  // also when the read failed or raised (with an empty result), not when it
  // was refused.
  template <typename Read, typename Show>
  void get(Read read, Show show);

  // The countdown runs: the camera is storing the value.
  bool counting() const;

 private:
  void tick();
  void enableInputs(bool enabled);
  // False without a camera (the status line says so) or while an exchange runs.
  bool mayStart();

  QWidget *window;
  Setting setting;
  QTimer *countdownTimer;
  int countdown;
  CameraWork *work;
};

template <typename Read, typename Show>
void SetWithCountdown::get(Read read, Show show) {
  if (!mayStart()) return;
  const QString previous = setting.hint->text();
  setting.hint->setText(tr("读取中…"));
  enableInputs(false);
  work->start([read = std::move(read)](CameraSp &camera, const CameraWork::Control &) { return read(camera); },
              [this, previous, show = std::move(show)](const ExchangeOutcome &outcome, const auto &result) {
                setting.hint->setText(previous);
                enableInputs(true);
                tellOutcome(window, setting.hint, outcome);
                if (outcome.kind != ExchangeOutcome::busy) show(result);
              });
}
