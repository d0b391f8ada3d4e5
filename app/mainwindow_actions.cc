// MainWindow: the camera actions of its buttons and of the 功能 menu. The
// version query, the model information, taking a picture, reboot, factory
// reset, and the three uploads with the wait for the camera afterwards.
//
// Long work runs on a pool worker or an upload task inside the busy state, and
// every path it can take ends by leaving the busy state: a result, an empty
// picture list, a worker that raised, a lost link. Workers touch no widget;
// they hand back through a zero-delay call on this window.
#include <QCloseEvent>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <array>
#include <atomic>
#include <memory>

#include "app/appupdatetask.h"
#include "app/appupdatev1task.h"
#include "app/firewaretask.h"
#include "app/interfaceexchange.h"
#include "app/kolvaversion.h"
#include "app/mainwindow.h"
#include "app/modelupdatetask.h"
#include "app/picturerun.h"
#include "app/windowworkers.h"
#include "camera/cameramodel.h"
#include "camera/camerasp.h"
#include "ui_mainwindow.h"

namespace {

// The Kolva camera's picture is always fetched as number 1.
constexpr uint8_t kKolvaPictureNumber = 1;
// The capture is asked 100 ms after the clear, the list 800 ms after it.
constexpr int kCaptureAfterMs = 100;
constexpr int kListAfterMs = 800;
// Resolution of the progress bar: done and total may exceed an int.
constexpr int kProgressSteps = 1000;

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString progressKindText(const QString &kind) {
  if (kind == QLatin1String("upload")) return QStringLiteral("上传");
  if (kind == QLatin1String("picture")) return QStringLiteral("接收图片");
  return kind;
}

// The progress callback is the camera's for the length of one transfer only.
class ProgressForwarding {
 public:
  ProgressForwarding(CameraSp &camera, CameraSp::ProgressCallback forward) : camera(camera) {
    camera.setProgressCallback(std::move(forward));
  }
  ~ProgressForwarding() { camera.setProgressCallback({}); }
  ProgressForwarding(const ProgressForwarding &) = delete;
  ProgressForwarding &operator=(const ProgressForwarding &) = delete;

 private:
  CameraSp &camera;
};

}  // namespace

void MainWindow::connectCameraActions() {
  connect(ui->btn_appversion, &QPushButton::clicked, this, &MainWindow::queryVersions);
  connect(ui->btn_modelinfo, &QPushButton::clicked, this, &MainWindow::queryModelInfo);
  connect(ui->btn_takepic, &QPushButton::clicked, this, &MainWindow::takePicture);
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
  connect(ui->btn_appupdate, &QPushButton::clicked, this, &MainWindow::updateApp);
  connect(ui->btn_firewareupdate, &QPushButton::clicked, this, &MainWindow::updateFirmware);
  connect(ui->btn_modelupdate, &QPushButton::clicked, this, &MainWindow::updateModel);
  connect(ui->et_modelname, &QLineEdit::textChanged, this, [this](const QString &text) { modelName = text; });
  connect(ui->actionReboot, &QAction::triggered, this, [this] {
    confirmAndRestart(QStringLiteral("确认重启"), QStringLiteral("是否重启摄像头？"), &CameraSp::rebootCamera,
                      QStringLiteral("重启摄像头成功，请稍等摄像头进行重启"), QStringLiteral("摄像头重启失败"));
  });
  connect(ui->actionResetFactory, &QAction::triggered, this, [this] {
    confirmAndRestart(QStringLiteral("确认初始化"), QStringLiteral("是否初始化摄像头？"), &CameraSp::resetToFactory,
                      QStringLiteral("初始化成功,请稍等10秒待摄像头初始化"), QStringLiteral("初始化失败"));
  });

  // A widget in the status bar, shown while a transfer runs; no message is
  // ever written to the status bar itself.
  transferProgress = new QProgressBar(this);
  transferProgress->setObjectName(QStringLiteral("pb_transfer"));
  transferProgress->setRange(0, kProgressSteps);
  statusBar()->addPermanentWidget(transferProgress, 1);
  transferProgress->hide();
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

// Worker plumbing.

void MainWindow::startWorker(std::function<void(CameraSp &)> work, std::function<void(const ExchangeOutcome &)> ended,
                             std::function<void()> callOff) {
  CameraSp *cam = camera.get();
  workers->start([cam, work = std::move(work)] { return runWorkerExchange(*cam, [&] { work(*cam); }); },
                 std::move(ended));
  if (callOff) workerCallOffs.push_back(std::move(callOff));
}

void MainWindow::runWithProgressShown(CameraSp &cam, const std::function<void()> &transfer) {
  ProgressForwarding forwarding(cam, [this](const std::string &kind, uint64_t done, uint64_t total) {
    workers->post([this, kind, done, total] {
      showProgress(QString::fromStdString(kind), static_cast<qint64>(done), static_cast<qint64>(total));
    });
  });
  transfer();
}

void MainWindow::showProgress(const QString &kind, qint64 done, qint64 total) {
  transferProgress->setFormat(progressKindText(kind) + QStringLiteral(" %1/%2").arg(done).arg(total));
  transferProgress->setValue(total > 0 ? static_cast<int>(done * kProgressSteps / total) : kProgressSteps);
  transferProgress->show();
}

void MainWindow::leaveBusy() {
  setControlsEnabled(true);
  transferProgress->hide();
  if (!camera) updatePortControls();
}

void MainWindow::reportWorkerFailure(const ExchangeOutcome &outcome) {
  const QString error = QString::fromStdString(outcome.error);
  switch (outcome.kind) {
    case ExchangeOutcome::linkLost:
      handleLinkLost(error);
      break;
    case ExchangeOutcome::failed:
      qDebug().noquote() << "worker failed:" << error;
      QMessageBox::warning(this, QString(), error);
      break;
    case ExchangeOutcome::done:
    case ExchangeOutcome::busy:
      break;
  }
}

// Versions and model information.

void MainWindow::queryVersions() {
  if (!camera) return;
  ui->tv_appversion->setText(QStringLiteral("。。。。"));
  if (camera::cameraModelFor(cameraModel).versionFlow == camera::VersionFlow::kolva) {
    queryKolvaVersion();
    return;
  }
  // Busy: nothing else may reach the line between the three reads.
  setControlsEnabled(false);
  auto versions = std::make_shared<std::array<QString, 3>>();
  startWorker(
      [versions](CameraSp &cam) {
        auto &[app, system, vt] = *versions;
        app = QString::fromStdString(cam.getAppVersion());
        system = QString::fromStdString(cam.getSystemVersion());
        vt = QString::fromStdString(cam.getVtVersion());
        qDebug().noquote() << app + "  version1" + system + " version2" + vt + "  version3";
      },
      [this, versions](const ExchangeOutcome &outcome) {
        leaveBusy();
        if (outcome.kind == ExchangeOutcome::done) {
          const auto &[app, system, vt] = *versions;
          ui->tv_appversion->setText(QStringLiteral("SDK版本:") + app + QStringLiteral("\n系统版本:") + system +
                                     QStringLiteral("\nVT-APP版本:") + vt);
        }
        reportWorkerFailure(outcome);
      });
}

void MainWindow::queryKolvaVersion() {
  std::string answer;
  if (!exchange([&answer](CameraSp &cam) { answer = cam.getKolvaModbusProperty({}); })) return;
  const QString text = QString::fromStdString(answer);
  qDebug().noquote() << "kolva-jintai-version:" << text;
  const KolvaVersion read = kolvaVersionFromAnswer(text);
  if (!read.parsed) {
    qWarning().noquote() << "解析失败:" << read.error;
    return;
  }
  ui->tv_appversion->setText(QStringLiteral("APP版本:") + read.version);
}

void MainWindow::queryModelInfo() {
  if (!camera) return;
  ui->label_modelinfo->clear();
  std::string info;
  if (!exchange([&info](CameraSp &cam) { info = cam.getModelInfo(); })) return;
  const QString text = QString::fromStdString(info);
  qDebug().noquote() << "modelInfo:" << text;
  ui->label_modelinfo->setText(QStringLiteral("模型信息:") + text);
}

// Taking a picture.

void MainWindow::takePicture() {
  if (!camera) return;
  switch (camera::cameraModelFor(cameraModel).pictureFlow) {
    case camera::PictureFlow::kolva:
      takeKolvaPicture();
      break;
    case camera::PictureFlow::v1:
      startPictureRun(kV1Pictures);
      break;
    case camera::PictureFlow::origin:
      startPictureRun(kOriginPictures);
      break;
  }
}

void MainWindow::takeKolvaPicture() {
  const QString file = pictureFileName(kKolvaPictureNumber);
  QFile::remove(file);
  setControlsEnabled(false);
  auto stored = std::make_shared<bool>(false);
  startWorker(
      [this, stored](CameraSp &cam) {
        qDebug() << "kolva pic start";
        runWithProgressShown(cam, [&] { *stored = cam.getKolvaModbusPic(kKolvaPictureNumber); });
        qDebug() << "kolva pic end";
      },
      [this, stored, file](const ExchangeOutcome &outcome) {
        leaveBusy();
        if (outcome.kind == ExchangeOutcome::done && *stored) {
          qDebug() << "in kolva timer";
          showPicture(file);
        }
        reportWorkerFailure(outcome);
      });
}

// The clear, capture and list steps run on the interface thread; the worker
// fetches once the list step has handed over. The run stays busy until it
// ends: after an empty list, after the worker gave up waiting, or once the
// picture is shown.
void MainWindow::startPictureRun(const PictureFamily &family) {
  bool cleared = false;
  const bool ran = exchange([&](CameraSp &cam) { cleared = family.clear(cam); });
  setControlsEnabled(false);
  if (!ran || !cleared) {
    leaveBusy();
    return;
  }
  auto run = std::make_shared<PictureRun>(family);
  QTimer::singleShot(kCaptureAfterMs, this, [this, run] { captureStep(*run); });
  QTimer::singleShot(kListAfterMs, this, [this, run] { listStep(*run); });
  startWorker(
      [this, run](CameraSp &cam) {
        run->workerSaw = waitForListedPicture(run->handover);
        if (run->workerSaw != PictureHandover::listed) return;
        const int32_t number = run->handover.number;
        const uint32_t size = run->handover.size;
        qDebug() << "pic start " << number << "  " << size;
        runWithProgressShown(cam, [&] { run->family.fetch(cam, number, size); });
        qDebug() << "pic end";
      },
      [this, run](const ExchangeOutcome &outcome) { showTakenPicture(*run, outcome); },
      // The port is closing: no picture will be listed any more.
      [run] {
        int32_t notListed = PictureHandover::notListed;
        run->handover.state.compare_exchange_strong(notListed, PictureHandover::noPicture);
      });
}

void MainWindow::captureStep(PictureRun &run) {
  if (run.ended || run.handover.state != PictureHandover::notListed || !camera) return;
  bool taken = false;
  exchange([&](CameraSp &cam) { taken = run.family.capture(cam); });
  // The list step still runs: a picture taken anyway is listed there.
  if (!taken) qDebug() << "take failed";
}

void MainWindow::listStep(PictureRun &run) {
  if (run.ended) return;
  PictureHandover &handover = run.handover;
  std::optional<ListedPicture> first;
  const bool listed = handover.state == PictureHandover::notListed && camera &&
                      exchange([&](CameraSp &cam) {
                        first = run.family.firstListed(cam);
                        if (!first) first = run.family.firstListed(cam);
                      });
  // The worker may have given up meanwhile (a message box of the exchange
  // lets its hand-back through): then the run is over.
  if (run.ended) return;
  if (!listed || !first) {
    handover.state = PictureHandover::noPicture;
    endPictureRun(run);
    return;
  }
  handover.number = first->number;
  handover.size = first->size;
  QFile::remove(pictureFileName(handover.number));
  handover.state.store(PictureHandover::listed, std::memory_order_release);
  qDebug() << " picture infos:" << handover.number << "  size:" << handover.size;
}

void MainWindow::showTakenPicture(PictureRun &run, const ExchangeOutcome &outcome) {
  if (!run.ended && run.workerSaw == PictureHandover::listed && outcome.kind == ExchangeOutcome::done) {
    qDebug() << "in timer";
    showPicture(pictureFileName(run.handover.number));
  }
  endPictureRun(run);
  reportWorkerFailure(outcome);
}

void MainWindow::endPictureRun(PictureRun &run) {
  if (run.ended) return;
  run.ended = true;
  leaveBusy();
}

void MainWindow::showPicture(const QString &file) {
  const QImage image(file);
  if (image.isNull()) {
    ui->label->setPixmap(QPixmap());
    return;
  }
  const QImage scaled = image.scaledToWidth(ui->label->width(), Qt::FastTransformation)
                            .scaledToHeight(ui->label->height(), Qt::FastTransformation);
  ui->label->setPixmap(QPixmap::fromImage(scaled));
}

// Reboot and factory reset.

void MainWindow::confirmAndRestart(const QString &title, const QString &question, bool (CameraSp::*restart)(),
                                   const QString &doneText, const QString &failedText) {
  // The entries stay enabled while no port is open; then there is no camera to ask.
  if (!camera) return;
  if (QMessageBox::question(this, title, question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) return;
  bool asked = false;
  bool restarted = false;
  exchange([&](CameraSp &cam) {
    asked = true;
    restarted = (cam.*restart)();
  });
  // Refused, or the link went away: the operator has been told already.
  if (!asked || !camera) return;
  QMessageBox::information(this, QString(), restarted ? doneText : failedText, QMessageBox::Yes);
}

// Uploads.

void MainWindow::chooseFile(const QString &caption, const QString &filter, const QString &logLabel, QString &path) {
  const QString chosen = QFileDialog::getOpenFileName(nullptr, caption, QString(), filter);
  qDebug().noquote() << logLabel + chosen;
  if (!chosen.isEmpty()) path = chosen;
  updatePathLabels();
}

void MainWindow::updateFirmware() {
  if (camera && QFile::exists(firmwarePath)) {
    firmwareTask = new FirewareTask(camera.get(), firmwarePath, this);
    connect(
        firmwareTask, &FirewareTask::firewareEnd, this,
        [this, task = firmwareTask](bool result) { firmwareEnded(*task, result); }, Qt::QueuedConnection);
    startTask(firmwareTask);
  }
  ui->btn_firewareupdate->setEnabled(false);
}

void MainWindow::updateApp() {
  if (camera && QFile::exists(appPath)) {
    if (camera::cameraModelFor(cameraModel).updateKind == camera::AppUpdateKind::v1) {
      const QString fileName = QFileInfo(appPath).fileName();
      qDebug().noquote() << "get fileName " + fileName;
      appV1Task = new AppUpdateV1Task(camera.get(), appPath, fileName, this);
      connect(
          appV1Task, &AppUpdateV1Task::appupdateV1End, this,
          [this, task = appV1Task](bool result) {
            qDebug() << "appv1 update main-ui result:" << result;
            uploadEnded(*task, ui->btn_appupdate, QStringLiteral("升级已完成，结果:") + boolText(result));
          },
          Qt::QueuedConnection);
      startTask(appV1Task);
    } else {
      appTask = new AppUpdateTask(camera.get(), appPath, this);
      connect(
          appTask, &AppUpdateTask::appupdateEnd, this,
          [this, task = appTask](bool result) { appEnded(*task, result); }, Qt::QueuedConnection);
      startTask(appTask);
    }
  }
  ui->btn_appupdate->setEnabled(false);
}

void MainWindow::updateModel() {
  if (camera && QFile::exists(modelPath)) {
    modelTask = new ModelUpdateTask(camera.get(), modelPath, modelName, this);
    connect(
        modelTask, &ModelUpdateTask::modelUpdateEnd, this,
        [this, task = modelTask](bool result) {
          qDebug() << "model main-ui result:" << result;
          uploadEnded(*task, ui->btn_modelupdate, QStringLiteral("升级已完成，结果:") + boolText(result));
        },
        Qt::QueuedConnection);
    startTask(modelTask);
  }
  ui->btn_modelupdate->setEnabled(false);
}

// The end signal is connected before the thread starts, so that a task that
// ends at once still reaches its handler.
void MainWindow::startTask(UpdateTask *task) {
  connect(task, &UpdateTask::progressed, this, &MainWindow::showProgress, Qt::QueuedConnection);
  // Closing the port waits for the upload: it uses the camera to its end.
  cameraWindows.add(nullptr, [running = QPointer<UpdateTask>(task)] {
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
