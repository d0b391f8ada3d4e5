/*
 * Gives runUpload a callable that sends fileName and filePath with appUpdateV1; its ok() becomes
 * the result, which is emitted before quit is called.
 */
#include "app/appupdatev1task.h"

#include <QDebug>

#include "camera/camerasp.h"

AppUpdateV1Task::AppUpdateV1Task(CameraSp *camera, const QString &path, const QString &fileName, QObject *parent)
    : UpdateTask(camera, path, parent), fileName(fileName) {}

void AppUpdateV1Task::run() {
  qDebug() << "running";
  qDebug().noquote() << fileName + "  " + filePath;
  const bool result =
      runUpload([this](CameraSp &cam) { return cam.appUpdateV1(fileName.toStdString(), filePath.toStdString()).ok(); });
  emit appupdateV1End(result);
  quit();
}
