// The main window never freezes against a camera paced at 9600 baud with
// small pictures and files: each operation runs to its end while a timer on
// the interface thread finds no gap over 1 s. "取消" ends an upload and the
// wait for the camera to restart; closing the window with yes to
// "停止升级并关闭？" ends an upload, and the next upload resumes from what the
// camera holds and leaves it holding the exact file.
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStatusBar>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>
#include <chrono>
#include <memory>

#include "camera/camerasp.h"
#include "camera/heartbeatwait.h"
#include "monitor/trafficmonitor.h"
#include "sim/camerasim.h"
#include "sim/testcard.h"
#include "support/filedialoganswerer.h"
#include "support/interfacegaps.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"
#include "support/qtestmain.h"
#include "support/shortlimits.h"
#include "support/testfiles.h"
#include "support/visibletext.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Bytes;

// A generous bound that catches a freeze; the figure itself is the benchmark's.
constexpr qint64 kMaxGapMs = 1000;
// Stopping from the window; a stopped raw upload then keeps the line quiet
// for the camera's raw-receive idle time.
constexpr qint64 kMaxStopMs = 2000;
// The camera ends a raw receive after this idle time (longer than the tool's
// pause after its query); the tool waits a little longer.
constexpr int kCameraRawIdleMs = 1000;
constexpr std::chrono::milliseconds kShortRawReceiveIdle{1300};
camera::OperationLimits shortRawReceiveIdle() {
  camera::OperationLimits limits = camera::operationLimits();
  limits.rawReceiveIdle = kShortRawReceiveIdle;
  return limits;
}
// Room for the bytes still on the line when the upload's last write returned.
constexpr HeartbeatWait kQuickWait{40, 100ms};

using testsupport::Ending;

enum class Upload { none, firmware, app, model };

struct UploadControls {
  const char *picker;
  const char *button;
};

UploadControls controlsOf(Upload upload) {
  switch (upload) {
    case Upload::none: break;
    case Upload::firmware: return {"btn_firewarepath", "btn_firewareupdate"};
    case Upload::app: return {"btn_apppath", "btn_appupdate"};
    case Upload::model: return {"btn_modelpath", "btn_modelupdate"};
  }
  return {};
}

const QString kDone = QStringLiteral("升级已完成，结果:true");

}  // namespace

Q_DECLARE_METATYPE(sim::Model)
Q_DECLARE_METATYPE(Upload)
Q_DECLARE_METATYPE(Ending)

class MainResponseTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    boxes = std::make_unique<testsupport::MessageBoxAnswerer>(QMessageBox::Yes);
    files = std::make_unique<testsupport::FileDialogAnswerer>();
    QFile::remove("1.jpg");
  }
  void cleanup() {
    drive.reset();
    files.reset();
    boxes.reset();
  }

  void pacedOperationsLeaveTheInterfaceResponsive_data();
  void pacedOperationsLeaveTheInterfaceResponsive();
  void aStoppedUploadResumesNextTime_data();
  void aStoppedUploadResumesNextTime();
  void aResumedUploadSaysWhereAndCountsOnlyThisRun();
  void theWaitForTheCameraToRestartEnds_data();
  void theWaitForTheCameraToRestartEnds();

 private:
  // A camera of model paced at baud that takes small pictures and ends a raw
  // receive soon; the window with its port open at that baud rate, with
  // short line times and waits for the camera to restart.
  bool openPaced(sim::Model model, uint32_t baud = 9600, const testsupport::MainWindowDriver::Tweak &tweak = {}) {
    drive.startSim(model, [&](sim::CameraSim::Options &o) {
      o.baud = baud;
      if (tweak) tweak(o);
    });
    drive.sim->withState([](sim::CameraState &s) {
      s.captureWidth = 64;
      s.captureHeight = 48;
      s.kolva.fixedPicture = sim::makeTestCard(1, 1700000000, 64, 48);
      s.uploads.rawIdleMs = kCameraRawIdleMs;
    });
    return reopenWindow();
  }
  bool reopenWindow() {
    return drive.startWindowAndOpen(drive.sim->options().model, [this] {
      drive.widget<QComboBox>("sel_baund")->setCurrentText(QString::number(drive.sim->options().baud));
      drive.window->setLimits(shortRawReceiveIdle());
      drive.window->setHeartbeatWaits(kQuickWait, kQuickWait);
    });
  }
  // Chooses the file with the upload's picker, as the operator does.
  // A model upload needs a name the camera may store it under.
  void choose(Upload upload, const QString &path) {
    files->choose(path);
    drive.click(controlsOf(upload).picker);
    if (upload == Upload::model) drive.widget<QLineEdit>("et_modelname")->setText("shelf_v2");
  }
  Bytes held(Upload upload) const {
    return drive.sim->withState([&](sim::CameraState &s) {
      switch (upload) {
        case Upload::none: break;
        case Upload::firmware: return s.uploads.firmware.received;
        case Upload::app: return s.model == sim::Model::dongxiaoDynamic ? s.uploads.appV1.received : s.uploads.app.received;
        case Upload::model: return s.uploads.model.received;
      }
      return Bytes{};
    });
  }
  QString status() const { return drive.window->statusBar()->currentMessage(); }
  // A pseudo-terminal's drain returns at once, so what the tool wrote before
  // it stopped still reaches the camera afterwards: waits until the camera
  // has read it and its line has been idle for its raw-receive idle time.
  bool cameraLineIdle() const {
    QElapsedTimer idle, overall;
    idle.start();
    overall.start();
    size_t received = drive.sim->bytesReceived();
    while (idle.elapsed() < kCameraRawIdleMs + 200) {
      if (overall.elapsed() > 30000) return false;
      QTest::qWait(50);
      if (drive.sim->bytesReceived() != received) {
        received = drive.sim->bytesReceived();
        idle.restart();
      }
    }
    return true;
  }

  // No test here is about the camera's pauses between the steps of an upload.
  testsupport::ScopedLimits pauses{testsupport::shortPauses()};
  std::unique_ptr<testsupport::FileDialogAnswerer> files;
  std::unique_ptr<testsupport::MessageBoxAnswerer> boxes;
  testsupport::MainWindowDriver drive;
};

void MainResponseTest::pacedOperationsLeaveTheInterfaceResponsive_data() {
  QTest::addColumn<QString>("control");  // a button, or an action of the 功能 menu
  QTest::addColumn<sim::Model>("model");
  QTest::addColumn<Upload>("upload");  // the file it sends, chosen first
  QTest::addColumn<QStringList>("told");
  QTest::addColumn<bool>("picture");  // it stores and shows 1.jpg

  const auto row = [](const char *name, sim::Model model, const char *control, Upload upload = Upload::none,
                      const QStringList &told = {}, bool picture = false) {
    QTest::newRow(name) << QString(control) << model << upload << told << picture;
  };
  row("heartbeat", sim::Model::pell, "btn_heartbeat");
  row("versions", sim::Model::pell, "btn_appversion");
  row("model information", sim::Model::pell, "btn_modelinfo");
  row("Kolva version", sim::Model::kolva, "btn_appversion");
  row("reboot", sim::Model::pell, "actionReboot", Upload::none,
      {"是否重启摄像头？", "重启摄像头成功，请稍等摄像头进行重启"});
  row("factory reset", sim::Model::pell, "actionResetFactory", Upload::none,
      {"是否初始化摄像头？", "初始化成功,请稍等10秒待摄像头初始化"});
  row("picture run, origin", sim::Model::pell, "btn_takepic", Upload::none, {}, true);
  row("picture run, V1", sim::Model::dongxiaoDynamic, "btn_takepic", Upload::none, {}, true);
  row("Kolva picture", sim::Model::kolva, "btn_takepic", Upload::none, {}, true);
  row("firmware upload and the restart wait", sim::Model::pell, "btn_firewareupdate", Upload::firmware, {kDone});
  row("app upload and the restart wait", sim::Model::pell, "btn_appupdate", Upload::app, {kDone});
  row("app upload, V1 camera", sim::Model::dongxiaoDynamic, "btn_appupdate", Upload::app, {kDone});
  row("model upload", sim::Model::pell, "btn_modelupdate", Upload::model, {kDone});
}

void MainResponseTest::pacedOperationsLeaveTheInterfaceResponsive() {
  QFETCH(QString, control);
  QFETCH(sim::Model, model);
  QFETCH(Upload, upload);
  QFETCH(QStringList, told);
  QFETCH(bool, picture);

  QVERIFY(openPaced(model));
  const Bytes file = testsupport::testFile(2000);
  if (upload != Upload::none) {
    testsupport::writeFile("update.bin", file);
    choose(upload, QDir::current().absoluteFilePath("update.bin"));
  }
  testsupport::InterfaceGaps gaps;
  drive.activate(control);
  QVERIFY(drive.busy());
  QVERIFY(!status().isEmpty());
  QVERIFY(drive.settled(60000));
  QVERIFY(drive.idle());
  QVERIFY2(gaps.longestMs() < kMaxGapMs, QByteArray::number(gaps.longestMs()));
  QTRY_COMPARE(boxes->texts(), told);
  QCOMPARE(QFile::exists("1.jpg"), picture);
  if (upload != Upload::none) QCOMPARE(held(upload), file);
  QVERIFY(!drive.sim->requests().empty());
}

void MainResponseTest::aStoppedUploadResumesNextTime_data() {
  QTest::addColumn<Upload>("upload");
  QTest::addColumn<Ending>("ending");

  for (const auto &[name, upload] : {std::pair{"firmware", Upload::firmware}, std::pair{"app", Upload::app},
                                     std::pair{"model", Upload::model}}) {
    QTest::addRow("%s, cancelled", name) << upload << Ending::cancel;
    QTest::addRow("%s, window closed", name) << upload << Ending::closeWindow;
  }
}

void MainResponseTest::aStoppedUploadResumesNextTime() {
  QFETCH(Upload, upload);
  QFETCH(Ending, ending);

  // A pseudo-terminal holds about 17 KB that the tool wrote and its drain
  // does not wait for: 18 s of line at 9600 baud, which the camera would go
  // on receiving after a stop. At 115200 baud they are 1.5 s, and the file
  // is larger than they are.
  QVERIFY(openPaced(sim::Model::pell, 115200));
  const Bytes file = testsupport::testFile(32 * 1024);
  testsupport::writeFile("update.bin", file);
  const QString path = QDir::current().absoluteFilePath("update.bin");
  choose(upload, path);
  testsupport::InterfaceGaps gaps;
  drive.click(controlsOf(upload).button);
  QTRY_VERIFY_WITH_TIMEOUT(held(upload).size() > 2000, 15000);

  QElapsedTimer stopping;
  stopping.start();
  if (ending == Ending::cancel) {
    drive.click("btn_cancel");
    QVERIFY(drive.settled(int(kMaxStopMs + kShortRawReceiveIdle.count())));
    QCOMPARE(status(), QString("升级已取消，下次升级从已传部分继续"));
    QVERIFY(boxes->texts().isEmpty());
    QVERIFY2(gaps.longestMs() < kMaxGapMs, QByteArray::number(gaps.longestMs()));
  } else {
    // The window stays up and says so until the stopped upload has left the
    // line quiet; then it closes by itself.
    QVERIFY(!drive.window->close());
    QCOMPARE(boxes->texts(), QStringList{"停止升级并关闭？"});
    QVERIFY(drive.window->isVisible());
    QVERIFY(testsupport::shownInFull(drive.widget<QLabel>("label_status"), QStringLiteral("正在停止升级，请稍候…")));
    QTRY_VERIFY_WITH_TIMEOUT(!drive.window->isVisible(), int(kMaxStopMs + kShortRawReceiveIdle.count()));
    QVERIFY2(gaps.longestMs() < kMaxGapMs, QByteArray::number(gaps.longestMs()));
    drive.window.reset();
    QCOMPARE(boxes->texts(), QStringList{"停止升级并关闭？"});
  }
  QVERIFY2(stopping.elapsed() < kMaxStopMs + kShortRawReceiveIdle.count(),
           QByteArray::number(stopping.elapsed()));
  QVERIFY(cameraLineIdle());
  const size_t heldAtStop = held(upload).size();
  QVERIFY2(heldAtStop < file.size(), QByteArray::number(qulonglong(heldAtStop)));

  if (ending == Ending::closeWindow) {
    QVERIFY(reopenWindow());
    choose(upload, path);
  }
  boxes->clear();
  const size_t receivedBefore = drive.sim->bytesReceived();
  drive.click(controlsOf(upload).button);
  QVERIFY(drive.settled(60000));
  QTRY_COMPARE(boxes->texts(), QStringList{kDone});
  QCOMPARE(held(upload), file);
  // Frames aside, only the rest was sent.
  QVERIFY(drive.sim->bytesReceived() - receivedBefore < file.size() - heldAtStop + 500);
}

// The camera already holds most of the file: the window says where the
// upload resumes, and its speed counts only the bytes this run sends.
void MainResponseTest::aResumedUploadSaysWhereAndCountsOnlyThisRun() {
  constexpr uint32_t kBaud = 115200;
  QVERIFY(openPaced(sim::Model::pell, kBaud));
  const Bytes file = testsupport::testFile(320 * 1024);
  drive.sim->withState([&](sim::CameraState &s) { s.uploads.firmware = sim::storeHolding(file, 256 * 1024); });
  testsupport::writeFile("update.bin", file);
  choose(Upload::firmware, QDir::current().absoluteFilePath("update.bin"));
  auto *bar = drive.widget<QProgressBar>("pb_transfer");
  QStringList texts;
  connect(bar, &QProgressBar::valueChanged, this, [&] { texts << bar->text(); });
  drive.trigger("actionTrafficMonitor");
  auto *monitor = drive.window->findChild<TrafficMonitor *>();
  QVERIFY(monitor);
  const QAbstractItemModel *rows = monitor->findChild<QTableView *>("tv_traffic")->model();
  drive.click("btn_firewareupdate");
  const QString resumed = QStringLiteral("升级中… 从 256.0 KB / 320.0 KB 处续传");
  QTRY_VERIFY_WITH_TIMEOUT(status() == resumed, 5000);
  QVERIFY(testsupport::shownInFull(drive.widget<QLabel>("label_status"), resumed));
  QVERIFY(drive.settled(60000));
  QTRY_COMPARE(boxes->texts(), QStringList{kDone});
  QCOMPARE(held(Upload::firmware), file);
  // The monitor's line of the file data says where it began.
  QStringList runs;
  for (int row = 0; row < rows->rowCount(); ++row)
    if (const QString reading = rows->index(row, rows->columnCount() - 1).data().toString();
        reading.startsWith(QStringLiteral("原始数据")))
      runs << reading;
  QVERIFY2(runs.size() == 1 && runs.front().contains(QStringLiteral(" · 偏移 262144 · 长度 65536 字节")),
           qPrintable(runs.join('|')));

  // Ten bits a byte: the line moves at most this many bytes a second. The
  // bytes a pseudo-terminal buffers make the first moments faster, so the
  // bound is generous; counting the bytes sent before would give about four
  // times the line's rate.
  const double lineKBps = kBaud / 10.0 / 1024;
  QVERIFY2(!texts.isEmpty() && texts.last().startsWith(QStringLiteral("上传 327680/327680 字节")),
           qPrintable(texts.join('|')));
  const QRegularExpressionMatch speed = QRegularExpression(QStringLiteral("([0-9.]+) KB/s")).match(texts.last());
  QVERIFY2(speed.hasMatch(), qPrintable(texts.last()));
  QVERIFY2(speed.captured(1).toDouble() < 2.5 * lineKBps, qPrintable(texts.last()));
}

void MainResponseTest::theWaitForTheCameraToRestartEnds_data() {
  QTest::addColumn<Ending>("ending");
  QTest::newRow("cancelled") << Ending::cancel;
  QTest::newRow("window closed") << Ending::closeWindow;
}

void MainResponseTest::theWaitForTheCameraToRestartEnds() {
  QFETCH(Ending, ending);

  // A camera that stays silent after the upload: each heartbeat waits out its limit.
  QVERIFY(openPaced(sim::Model::pell, 9600, [](sim::CameraSim::Options &o) { o.restartSilenceMs = 600000; }));
  testsupport::writeFile("update.bin", testsupport::testFile(500));
  choose(Upload::firmware, QDir::current().absoluteFilePath("update.bin"));
  testsupport::InterfaceGaps gaps;
  drive.click("btn_firewareupdate");
  QTRY_VERIFY_WITH_TIMEOUT(status().startsWith("等待摄像头重启…"), 20000);
  QTest::qWait(300);
  QVERIFY(drive.busy());

  qint64 stopping = 0;
  QVERIFY2(drive.endWork(ending, int(kMaxStopMs), stopping), QByteArray::number(stopping));
  QVERIFY2(gaps.longestMs() < kMaxGapMs, QByteArray::number(gaps.longestMs()));
  // A stop is told nothing.
  QVERIFY2(boxes->texts().isEmpty(), qPrintable(boxes->texts().join('|')));
}

CAMERA_QTEST_MAIN(MainResponseTest)
#include "mainresponse_test.moc"
