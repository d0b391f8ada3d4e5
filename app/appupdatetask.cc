/*
 * Passes filePath to runUpload as an app upload and emits its result before calling quit.
 */
#include "app/appupdatetask.h"

#include <QDebug>


AppUpdateTask::AppUpdateTask(CameraSp *camera, const QString &path, QObject *parent)
    : UpdateTask(camera, path, parent) {}

void AppUpdateTask::run() {
  qDebug() << "running";
  const bool result = runUpload({camera::UploadKind::app, filePath.toStdString(), {}});
  emit appupdateEnd(result);
  quit();
}
