// MainWindow: the camera actions of its buttons and of the 功能 menu, and
// the worker plumbing they share. The version query, the model information,
// reboot and factory reset are here; taking a picture is in
// mainwindow_picturerun.cc, the uploads in mainwindow_uploads.cc.
//
// Long work runs on a pool worker or an upload task inside the busy state, and
// every path it can take ends by leaving the busy state: a result, an empty
// picture list, a worker that raised, a lost link. Workers touch no widget;
// they hand back through a zero-delay call on this window.
#include <QDebug>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <array>
#include <memory>

#include "app/mainwindow.h"
#include "camera/cameramodel.h"
#include "camera/camerasp.h"
#include "camera/kolvaversion.h"
#include "ui_mainwindow.h"
#include "windowlayer/interfaceexchange.h"
#include "windowlayer/windowworkers.h"

namespace {

// Resolution of the progress bar: done and total may exceed an int.
constexpr int kProgressSteps = 1000;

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
  connectUploads();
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

// Worker plumbing.

void MainWindow::startWorker(std::function<void(CameraSp &)> work, std::function<void(const ExchangeOutcome &)> ended,
                             std::function<void()> callOff) {
  CameraSp *cam = camera.get();
  workers->start([cam, work = std::move(work)] { return runWorkerExchange(*cam, [&] { work(*cam); }); },
                 std::move(ended));
  if (callOff) cameraWindows.addWork(std::move(callOff), {});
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
  reportOutcome(outcome, outcomeReport(OutcomeReport::Ran::onWorker));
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
  // Read from the text as logged: bytes that are no UTF-8 stand replaced, as
  // they do there, instead of making the answer unreadable.
  const camera::KolvaVersion read = camera::kolvaVersionFromAnswer(text.toUtf8().toStdString());
  if (!read.parsed) {
    qWarning().noquote() << "解析失败:" << QString::fromStdString(read.error);
    return;
  }
  ui->tv_appversion->setText(QStringLiteral("APP版本:") + QString::fromStdString(read.version));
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

