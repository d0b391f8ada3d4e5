// The door window: tells the camera that the cabinet door opened or closed,
// so that its door-driven behaviour can be tried without a real door. The
// camera does not answer; the window shows only a busy camera, in its status
// line. The notification goes out on the window's worker, the buttons
// disabled meanwhile.
#pragma once

#include <QWidget>

class CameraSp;
class CameraWork;

namespace Ui {
class DoorOp;
}

class DoorOp : public QWidget {
  Q_OBJECT

 public:
  // camera is not owned; null when no port is open (the buttons do nothing then).
  DoorOp(QWidget *parent, CameraSp *camera);
  ~DoorOp() override;

 private:
  // One notification per press, in any order: the window keeps no door state.
  void notify(bool open);
  void enableButtons(bool enabled);

  Ui::DoorOp *ui;
  CameraWork *work;
};
