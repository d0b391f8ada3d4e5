// What the four upload tasks share: a thread of their own that runs one
// upload run on the camera (camera/uploadrun.h: the upload, then the wait for
// the camera to come back where it restarts), forwards its progress to the
// interface thread as queued signals. A task runs once. Unlike a window's worker, a task waits for the
// camera while another thread holds it, and then holds it for the whole
// upload; the wait's pauses hold nothing, so other windows keep working.
#pragma once

#include <QString>
#include <QThread>
#include <atomic>
#include <optional>

#include "camera/heartbeatwait.h"
#include "camera/runstop.h"
#include "camera/uploadrun.h"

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
  // Whether the camera came back, once the wait after the upload ran to its
  // end; read it once the task's end signal has arrived.
  std::optional<bool> cameraBack() const;
  // The waits for the camera after a system or application image, in force
  // for this task's run; the camera's own unless set before the start.
  void setRestartWaits(const HeartbeatWait &afterFirmware, const HeartbeatWait &afterApp);

 signals:
  // Bytes of the file sent so far, of all; kind is what the camera layer
  // calls the transfer ("upload").
  void progressed(const QString &kind, qint64 done, qint64 total);
  // The upload ended well and the camera restarts: the wait begins.
  void waitingForCamera();
  // Before each try of the wait, with its number (from 1) of tries.
  void waitTried(int attempt, int tries);

 protected:
  // The camera must outlive the thread: its owner waits for the thread
  // before it destroys the camera.
  UpdateTask(CameraSp *camera, const QString &filePath, QObject *parent);

  // Runs the upload run of order on this thread with its progress forwarded.
  // True when the upload itself succeeded (a stop or a lost link may have
  // ended the wait after it: stopRequested, lostLink, cameraBack tell).
  bool runUpload(const camera::UploadOrder &order);

  CameraSp *camera;
  QString filePath;

 private:
  QString lostLinkError;
  std::optional<bool> back;
  std::optional<HeartbeatWait> firmwareWait, appWait;
  camera::RunStop workStop;
  // Qt orders the thread's end before its wait and its queued signals with
  // its own synchronisation, which ThreadSanitizer cannot see in a Qt built
  // without it; this release at the end of the upload and the acquire of the
  // readers state the same order where it can.
  std::atomic<bool> uploadEnded{false};
};
