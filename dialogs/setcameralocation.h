// The installation-location window: shows how the camera is mounted as the
// camera reports it (pitch, roll, yaw, acceleration), read once on the
// window's worker when the window opens. No input, no buttons, no status
// line: while another thread holds the camera, the read is tried again
// shortly, until it runs.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

class CameraSp;
class CameraWork;

namespace Ui {
class SetCameraLocation;
}

class SetCameraLocation : public QWidget {
  Q_OBJECT

 public:
  // camera is not owned; null when no port is open (nothing is read and the
  // labels keep their texts). Starts the read.
  SetCameraLocation(QWidget *parent, CameraSp *camera);
  ~SetCameraLocation() override;

 private:
  // The four readings in the order pitch, roll, yaw, acceleration.
  using Readings = std::array<std::vector<uint8_t>, 4>;

  void read();
  void display(const Readings &readings);

  Ui::SetCameraLocation *ui;
  CameraWork *work;
};
