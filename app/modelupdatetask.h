// Uploads a model file on a thread of its own; the camera is told the model's
// name (without extension, possibly empty).
#pragma once

#include "app/updatetask.h"

class ModelUpdateTask : public UpdateTask {
  Q_OBJECT

 public:
  ModelUpdateTask(CameraSp *camera, const QString &path, const QString &modelName, QObject *parent);

 signals:
  void modelUpdateEnd(bool result);

 protected:
  void run() override;

 private:
  QString modelName;
};
