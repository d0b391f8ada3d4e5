// What the four upload tasks share: a thread of their own that runs one
// upload on the camera, forwards its progress to the interface thread as
// queued signals, and lets nothing raised leave the thread. A task runs once.
// Unlike a window's worker, a task waits for the camera while another thread
// holds it, and then holds it for the whole upload.
#pragma once

#include <QString>
#include <QThread>
#include <atomic>
#include <functional>

#include "camera/runstop.h"

class CameraSp;

class UpdateTask : public QThread {
  Q_OBJECT

 public:
  // What the serial layer said when the upload ended because the device went
  // away; empty otherwise. Read it once the task's end signal has arrived.
  QString lostLink() const;
  // Returns once the thread has ended, with all it did visible to the caller.
  void waitUntilEnded();
  // From any thread: the upload stops (the camera then waits out its
  // raw-receive idle time, so that the next attempt resumes). Once is enough
  // (camera/runstop.h).
  void requestStop() { workStop.request(); }
  bool stopRequested() const { return workStop.requested(); }

 signals:
  // Bytes of the file sent so far, of all; kind is what the camera layer
  // calls the transfer ("upload").
  void progressed(const QString &kind, qint64 done, qint64 total);

 protected:
  // The camera must outlive the thread: its owner waits for the thread
  // before it destroys the camera.
  UpdateTask(CameraSp *camera, const QString &filePath, QObject *parent);

  // Runs upload on this thread with its progress forwarded. False when it
  // failed or was stopped.
  bool runUpload(const std::function<bool(CameraSp &)> &upload);

  CameraSp *camera;
  QString filePath;

 private:
  QString lostLinkError;
  camera::RunStop workStop;
  // Qt orders the thread's end before its wait and its queued signals with
  // its own synchronisation, which ThreadSanitizer cannot see in a Qt built
  // without it; this release at the end of the upload and the acquire of the
  // readers state the same order where it can.
  std::atomic<bool> uploadEnded{false};
};
