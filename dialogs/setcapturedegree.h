// The gyroscope capture window: the capture angles A and B, the capture
// direction and whether the gyroscope is on. Reads run on pool workers and
// come back to the window; writes run on the interface thread and are
// followed, 500 ms later, by a read of the same setting, so the window shows
// what the camera holds rather than what was typed.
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
class CaptureDegree;
}

class SetCaptureDegree : public QWidget {
  Q_OBJECT

 public:
  // camera is not owned; null when no port is open (the window then sends
  // nothing and its labels keep their texts). Starts reading everything.
  SetCaptureDegree(QWidget *parent, CameraSp *camera);
  ~SetCaptureDegree() override;

  // Returns once every read this window started has ended; usable after the
  // window is gone.
  std::function<void()> waitForWorkers() const;

 private:
  // What a read hands back: the values of properties 10 to 13 (empty where
  // not read or failed), what was asked and whether the link went away.
  struct Readings {
    std::array<std::vector<uint8_t>, 4> values;
    bool all = false;
    int item = 0;
    bool linkLost = false;
  };

  // Starts one background read and returns at once: everything when all is
  // set, else the item (1 angles, 2 direction, 3 property 12, 4 gyroscope).
  void doGetInfo(bool all, int item);
  void display(const Readings &readings);
  void showAngles(const std::vector<uint8_t> &value);
  void showDirection(const std::vector<uint8_t> &value);
  void showGyroscope(const std::vector<uint8_t> &value);
  void setAngles();
  void setDirection();
  void setGyroscope();
  // Writes the value of the item's property, then reads the item 500 ms later.
  void writeThenRead(int item, std::vector<uint8_t> value);

  Ui::CaptureDegree *ui;
  CameraSp *camera;
  std::shared_ptr<WindowWorkers> workers;
};
