#include "app/appupdatetask.h"

#include <QDebug>

#include "camera/camerasp.h"

AppUpdateTask::AppUpdateTask(CameraSp *camera, const QString &path, QObject *parent)
    : UpdateTask(camera, path, parent) {}

void AppUpdateTask::run() {
  qDebug() << "running";
  const bool result = runUpload([this](CameraSp &cam) {
    cam.setAppFilePath(filePath.toStdString());
    return cam.appUpdate().ok();
  });
  emit appupdateEnd(result);
  quit();
}
