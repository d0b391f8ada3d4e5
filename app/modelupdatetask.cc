/*
 * Hands the base class's runUpload a model upload and emits the result as modelUpdateEnd from the
 * task's own thread, once runUpload has released the camera.
 */
#include "app/modelupdatetask.h"

#include <QDebug>


ModelUpdateTask::ModelUpdateTask(CameraSp *camera, const QString &path, const QString &modelName, QObject *parent)
    : UpdateTask(camera, path, parent), modelName(modelName) {}

void ModelUpdateTask::run() {
  qDebug() << "modelUpdateTask running";
  const bool result = runUpload({camera::UploadKind::model, filePath.toStdString(), modelName.toStdString()});
  emit modelUpdateEnd(result);
  quit();
}
