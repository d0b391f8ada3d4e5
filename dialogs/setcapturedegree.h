// The gyroscope capture window: the capture angles A and B, the capture
// direction and whether the gyroscope is on. Reads and writes run on the
// window's workers, one at a time, with the buttons disabled meanwhile; a
// write is followed, 500 ms later, by a read of the same setting in the same
// hold of the camera, so that the window shows what the camera holds rather
// than what was typed and no other exchange lands between the two.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "windowlayer/camerawork.h"

class CameraSp;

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

 private:
  // What a read hands back: the values of properties 10 to 13 (empty where
  // not read or failed) and what was asked.
  struct Readings {
    std::array<std::vector<uint8_t>, 4> values;
    bool all = false;
    int item = 0;
    QString told;  // what the status line says once the work is done
  };

  // Starts one background read and returns at once: everything when all is
  // set, else the item (1 angles, 2 direction, 3 property 12, 4 gyroscope).
  void doGetInfo(bool all, int item);
  // Runs steps on a worker with the buttons disabled and status in the
  // status line, then shows in the line what the steps told (told, or the
  // outcome when they did not end as done) and displays what they read. A busy camera runs whenBusy, or is told in the status line when
  // there is none.
  void run(const QString &status, std::function<void()> whenBusy,
           std::function<Readings(CameraSp &, const CameraWork::Control &)> steps);
  void display(const Readings &readings);
  void showAngles(const std::vector<uint8_t> &value);
  void showDirection(const std::vector<uint8_t> &value);
  void showGyroscope(const std::vector<uint8_t> &value);
  void setAngles();
  void setDirection();
  void setGyroscope();
  // Writes the value of the item's property, then reads the item 500 ms later.
  void writeThenRead(int item, std::vector<uint8_t> value);
  void enableButtons(bool enabled);

  Ui::CaptureDegree *ui;
  CameraWork *work;
};
