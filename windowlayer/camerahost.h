// What a window opened with the camera needs from the window that owns the
// camera (the main window, its parent).
#pragma once

#include <QString>

class CameraWindows;
class QObject;
class QThreadPool;
class QWidget;

class CameraHost {
 public:
  virtual ~CameraHost() = default;

  // The device went away during an exchange of window (or of a worker it
  // started): the owner closes the port, which ends that window too, and tells
  // the operator. Safe to call from inside the window's own handlers: the work
  // runs later on the interface thread, and not at all once the owner is gone.
  static void reportLinkLost(QWidget *window, const QString &error);

  // The pool window's workers run on: that of the port session of its owner
  // (window itself or one of its parents). A window built without an owner
  // (as tests build them) gets a pool of the window layer's own, never the
  // global pool.
  static QThreadPool &workerPool(QObject *window);

 protected:
  virtual void handleLinkLost(const QString &error) = 0;
  virtual CameraWindows &cameraSession() = 0;
};
