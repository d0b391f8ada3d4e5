// The installation-location window: shows how the camera is mounted as the
// camera reports it (pitch, roll, yaw, acceleration), read once on a pool
// worker when the window opens. No input, no buttons.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CameraSp;
class WindowWorkers;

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

  // Returns once the read this window started has ended; usable after the
  // window is gone.
  std::function<void()> waitForWorkers() const;

 private:
  // What the read hands back: the four readings in the order pitch, roll,
  // yaw, acceleration, and whether the link went away.
  struct Readings {
    std::array<std::vector<uint8_t>, 4> values;
    bool linkLost = false;
  };

  void display(const Readings &readings);

  Ui::SetCameraLocation *ui;
  CameraSp *camera;
  std::shared_ptr<WindowWorkers> workers;
};
