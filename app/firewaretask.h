// Uploads a system firmware image on a thread of its own.
#pragma once

#include "app/updatetask.h"

class FirewareTask : public UpdateTask {
  Q_OBJECT

 public:
  FirewareTask(CameraSp *camera, const QString &path, QObject *parent);

 signals:
  void firewareEnd(bool result);

 protected:
  void run() override;
};
