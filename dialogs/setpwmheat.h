// The heater-duty window: the operator picks the duty of the camera's heating
// wire (one of the property table's choices), writes it with the
// set-with-countdown pattern and reads back the duty the camera holds.
#pragma once

#include <QWidget>

class CameraSp;
class SetWithCountdown;

namespace Ui {
class SetPwmHeat;
}

class SetPwmHeat : public QWidget {
  Q_OBJECT

 public:
  // camera is not owned; null when no port is open (the window is inert then).
  SetPwmHeat(QWidget *parent, CameraSp *camera);
  ~SetPwmHeat() override;

 private:
  void getHeat();

  Ui::SetPwmHeat *ui;
  // Runs the set step; holds the countdown timer and counter.
  SetWithCountdown *countdownSet;
};
