/*
 * Runs one upload under the camera's operation lock. runUpload retries for the lock until it has
 * it or a stop is requested, forwards progress as a signal and turns every outcome but done into
 * false. The text of a lost link is stored before uploadEnded is set, which is what lets lostLink
 * read it from another thread.
 */
#include "app/updatetask.h"

#include <QDebug>

#include "camera/camerasp.h"
#include "windowlayer/interfaceexchange.h"

namespace {

// How often a task that waits for the camera tries to take it.
constexpr std::chrono::milliseconds kLockRetry{10};

}  // namespace

UpdateTask::UpdateTask(CameraSp *camera, const QString &filePath, QObject *parent)
    : QThread(parent), camera(camera), filePath(filePath) {}

bool UpdateTask::runUpload(const std::function<bool(CameraSp &)> &upload) {
  bool result = false;
  ExchangeOutcome outcome{ExchangeOutcome::stopped, {}};
  CameraSp::OperationGuard hold;
  while (!(hold = camera->tryLockOperation()).owns_lock())
    if (!workStop.pause(kLockRetry)) break;
  if (hold.owns_lock()) {
    // Only while the camera is this task's: its progress is the upload's.
    camera->setProgressCallback([this](const std::string &kind, uint64_t done, uint64_t total) {
      emit progressed(QString::fromStdString(kind), static_cast<qint64>(done), static_cast<qint64>(total));
    });
    workStop.hold(*camera);
    // A stop requested before this point leaves outcome at stopped, and the upload is not started.
    if (!workStop.requested()) outcome = runWorkerExchange(*camera, [&] { result = upload(*camera); });
    workStop.letGo();
    // The callback captures this task, so it is removed while the lock is still held, before
    // another operation can use the camera.
    camera->setProgressCallback({});
    hold.unlock();
  }
  if (outcome.kind != ExchangeOutcome::done) {
    if (outcome.kind != ExchangeOutcome::stopped) qDebug().noquote() << QString::fromStdString(outcome.error);
    if (outcome.kind == ExchangeOutcome::linkLost) lostLinkError = QString::fromStdString(outcome.error);
    result = false;
  }
  uploadEnded.store(true, std::memory_order_release);
  return result;
}

QString UpdateTask::lostLink() const {
  uploadEnded.load(std::memory_order_acquire);
  return lostLinkError;
}

void UpdateTask::waitUntilEnded() {
  wait();
  uploadEnded.load(std::memory_order_acquire);
}
