// What a window opened with the camera needs from the window that owns the
// camera (the main window, its parent).
#pragma once

#include <QString>

class QWidget;

class CameraHost {
 public:
  virtual ~CameraHost() = default;

  // The device went away during an exchange of window (or of a worker it
  // started): the owner closes the port, which ends that window too, and tells
  // the operator. Safe to call from inside the window's own handlers: the work
  // runs later on the interface thread, and not at all once the owner is gone.
  static void reportLinkLost(QWidget *window, const QString &error);

 protected:
  virtual void handleLinkLost(const QString &error) = 0;
};
