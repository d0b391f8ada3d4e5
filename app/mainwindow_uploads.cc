// MainWindow: the three uploads (system firmware, application, model file).
// Each runs on a task thread of its own inside the busy state; after a system
// firmware or an application upload a worker waits for the camera to come
// back, still busy.
#include <QCloseEvent>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <atomic>
#include <memory>

#include "app/appupdatetask.h"
#include "app/appupdatev1task.h"
#include "app/firewaretask.h"
#include "app/mainwindow.h"
#include "app/modelupdatetask.h"
#include "camera/cameramodel.h"
#include "camera/camerasp.h"
#include "ui_mainwindow.h"
#include "windowlayer/interfaceexchange.h"

namespace {

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

void MainWindow::connectUploads() {
  connect(ui->btn_apppath, &QPushButton::clicked, this, [this] {
    chooseFile(QStringLiteral("打开app固件"), QStringLiteral("所有文件 (*.*)"), QStringLiteral("filepath:"), appPath);
  });
  connect(ui->btn_firewarepath, &QPushButton::clicked, this, [this] {
    chooseFile(QStringLiteral("打开系统固件"), QStringLiteral("所有文件 (*.*)"), QStringLiteral("filepath:"),
               firmwarePath);
  });
  connect(ui->btn_modelpath, &QPushButton::clicked, this, [this] {
    chooseFile(QStringLiteral("打开模型文件"), QStringLiteral("所有文件(*.*)"), QStringLiteral("model path:"),
               modelPath);
  });
  connect(ui->btn_appupdate, &QPushButton::clicked, this,
          [this] { startUpload(appPath, ui->btn_appupdate, &MainWindow::newAppTask); });
  connect(ui->btn_firewareupdate, &QPushButton::clicked, this,
          [this] { startUpload(firmwarePath, ui->btn_firewareupdate, &MainWindow::newFirmwareTask); });
  connect(ui->btn_modelupdate, &QPushButton::clicked, this,
          [this] { startUpload(modelPath, ui->btn_modelupdate, &MainWindow::newModelTask); });
  connect(ui->et_modelname, &QLineEdit::textChanged, this, [this](const QString &text) { modelName = text; });
}

void MainWindow::setHeartbeatWaits(HeartbeatWait afterFirmware, HeartbeatWait afterApp) {
  firmwareHeartbeatWait = afterFirmware;
  appHeartbeatWait = afterApp;
}

void MainWindow::closeEvent(QCloseEvent *event) {
  if (updateRunning) {
    QMessageBox::information(this, QString(), QStringLiteral("正在升级，请等待升级结束后再关闭"));
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void MainWindow::chooseFile(const QString &caption, const QString &filter, const QString &logLabel, QString &path) {
  const QString chosen = QFileDialog::getOpenFileName(nullptr, caption, QString(), filter);
  qDebug().noquote() << logLabel + chosen;
  if (!chosen.isEmpty()) path = chosen;
  updatePathLabels();
}

void MainWindow::startUpload(const QString &path, QPushButton *button, UpdateTask *(MainWindow::*newTask)()) {
  if (camera && QFile::exists(path)) startTask((this->*newTask)());
  button->setEnabled(false);
}

// Each new task's end signal is connected before its thread starts.

UpdateTask *MainWindow::newFirmwareTask() {
  firmwareTask = new FirewareTask(camera.get(), firmwarePath, this);
  connect(
      firmwareTask, &FirewareTask::firewareEnd, this,
      [this, task = firmwareTask](bool result) { firmwareEnded(*task, result); }, Qt::QueuedConnection);
  return firmwareTask;
}

UpdateTask *MainWindow::newAppTask() {
  if (camera::cameraModelFor(cameraModel).updateKind != camera::AppUpdateKind::v1) {
    appTask = new AppUpdateTask(camera.get(), appPath, this);
    connect(
        appTask, &AppUpdateTask::appupdateEnd, this, [this, task = appTask](bool result) { appEnded(*task, result); },
        Qt::QueuedConnection);
    return appTask;
  }
  const QString fileName = QFileInfo(appPath).fileName();
  qDebug().noquote() << "get fileName " + fileName;
  appV1Task = new AppUpdateV1Task(camera.get(), appPath, fileName, this);
  connect(
      appV1Task, &AppUpdateV1Task::appupdateV1End, this,
      [this, task = appV1Task](bool result) {
        resultShown(*task, result, "appv1 update main-ui result:", ui->btn_appupdate);
      },
      Qt::QueuedConnection);
  return appV1Task;
}

UpdateTask *MainWindow::newModelTask() {
  modelTask = new ModelUpdateTask(camera.get(), modelPath, modelName, this);
  connect(
      modelTask, &ModelUpdateTask::modelUpdateEnd, this,
      [this, task = modelTask](bool result) { resultShown(*task, result, "model main-ui result:", ui->btn_modelupdate); },
      Qt::QueuedConnection);
  return modelTask;
}

// The task's end signal is already connected, so that a task that ends at
// once still reaches its handler.
void MainWindow::startTask(UpdateTask *task) {
  connect(task, &UpdateTask::progressed, this, &MainWindow::showProgress, Qt::QueuedConnection);
  // Closing the port waits for the upload: it uses the camera to its end.
  cameraWindows.addWork({}, [running = QPointer<UpdateTask>(task)] {
    if (running) running->waitUntilEnded();
  });
  updateRunning = true;
  task->start(QThread::InheritPriority);
  setControlsEnabled(false);
}

void MainWindow::firmwareEnded(const UpdateTask &task, bool result) {
  qDebug() << "fireware main-ui result:" << result;
  if (result)
    waitForCameraBack(firmwareHeartbeatWait, "system-ota-update heartbeatResult:", ui->btn_firewareupdate);
  else
    uploadEnded(task, ui->btn_firewareupdate, QStringLiteral("升级已完成，结果:失败！") + boolText(false));
}

void MainWindow::appEnded(const UpdateTask &task, bool result) {
  qDebug() << "app main-ui result:" << result;
  if (result)
    waitForCameraBack(appHeartbeatWait, "app-update heartbeatResult:", ui->btn_appupdate);
  else
    uploadEnded(task, ui->btn_appupdate, QStringLiteral("升级已完成，结果:失败！"));
}

void MainWindow::resultShown(const UpdateTask &task, bool result, const char *logLabel, QPushButton *button) {
  qDebug() << logLabel << result;
  uploadEnded(task, button, QStringLiteral("升级已完成，结果:") + boolText(result));
}

void MainWindow::uploadEnded(const UpdateTask &task, QPushButton *button, const QString &message) {
  endUpdate(button);
  if (!task.lostLink().isEmpty()) handleLinkLost(task.lostLink());
  QMessageBox::information(nullptr, QString(), message);
}

// Still busy: the camera restarts with its new image, and only a heartbeat
// tells whether it came back.
void MainWindow::waitForCameraBack(const HeartbeatWait &wait, const char *logLabel, QPushButton *button) {
  auto back = std::make_shared<bool>(false);
  auto callOff = std::make_shared<std::atomic<bool>>(false);
  startWorker(
      [wait, logLabel, back, callOff](CameraSp &cam) {
        *back = waitForHeartbeat(cam, wait, *callOff);
        qDebug() << logLabel << *back;
      },
      [this, button, back](const ExchangeOutcome &outcome) {
        endUpdate(button);
        if (outcome.kind == ExchangeOutcome::done)
          QMessageBox::information(nullptr, QString(), QStringLiteral("升级已完成，结果:") + boolText(*back));
        else
          reportWorkerFailure(outcome);
      },
      [callOff] { *callOff = true; });
}

void MainWindow::endUpdate(QPushButton *button) {
  updateRunning = false;
  button->setEnabled(true);
  leaveBusy();
}
