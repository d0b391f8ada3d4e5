// The set-with-countdown pattern of the settings windows whose value the
// camera stores for good (heater duty, serial number, compression rate): a
// blocking write, then, on success, a countdown of a few seconds telling the
// operator not to cut the camera's power, then "设置成功!" and a read-back
// (the window's get button is pressed). Each window describes its own texts,
// controls, counter and write; this object runs the steps. It is a child of
// the window and owns the window's countdown timer (object name
// "countdownTimer", 1000 ms, repeating) and counter.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class CameraSp;
class QAbstractButton;
class QLabel;
class QTimer;
class QWidget;

class SetWithCountdown : public QObject {
 public:
  struct Setting {
    QList<QWidget *> inputs;      // disabled from the set until it ends
    QLabel *hint;                 // the status line
    QAbstractButton *getButton;   // pressed when the countdown ends
    std::function<QString()> entry;  // the text to write
    QString emptyRefusal;         // shown for an empty entry; empty: the entry is never empty
    QString writtenPrefix;        // shown after the write, followed by the entry
    const char *resultLine;       // written to standard output, followed by 1 or 0
    QString failedText;           // shown when the write failed
    QString countdownText;        // %1 the counter, %2 "秒"
    int countdownFrom;
    // Runs on the interface thread while holding the camera.
    std::function<bool(CameraSp &, const QString &entry)> write;
  };

  SetWithCountdown(QWidget *window, CameraSp *camera, Setting setting);

  // The set step: refuses without a camera, while the camera is busy and for
  // an empty entry; otherwise writes and starts the countdown on success.
  void set();

 private:
  void tick();
  void enableInputs(bool enabled);

  QWidget *window;
  CameraSp *camera;  // not owned; null when no port was open
  Setting setting;
  QTimer *countdownTimer;
  int countdown;
};
