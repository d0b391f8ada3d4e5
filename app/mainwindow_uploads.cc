// MainWindow: the three uploads (system firmware, application, model file).
// Each runs on a task thread of its own inside the busy state; after a system
// firmware or an application upload a worker waits for the camera to come
// back, still busy. "取消" stops either.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QStatusBar>
#include <memory>

#include "app/appupdatetask.h"
#include "app/appupdatev1task.h"
#include "app/firewaretask.h"
#include "app/mainwindow.h"
#include "app/modelupdatetask.h"
#include "camera/cameramodel.h"
#include "camera/camerasp.h"
#include "camera/operatorinput.h"
#include "ui_mainwindow.h"
#include "windowlayer/filedialogs.h"
#include "windowlayer/interfaceexchange.h"
#include "windowlayer/windowworkers.h"

namespace {

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// An upload estimated at longer than this asks the operator first.
constexpr double kConfirmAboveSeconds = 30 * 60;

// "512 字节", "2.9 KB", "1.9 MB", "1.5 GB".
QString sizeText(uint64_t size) {
  if (size < 1024) return QCoreApplication::translate("MainWindow", "%1 字节").arg(size);
  const char *const units[] = {"KB", "MB", "GB"};
  double value = double(size) / 1024;
  int unit = 0;
  for (; value >= 1024 && unit < 2; ++unit) value /= 1024;
  return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

}  // namespace

QString MainWindow::UploadFile::check(camera::UploadFileCheck &checked) const {
  if (path.isEmpty()) return tr("未选择%1文件").arg(kind);
  checked = camera::checkUploadFile(path.toUtf8().toStdString());
  if (checked.refusal.empty()) return {};
  return QStringLiteral("%1 %2: %3").arg(kind, QFileInfo(path).fileName(), QString::fromStdString(checked.refusal));
}

camera::UploadLine MainWindow::lineOf(const UploadFile &file) const {
  const bool v1 = &file == &appFile && camera::cameraModelFor(cameraModel).updateKind == camera::AppUpdateKind::v1;
  return v1 ? camera::UploadLine::v1 : camera::UploadLine::raw;
}

double MainWindow::estimatedSeconds(const UploadFile &file, uint64_t size) const {
  return camera::estimatedUploadSeconds(size, baudRate, lineOf(file));
}

QString MainWindow::describe(const UploadFile &file) const {
  camera::UploadFileCheck checked;
  const QString refused = file.check(checked);
  if (!refused.isEmpty()) return refused;
  return QStringLiteral("%1: %2, %3, %4")
      .arg(file.kind, QFileInfo(file.path).fileName(), sizeText(checked.size),
           QString::fromStdString(camera::durationText(estimatedSeconds(file, checked.size))));
}

void MainWindow::connectUploads() {
  connect(ui->btn_apppath, &QPushButton::clicked, this, [this] {
    chooseFile(tr("打开app固件"), tr("所有文件 (*.*)"), QStringLiteral("filepath:"), appFile);
  });
  connect(ui->btn_firewarepath, &QPushButton::clicked, this, [this] {
    chooseFile(tr("打开系统固件"), tr("所有文件 (*.*)"), QStringLiteral("filepath:"),
               firmwareFile);
  });
  connect(ui->btn_modelpath, &QPushButton::clicked, this, [this] {
    chooseFile(tr("打开模型文件"), tr("所有文件(*.*)"), QStringLiteral("model path:"),
               modelFile);
  });
  connect(ui->btn_appupdate, &QPushButton::clicked, this,
          [this] { startUpload(appFile, ui->btn_appupdate, &MainWindow::newAppTask); });
  connect(ui->btn_firewareupdate, &QPushButton::clicked, this,
          [this] { startUpload(firmwareFile, ui->btn_firewareupdate, &MainWindow::newFirmwareTask); });
  connect(ui->btn_modelupdate, &QPushButton::clicked, this, [this] {
    // The camera stores the model under this name: nothing else is sent.
    const std::string refused = camera::modelNameRefusal(modelName.toUtf8().toStdString());
    if (!refused.empty()) {
      QMessageBox::warning(this, tr("模型名称"), QString::fromStdString(refused));
      return;
    }
    startUpload(modelFile, ui->btn_modelupdate, &MainWindow::newModelTask);
  });
  // The name stays as typed; the press refuses one outside the rule.
  connect(ui->et_modelname, &QLineEdit::textChanged, this, [this](const QString &text) { modelName = text; });
}

void MainWindow::setHeartbeatWaits(HeartbeatWait afterFirmware, HeartbeatWait afterApp) {
  firmwareHeartbeatWait = afterFirmware;
  appHeartbeatWait = afterApp;
}

void MainWindow::closeEvent(QCloseEvent *event) {
  if (runningUpload) {
    // The window stays until the stopped upload has left the line quiet, so
    // that no process goes on without one.
    event->ignore();
    if (closeAfterUpload) return;
    if (QMessageBox::question(this, QString(), tr("停止升级并关闭？"), QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
      return;
    if (runningUpload) {
      closeAfterUpload = true;
      runningUpload->requestStop();
      ui->btn_cancel->setEnabled(false);
      statusBar()->showMessage(tr("正在停止升级，请稍候…"));
      return;
    }
    // The upload ended while the question was up.
    event->accept();
  }
  if (waitingUpload) waitingUpload->requestStop();
  QMainWindow::closeEvent(event);
}

void MainWindow::chooseFile(const QString &caption, const QString &filter, const QString &logLabel,
                            UploadFile &file) {
  QSettings remembered;
  const QString chosen = chooseFileToOpen(nullptr, caption, remembered.value(file.folderKey).toString(), filter);
  qDebug().noquote() << logLabel + chosen;
  if (!chosen.isEmpty()) {
    remembered.setValue(file.folderKey, QFileInfo(chosen).absolutePath());
    // A file that cannot be uploaded is not taken: the earlier choice stays.
    UploadFile candidate{file.kind, file.folderKey, chosen};
    camera::UploadFileCheck checked;
    const QString refused = candidate.check(checked);
    if (refused.isEmpty())
      file.path = chosen;
    else
      QMessageBox::warning(this, file.kind, refused);
  }
  updatePathLabels();
}

// Checked again at the press: the file may have changed since it was chosen.
void MainWindow::startUpload(const UploadFile &file, QPushButton *button, UpdateTask *(MainWindow::*newTask)()) {
  if (!camera) return;
  camera::UploadFileCheck checked;
  const QString refused = file.check(checked);
  if (!refused.isEmpty()) {
    QMessageBox::warning(this, button->text(), refused);
    return;
  }
  const double seconds = estimatedSeconds(file, checked.size);
  if (seconds > kConfirmAboveSeconds) {
    const QString question = describe(file) + tr("\n上传时间较长，确定升级？");
    if (QMessageBox::question(this, button->text(), question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
      return;
    // The port may have closed while the question was up.
    if (!camera) return;
  }
  startTask((this->*newTask)());
}

// Each new task's end signal is connected before its thread starts.

UpdateTask *MainWindow::newFirmwareTask() {
  firmwareTask = new FirewareTask(camera.get(), firmwareFile.path, this);
  connect(
      firmwareTask, &FirewareTask::firewareEnd, this,
      [this, task = firmwareTask](bool result) { firmwareEnded(*task, result); }, Qt::QueuedConnection);
  connect(
      firmwareTask, &UpdateTask::waitingForCamera, this, [] { qDebug() << "fireware main-ui result:" << true; },
      Qt::QueuedConnection);
  return firmwareTask;
}

UpdateTask *MainWindow::newAppTask() {
  if (camera::cameraModelFor(cameraModel).updateKind != camera::AppUpdateKind::v1) {
    appTask = new AppUpdateTask(camera.get(), appFile.path, this);
    connect(
        appTask, &AppUpdateTask::appupdateEnd, this, [this, task = appTask](bool result) { appEnded(*task, result); },
        Qt::QueuedConnection);
    connect(
        appTask, &UpdateTask::waitingForCamera, this, [] { qDebug() << "app main-ui result:" << true; },
        Qt::QueuedConnection);
    return appTask;
  }
  const QString fileName = QFileInfo(appFile.path).fileName();
  qDebug().noquote() << "get fileName " + fileName;
  appV1Task = new AppUpdateV1Task(camera.get(), appFile.path, fileName, this);
  connect(
      appV1Task, &AppUpdateV1Task::appupdateV1End, this,
      [this, task = appV1Task](bool result) {
        resultShown(*task, result, "appv1 update main-ui result:", ui->btn_appupdate);
      },
      Qt::QueuedConnection);
  return appV1Task;
}

UpdateTask *MainWindow::newModelTask() {
  modelTask = new ModelUpdateTask(camera.get(), modelFile.path, modelName, this);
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
  // Closing the port stops the upload and waits for it: it uses the camera to its end.
  QPointer<UpdateTask> running(task);
  cameraWindows.addWork(
      [running] {
        if (running) running->requestStop();
      },
      [running] {
        if (!running) return;
        running->requestStop();
        running->waitUntilEnded();
      });
  // The pauses of the wait hold nothing: it is work of the window, not an upload.
  connect(
      task, &UpdateTask::waitingForCamera, this,
      [this, running] {
        waitingUpload = running;
        runningUpload = nullptr;
        showWorkRunning(tr("等待摄像头重启…"), true);
      },
      Qt::QueuedConnection);
  connect(
      task, &UpdateTask::waitTried, this,
      [this](int attempt, int tries) {
        statusBar()->showMessage(tr("等待摄像头重启… %1/%2").arg(attempt).arg(tries));
      },
      Qt::QueuedConnection);
  task->setRestartWaits(firmwareHeartbeatWait, appHeartbeatWait);
  runningUpload = task;
  task->start(QThread::InheritPriority);
  showWorkRunning(tr("升级中…"), true);
}

// The upload's result is logged as the wait begins, else at the task's end.
void MainWindow::firmwareEnded(const UpdateTask &task, bool result) {
  if (!waitingUpload) qDebug() << "fireware main-ui result:" << result;
  if (result && !closeAfterUpload)
    cameraBackShown(task, "system-ota-update heartbeatResult:", ui->btn_firewareupdate);
  else
    uploadEnded(task, ui->btn_firewareupdate, tr("升级已完成，结果:失败！") + boolText(false));
}

void MainWindow::appEnded(const UpdateTask &task, bool result) {
  if (!waitingUpload) qDebug() << "app main-ui result:" << result;
  if (result && !closeAfterUpload)
    cameraBackShown(task, "app-update heartbeatResult:", ui->btn_appupdate);
  else
    uploadEnded(task, ui->btn_appupdate, tr("升级已完成，结果:失败！"));
}

void MainWindow::resultShown(const UpdateTask &task, bool result, const char *logLabel, QPushButton *button) {
  qDebug() << logLabel << result;
  uploadEnded(task, button, tr("升级已完成，结果:") + boolText(result));
}

void MainWindow::uploadEnded(const UpdateTask &task, QPushButton *button, const QString &message) {
  const uint64_t done = progress.done(), total = progress.total();
  endUpdate(button);
  if (closeAfterUpload) {
    close();
    return;
  }
  if (task.stopRequested()) {
    statusBar()->showMessage(tr("升级已取消，下次升级从已传部分继续"));
    return;
  }
  // One box: the result, and where the link went away.
  QString text = message;
  if (!task.lostLink().isEmpty() && closeForLostLink(task.lostLink()))
    text += tr("\n串口连接已断开：已传 %1/%2 字节，下次升级从此处继续").arg(done).arg(total);
  QMessageBox::information(nullptr, QString(), text);
}

// The task waited for the camera to restart with its new image: only a
// heartbeat tells whether it came back. A wait stopped shows nothing; a link
// lost during it is reported as any worker's.
void MainWindow::cameraBackShown(const UpdateTask &task, const char *logLabel, QPushButton *button) {
  const std::optional<bool> back = task.cameraBack();
  qDebug() << logLabel << back.value_or(false);
  const bool stopped = task.stopRequested();
  endUpdate(button);
  if (!task.lostLink().isEmpty())
    reportWorkerFailure({ExchangeOutcome::linkLost, task.lostLink().toStdString()});
  else if (!stopped)
    QMessageBox::information(nullptr, QString(), tr("升级已完成，结果:") + boolText(back.value_or(false)));
}

void MainWindow::endUpdate(QPushButton *button) {
  runningUpload = nullptr;
  waitingUpload = nullptr;
  button->setEnabled(true);
  leaveBusy();
}
