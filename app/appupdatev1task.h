// Uploads an application package to a V1 camera on a thread of its own; the
// camera is told the file's name.
#pragma once

#include "app/updatetask.h"

class AppUpdateV1Task : public UpdateTask {
  Q_OBJECT

 public:
  // fileName: the file's name without its directory.
  AppUpdateV1Task(CameraSp *camera, const QString &path, const QString &fileName, QObject *parent);

 signals:
  void appupdateV1End(bool result);

 protected:
  void run() override;

 private:
  QString fileName;
};
