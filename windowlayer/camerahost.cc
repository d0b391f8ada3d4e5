/*
 * Walks up from a window through its parents to the nearest CameraHost, to hand it a lost link or
 * to borrow its session's thread pool.
 */
#include "windowlayer/camerahost.h"

#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include "windowlayer/camerawindows.h"

namespace {

// CameraHost is not a QObject, so dynamic_cast has to cross over from one base to the other.
CameraHost *hostOf(QObject *window) {
  for (QObject *o = window; o; o = o->parent())
    if (CameraHost *host = dynamic_cast<CameraHost *>(o)) return host;
  return nullptr;
}

}  // namespace

void CameraHost::reportLinkLost(QWidget *window, const QString &error) {
  for (QWidget *w = window; w; w = w->parentWidget()) {
    if (CameraHost *host = dynamic_cast<CameraHost *>(w)) {
      // w is the host's own widget: as the timer's context, its destruction drops the call.
      QTimer::singleShot(0, w, [host, error] { host->handleLinkLost(error); });
      return;
    }
  }
}

QThreadPool &CameraHost::workerPool(QObject *window) {
  if (CameraHost *host = hostOf(window)) return host->cameraSession().workerPool();
  static QThreadPool ownerless;
  return ownerless;
}
