// MainWindow: the camera actions of its buttons and of the 功能 menu, and
// the work plumbing they share. The heartbeat, the version query, the model
// information, reboot and factory reset are here; taking a picture is in
// mainwindow_picturerun.cc, the uploads in mainwindow_uploads.cc.
//
// Every exchange runs on this window's workers (or an upload task) inside the
// busy state, with what runs in the status bar; the interface thread never
// waits for the line or for the camera. Every path the work can take ends by
// leaving the busy state: a result, a stop, a busy camera, a worker that
// raised, a lost link. Workers touch no widget; they hand back through
// WindowWorkers.
#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <array>
#include <memory>

#include "app/mainwindow.h"
#include "app/updatetask.h"
#include "camera/cameramodel.h"
#include "camera/camerasp.h"
#include "camera/kolvaversion.h"
#include "ui_mainwindow.h"
#include "windowlayer/interfaceexchange.h"
#include "windowlayer/progresstext.h"
#include "windowlayer/windowworkers.h"

namespace {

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
  connect(ui->btn_cancel, &QPushButton::clicked, this, &MainWindow::cancelWork);
  connectUploads();
  connect(ui->actionReboot, &QAction::triggered, this, [this] {
    confirmAndRestart(tr("确认重启"), tr("是否重启摄像头？"), &CameraSp::rebootCamera,
                      tr("重启摄像头…"), tr("重启摄像头成功，请稍等摄像头进行重启"),
                      tr("摄像头重启失败"));
  });
  connect(ui->actionResetFactory, &QAction::triggered, this, [this] {
    confirmAndRestart(tr("确认初始化"), tr("是否初始化摄像头？"), &CameraSp::resetToFactory,
                      tr("恢复出厂设置…"), tr("初始化成功,请稍等10秒待摄像头初始化"),
                      tr("初始化失败"),
                      tr("初始化会把摄像头的全部设置（图片压缩率、加热丝占空比、陀螺仪抓图角度、方向与开关）"
                                     "恢复为出厂值，并删除摄像头上存储的全部图片。"));
  });

  // The status bar's text shows in label_status, beside the progress bar and
  // "取消" (the bar itself has no room left for it): the label takes the width
  // the two leave, and they show only while work that has them runs.
  // Their room is kept while they are hidden, so the picture area keeps its size.
  statusBar()->addPermanentWidget(ui->frame_work, 1);
  ui->label_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString &text) {
    ui->label_status->setText(text);
    ui->label_status->setToolTip(text);
  });
  for (QWidget *widget : {static_cast<QWidget *>(ui->pb_transfer), static_cast<QWidget *>(ui->btn_cancel)}) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    widget->hide();
  }
}

// Work plumbing.

void MainWindow::startWork(const QString &status, bool cancellable, std::function<void(CameraSp &)> steps,
                           std::function<void(const ExchangeOutcome &)> ended) {
  showWorkRunning(status, cancellable);
  workers->startExchange(*camera, std::move(steps), [this, ended = std::move(ended)](const ExchangeOutcome &outcome) {
    leaveBusy();
    ended(outcome);
  });
}

void MainWindow::showWorkRunning(const QString &status, bool cancellable) {
  setControlsEnabled(false);
  statusBar()->showMessage(status);
  ui->btn_cancel->setVisible(cancellable);
  ui->btn_cancel->setEnabled(true);
}

void MainWindow::postStatus(const QString &text) {
  workers->post([this, text] { statusBar()->showMessage(text); });
}

void MainWindow::cancelWork() {
  ui->btn_cancel->setEnabled(false);
  if (runningUpload || waitingUpload) {
    (runningUpload ? runningUpload : waitingUpload)->requestStop();
    return;
  }
  workers->stop();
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
  if (progress.report(kind.toStdString(), static_cast<uint64_t>(done), static_cast<uint64_t>(total)) &&
      progress.resumed())
    statusBar()->showMessage(statusBar()->currentMessage() + ' ' +
                             QString::fromStdString(camera::resumeText(progress.first(), progress.total())));
  ui->pb_transfer->setFormat(progressText(progress));
  const int steps = ui->pb_transfer->maximum();
  ui->pb_transfer->setValue(total > 0 ? static_cast<int>(done * steps / total) : steps);
  ui->pb_transfer->show();
}

void MainWindow::leaveBusy() {
  setControlsEnabled(true);
  statusBar()->clearMessage();
  ui->pb_transfer->hide();
  ui->btn_cancel->hide();
  progress = {};
  if (!camera) updatePortControls();
}

void MainWindow::reportWorkerFailure(const ExchangeOutcome &outcome) {
  reportOutcome(outcome, outcomeReport(OutcomeReport::Ran::onWorker));
}

void MainWindow::reportShortFailure(const ExchangeOutcome &outcome) {
  reportOutcome(outcome, outcomeReport(OutcomeReport::Ran::onInterface));
}

// Heartbeat, versions and model information.

void MainWindow::testHeartbeat() {
  // The Kolva camera has no heartbeat frame: its button is disabled then.
  if (!camera || !camera::speaksDeviceCommands(camera::cameraModelFor(cameraModel))) return;
  auto answered = std::make_shared<bool>(false);
  startWork(tr("心跳测试…"), false, [answered](CameraSp &cam) { *answered = cam.testHeartBeat().ok(); },
            [this, answered](const ExchangeOutcome &outcome) {
              if (outcome.kind != ExchangeOutcome::done) {
                reportShortFailure(outcome);
                return;
              }
              qDebug() << *answered;
              showHeartbeat(*answered ? Heartbeat::answered : Heartbeat::silent);
            });
}

void MainWindow::queryVersions() {
  if (!camera) return;
  ui->tv_appversion->setText(tr("。。。。"));
  if (camera::cameraModelFor(cameraModel).versionFlow == camera::VersionFlow::kolva) {
    queryKolvaVersion();
    return;
  }
  auto versions = std::make_shared<std::array<QString, 3>>();
  startWork(
      tr("读取版本号…"), false,
      [versions](CameraSp &cam) {
        auto &[app, system, vt] = *versions;
        app = QString::fromStdString(cam.getAppVersion().valueOr({}));
        system = QString::fromStdString(cam.getSystemVersion().valueOr({}));
        vt = QString::fromStdString(cam.getVtVersion().valueOr({}));
        qDebug().noquote() << app + "  version1" + system + " version2" + vt + "  version3";
      },
      [this, versions](const ExchangeOutcome &outcome) {
        if (outcome.kind == ExchangeOutcome::done) {
          const auto &[app, system, vt] = *versions;
          if (app.isEmpty() && system.isEmpty() && vt.isEmpty())
            ui->tv_appversion->setText(noAnswerText());
          else
            ui->tv_appversion->setText(tr("SDK版本:") + app + tr("\n系统版本:") + system +
                                     tr("\nVT-APP版本:") + vt);
        }
        reportWorkerFailure(outcome);
      });
}

void MainWindow::queryKolvaVersion() {
  auto answer = std::make_shared<std::string>();
  startWork(
      tr("读取版本号…"), false, [answer](CameraSp &cam) { *answer = cam.getKolvaModbusProperty({}).valueOr({}); },
      [this, answer](const ExchangeOutcome &outcome) {
        if (outcome.kind != ExchangeOutcome::done) {
          reportShortFailure(outcome);
          return;
        }
        const QString text = QString::fromStdString(*answer);
        qDebug().noquote() << "kolva-jintai-version:" << text;
        if (text.isEmpty()) {
          ui->tv_appversion->setText(noAnswerText());
          return;
        }
        // Read from the text as logged: bytes that are no UTF-8 stand replaced,
        // as they do there, instead of making the answer unreadable.
        const camera::KolvaVersion read = camera::kolvaVersionFromAnswer(text.toUtf8().toStdString());
        if (!read.parsed) {
          qWarning().noquote() << "解析失败:" << QString::fromStdString(read.error);
          return;
        }
        ui->tv_appversion->setText(tr("APP版本:") + QString::fromStdString(read.version));
      });
}

void MainWindow::queryModelInfo() {
  if (!camera) return;
  ui->label_modelinfo->clear();
  auto info = std::make_shared<std::string>();
  startWork(tr("读取模型信息…"), false, [info](CameraSp &cam) { *info = cam.getModelInfo().valueOr({}); },
            [this, info](const ExchangeOutcome &outcome) {
              if (outcome.kind != ExchangeOutcome::done) {
                reportShortFailure(outcome);
                return;
              }
              const QString text = QString::fromStdString(*info);
              qDebug().noquote() << "modelInfo:" << text;
              ui->label_modelinfo->setText(text.isEmpty() ? noAnswerText() : tr("模型信息:") + text);
            });
}

// Reboot and factory reset.

void MainWindow::confirmAndRestart(const QString &title, const QString &question, camera::Result<> (CameraSp::*restart)(),
                                   const QString &status, const QString &doneText, const QString &failedText,
                                   const QString &consequence) {
  // The entries stay enabled while no port is open; then there is no camera to ask.
  if (!camera) return;
  // No unless the operator says yes: Return alone does not restart the camera.
  QMessageBox ask(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No, this);
  ask.setDefaultButton(QMessageBox::No);
  ask.setInformativeText(consequence);
  if (ask.exec() != QMessageBox::Yes) return;
  // The port may have closed while the question was up.
  if (!camera) return;
  auto restarted = std::make_shared<bool>(false);
  startWork(status, false, [restart, restarted](CameraSp &cam) { *restarted = (cam.*restart)().ok(); },
            [this, restarted, doneText, failedText](const ExchangeOutcome &outcome) {
              // Refused, or the link went away: the operator is told so instead.
              if (outcome.kind != ExchangeOutcome::done) {
                reportShortFailure(outcome);
                return;
              }
              QMessageBox::information(this, QString(), *restarted ? doneText : failedText);
            });
}
