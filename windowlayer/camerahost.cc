#include "windowlayer/camerahost.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

void CameraHost::reportLinkLost(QWidget *window, const QString &error) {
  for (QWidget *w = window; w; w = w->parentWidget()) {
    if (CameraHost *host = dynamic_cast<CameraHost *>(w)) {
      QTimer::singleShot(0, w, [host, error] { host->handleLinkLost(error); });
      return;
    }
  }
}
