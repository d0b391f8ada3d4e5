/*
 * Tracks the workers of one window and passes their results to its thread while it exists. The
 * mutex guards only the window pointer; the list of futures has no lock and belongs to the
 * interface thread.
 */
#include "dialogs/dialogworkers.h"

#include <QDebug>
#include <QString>
#include <algorithm>

#include "app/interfaceexchange.h"

void DialogWorkers::windowGone() {
  std::lock_guard<std::mutex> lock(mutex);
  window = nullptr;
}

bool DialogWorkers::windowAlive() const {
  std::lock_guard<std::mutex> lock(mutex);
  return window != nullptr;
}

void DialogWorkers::handBack(std::function<void()> call) {
  std::lock_guard<std::mutex> lock(mutex);
  if (window) QTimer::singleShot(0, window, std::move(call));
}

void DialogWorkers::forgetFinished() {
  futures.erase(std::remove_if(futures.begin(), futures.end(), [](const QFuture<void> &f) { return f.isFinished(); }),
                futures.end());
}

void DialogWorkers::waitForAll() {
  // Waits without the mutex: a finishing worker needs it in handBack(), so holding it here would
  // deadlock.
  for (QFuture<void> &future : futures) future.waitForFinished();
  futures.clear();
}

void DialogWorkers::logWorkerFailure() {
  qDebug().noquote() << "worker failed:" << QString::fromStdString(raisedText());
}
