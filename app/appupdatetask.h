// Uploads an application package on a thread of its own (every camera model
// but the V1 one).
#pragma once

#include "app/updatetask.h"

class AppUpdateTask : public UpdateTask {
  Q_OBJECT

 public:
  AppUpdateTask(CameraSp *camera, const QString &path, QObject *parent);

 signals:
  void appupdateEnd(bool result);

 protected:
  void run() override;
};
