// The serial-number window: generates a serial number on this PC, writes it
// to the camera with the set-with-countdown pattern and reads back the one
// the camera holds.
#pragma once

#include <QWidget>

class CameraSp;
class SetWithCountdown;

namespace Ui {
class SetSN;
}

class SetSN : public QWidget {
  Q_OBJECT

 public:
  // camera is not owned; null when no port is open (the window is inert then).
  SetSN(QWidget *parent, CameraSp *camera);
  ~SetSN() override;

 private:
  void generate();
  void getSn();

  Ui::SetSN *ui;
  // Runs the set step; holds the countdown timer and counter.
  SetWithCountdown *countdownSet;
};
