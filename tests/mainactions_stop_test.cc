// Every main-window operation against a camera that stays silent: the
// interface thread never freezes while it runs, the window says that it runs,
// "取消" ends the long work with no picture file written, and closing the
// window ends any of it at once. Each case ends by stopping, so none waits
// out the camera's retries.
#include <QDir>
#include <QStatusBar>
#include <QtTest>
#include <memory>

#include "sim/camerasim.h"
#include "support/interfacegaps.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"
#include "support/qtestmain.h"
#include "support/qtlogcapture.h"

namespace {

// Generous: a freeze, not a figure.
constexpr qint64 kLongestGapMs = 1000;
constexpr qint64 kClosingMs = 2000;

using testsupport::Ending;

}  // namespace

Q_DECLARE_METATYPE(sim::Model)
Q_DECLARE_METATYPE(Ending)

class MainActionsStopTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    boxes = std::make_unique<testsupport::MessageBoxAnswerer>(QMessageBox::Yes);
    log = std::make_unique<testsupport::QtLogCapture>();
  }
  void cleanup() {
    drive.reset();
    boxes.reset();
    log.reset();
  }
  void aSilentCameraNeverFreezesTheWindowAndTheWorkStops_data();
  void aSilentCameraNeverFreezesTheWindowAndTheWorkStops();

 private:
  QStringList pictureFiles() const { return QDir().entryList({"*.jpg"}, QDir::Files); }

  testsupport::MainWindowDriver drive;
  std::unique_ptr<testsupport::MessageBoxAnswerer> boxes;
  std::unique_ptr<testsupport::QtLogCapture> log;
};

void MainActionsStopTest::aSilentCameraNeverFreezesTheWindowAndTheWorkStops_data() {
  QTest::addColumn<sim::Model>("model");
  QTest::addColumn<QString>("control");  // a button, or an action of the 功能 menu
  QTest::addColumn<QString>("status");   // what the status bar says while it runs
  QTest::addColumn<Ending>("ending");

  QTest::newRow("picture run, cancelled") << sim::Model::pell << "btn_takepic" << "清除图片…" << Ending::cancel;
  QTest::newRow("picture run, closed") << sim::Model::pell << "btn_takepic" << "清除图片…" << Ending::closeWindow;
  QTest::newRow("V1 picture run, cancelled")
      << sim::Model::dongxiaoDynamic << "btn_takepic" << "清除图片…" << Ending::cancel;
  QTest::newRow("Kolva picture, cancelled") << sim::Model::kolva << "btn_takepic" << "获取图片 1…" << Ending::cancel;
  QTest::newRow("Kolva picture, closed") << sim::Model::kolva << "btn_takepic" << "获取图片 1…" << Ending::closeWindow;
  QTest::newRow("versions") << sim::Model::pell << "btn_appversion" << "读取版本号…" << Ending::closeWindow;
  QTest::newRow("Kolva version") << sim::Model::kolva << "btn_appversion" << "读取版本号…" << Ending::closeWindow;
  QTest::newRow("model information") << sim::Model::pell << "btn_modelinfo" << "读取模型信息…"
                                     << Ending::closeWindow;
  QTest::newRow("heartbeat") << sim::Model::pell << "btn_heartbeat" << "心跳测试…" << Ending::closeWindow;
  QTest::newRow("reboot") << sim::Model::pell << "actionReboot" << "重启摄像头…" << Ending::closeWindow;
  QTest::newRow("factory reset") << sim::Model::pell << "actionResetFactory" << "恢复出厂设置…"
                                 << Ending::closeWindow;
}

void MainActionsStopTest::aSilentCameraNeverFreezesTheWindowAndTheWorkStops() {
  QFETCH(sim::Model, model);
  QFETCH(QString, control);
  QFETCH(QString, status);
  QFETCH(Ending, ending);

  drive.startSim(model);
  QVERIFY(drive.startWindowAndOpen(model));
  for (const QString &file : pictureFiles()) QFile::remove(file);
  drive.sim->injectFault(sim::Fault::silence, -1);
  testsupport::InterfaceGaps gaps;

  drive.activate(control);
  QVERIFY(drive.busy());
  QCOMPARE(drive.window->statusBar()->currentMessage(), status);
  // A second press starts nothing.
  if (control.startsWith("btn_")) QVERIFY(!drive.enabled(qPrintable(control)));
  QTest::qWait(300);

  qint64 stopping = 0;
  QVERIFY2(drive.endWork(ending, int(kClosingMs), stopping), QByteArray::number(stopping));
  QVERIFY2(gaps.longestMs() < kLongestGapMs, QByteArray::number(gaps.longestMs()));
  QVERIFY2(pictureFiles().isEmpty(), qPrintable(pictureFiles().join(',')));
  // Only the reboot and reset questions: a stop is told nothing.
  for (const QString &text : boxes->texts()) QVERIFY2(text.startsWith("是否"), qPrintable(text));
}

CAMERA_QTEST_MAIN(MainActionsStopTest)
#include "mainactions_stop_test.moc"
