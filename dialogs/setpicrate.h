// The picture compression-rate window: the operator types the rate, writes it
// with the set-with-countdown pattern and reads back the rate the camera
// holds.
#pragma once

#include <QWidget>

class CameraSp;
class SetWithCountdown;

namespace Ui {
class SetPicRate;
}

class SetPicRate : public QWidget {
  Q_OBJECT

 public:
  // camera is not owned; null when no port is open (the window is inert then).
  SetPicRate(QWidget *parent, CameraSp *camera);
  ~SetPicRate() override;

 private:
  void getRate();

  Ui::SetPicRate *ui;
  // Runs the set step; holds the countdown timer and counter.
  SetWithCountdown *countdownSet;
};
