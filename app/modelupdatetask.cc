#include "app/modelupdatetask.h"

#include <QDebug>

#include "camera/camerasp.h"

ModelUpdateTask::ModelUpdateTask(CameraSp *camera, const QString &path, const QString &modelName, QObject *parent)
    : UpdateTask(camera, path, parent), modelName(modelName) {}

void ModelUpdateTask::run() {
  qDebug() << "modelUpdateTask running";
  const bool result = runUpload([this](CameraSp &cam) {
    cam.setModelNameAndPath(modelName.toStdString(), filePath.toStdString());
    return cam.modelUpdate().ok();
  });
  emit modelUpdateEnd(result);
  quit();
}
