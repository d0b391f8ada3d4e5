/*
 * Passes filePath to runUpload as a firmware upload and emits firewareEnd before calling quit.
 */
#include "app/firewaretask.h"

#include <QDebug>


FirewareTask::FirewareTask(CameraSp *camera, const QString &path, QObject *parent)
    : UpdateTask(camera, path, parent) {}

void FirewareTask::run() {
  qDebug() << "runing";
  const bool result = runUpload({camera::UploadKind::firmware, filePath.toStdString(), {}});
  emit firewareEnd(result);
  quit();
}
