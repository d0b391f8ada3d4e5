#include "app/updatetask.h"

#include <QDebug>

#include "windowlayer/interfaceexchange.h"
#include "camera/camerasp.h"

UpdateTask::UpdateTask(CameraSp *camera, const QString &filePath, QObject *parent)
    : QThread(parent), camera(camera), filePath(filePath) {}

bool UpdateTask::runUpload(const std::function<bool(CameraSp &)> &upload) {
  bool result = false;
  camera->setProgressCallback([this](const std::string &kind, uint64_t done, uint64_t total) {
    emit progressed(QString::fromStdString(kind), static_cast<qint64>(done), static_cast<qint64>(total));
  });
  const ExchangeOutcome outcome = runWorkerExchange(*camera, [&] { result = upload(*camera); });
  camera->setProgressCallback({});
  if (outcome.kind != ExchangeOutcome::done) {
    qDebug().noquote() << QString::fromStdString(outcome.error);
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
