#include "app/appupdatev1task.h"

#include <QDebug>


AppUpdateV1Task::AppUpdateV1Task(CameraSp *camera, const QString &path, const QString &fileName, QObject *parent)
    : UpdateTask(camera, path, parent), fileName(fileName) {}

void AppUpdateV1Task::run() {
  qDebug() << "running";
  qDebug().noquote() << fileName + "  " + filePath;
  const bool result = runUpload({camera::UploadKind::appV1, filePath.toStdString(), fileName.toStdString()});
  emit appupdateV1End(result);
  quit();
}
