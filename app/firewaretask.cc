#include "app/firewaretask.h"

#include <QDebug>

#include "camera/camerasp.h"

FirewareTask::FirewareTask(CameraSp *camera, const QString &path, QObject *parent)
    : UpdateTask(camera, path, parent) {}

void FirewareTask::run() {
  qDebug() << "runing";
  const bool result = runUpload([this](CameraSp &cam) {
    cam.setFirewareFilePath(filePath.toStdString());
    return cam.firewareUpdate().ok();
  });
  emit firewareEnd(result);
  quit();
}
