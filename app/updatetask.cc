#include "app/updatetask.h"

#include <QDebug>

#include "camera/camerasp.h"

namespace {

// How often a task that waits for the camera tries to take it.
constexpr std::chrono::milliseconds kLockRetry{10};

}  // namespace

UpdateTask::UpdateTask(CameraSp *camera, const QString &filePath, QObject *parent)
    : QThread(parent), camera(camera), filePath(filePath) {}

void UpdateTask::setRestartWaits(const HeartbeatWait &afterFirmware, const HeartbeatWait &afterApp) {
  firmwareWait = afterFirmware;
  appWait = afterApp;
}

bool UpdateTask::runUpload(const camera::UploadOrder &order) {
  camera::UploadRunResult run;
  run.sent = run.ended = camera::fail(camera::ResultKind::stopped, "upload stopped");
  CameraSp::OperationGuard hold;
  while (!(hold = camera->tryLockOperation()).owns_lock())
    if (!workStop.pause(kLockRetry)) break;
  if (hold.owns_lock()) {
    if (firmwareWait || appWait) {
      camera::OperationLimits limits = camera->getLimits();
      if (firmwareWait) limits.afterFirmware = *firmwareWait;
      if (appWait) limits.afterApp = *appWait;
      camera->setLimits(limits);
    }
    camera::UploadRunHooks hooks;
    hooks.progress = [this](const std::string &kind, uint64_t done, uint64_t total) {
      emit progressed(QString::fromStdString(kind), static_cast<qint64>(done), static_cast<qint64>(total));
    };
    // The camera is let go once the data is sent: each try of the wait takes it.
    hooks.uploaded = [&](const camera::Result<> &sent) {
      workStop.letGo();
      hold.unlock();
      if (sent && camera::restartsAfterUpload(order.kind) && !workStop.requested()) emit waitingForCamera();
    };
    hooks.tried = [this](int attempt, int tries) { emit waitTried(attempt, tries); };
    workStop.hold(*camera);
    run = camera::runUpload(*camera, order, workStop, hooks);
    if (hold.owns_lock()) {
      workStop.letGo();
      hold.unlock();
    }
  }
  if (!run.ended && run.ended.kind() != camera::ResultKind::stopped) qDebug().noquote() << QString::fromStdString(run.ended.detail());
  if (run.ended.kind() == camera::ResultKind::linkLost) lostLinkError = QString::fromStdString(run.ended.detail());
  back = run.cameraBack;
  uploadEnded.store(true, std::memory_order_release);
  return run.sent.ok();
}

std::optional<bool> UpdateTask::cameraBack() const {
  uploadEnded.load(std::memory_order_acquire);
  return back;
}

QString UpdateTask::lostLink() const {
  uploadEnded.load(std::memory_order_acquire);
  return lostLinkError;
}

void UpdateTask::waitUntilEnded() {
  wait();
  uploadEnded.load(std::memory_order_acquire);
}
