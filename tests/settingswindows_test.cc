// The settings windows opened from the main window: how they open, that
// closing the port ends them before the camera goes (also with a read in
// flight), that a lost link in one of them closes the port, and that their
// workers' exchanges and the main window's never interleave.
#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "dialogs/setpwmheat.h"
#include "sim/camerasim.h"
#include "support/logcapture.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"
#include "support/qtestmain.h"
#include "support/qtlogcapture.h"

namespace {

struct SettingsAction {
  const char *action;
  const char *windowClass;
  const char *title;
};

const SettingsAction kSettingsActions[] = {
    {"actionSnSet", "SetSN", "SN设置窗口"},
    {"actionPwmHeatSet", "SetPwmHeat", "加热丝占空比设置窗口"},
    {"actionInstallLocation", "SetCameraLocation", "摄像头安装位置窗口"},
    {"actionCaptureDegree", "SetCaptureDegree", "陀螺仪抓图角度窗口"},
    {"actionactionPicRateSet", "SetPicRate", "图片压缩率设置窗口"},
    {"actionOpenCloseDoor", "DoorOp", "开关门"},
};

}  // namespace

class SettingsWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void menuActionsOpenTheirWindowsWithTheCamera();
  void windowsOpenedWithoutAPortAreInertAndOutliveTheNextPort();
  void closingThePortWithAReadInFlightEndsTheWindowFirst_data();
  void closingThePortWithAReadInFlightEndsTheWindowFirst();
  void aLostLinkInASettingsWindowClosesThePort_data();
  void aLostLinkInASettingsWindowClosesThePort();
  void workerReadsAndMainWindowExchangesNeverInterleave();

 private:
  // The simulated camera as the only port, and the main window with the
  // protocol window it opens at start-up closed again.
  void start(const testsupport::MainWindowDriver::Tweak &tweak = {});
  // The one window of that class the main window opened; null when there is none.
  QWidget *settingsWindow(const char *windowClass) const;

  testsupport::MainWindowDriver drive;
  std::unique_ptr<testsupport::MessageBoxAnswerer> boxes;
  std::unique_ptr<testsupport::QtLogCapture> log;
  std::unique_ptr<testsupport::LogCapture> cameraLog;
};

void SettingsWindowsTest::init() {
  boxes = std::make_unique<testsupport::MessageBoxAnswerer>();
  log = std::make_unique<testsupport::QtLogCapture>();
  cameraLog = std::make_unique<testsupport::LogCapture>();
}

void SettingsWindowsTest::cleanup() {
  drive.reset();
  cameraLog.reset();
  log.reset();
  boxes.reset();
}

void SettingsWindowsTest::start(const testsupport::MainWindowDriver::Tweak &tweak) {
  drive.startSim(sim::Model::pell, tweak);
  QVERIFY(drive.startWindowWithDefaults());
}

QWidget *SettingsWindowsTest::settingsWindow(const char *windowClass) const {
  QWidget *found = nullptr;
  for (QWidget *w : drive.window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    if (w->inherits(windowClass)) {
      if (found) qFatal("two windows of class %s", windowClass);
      found = w;
    }
  return found;
}

void SettingsWindowsTest::menuActionsOpenTheirWindowsWithTheCamera() {
  start();
  drive.click("btn_open");
  QVERIFY(drive.portOpen());

  std::vector<QPointer<QWidget>> opened;
  for (const SettingsAction &entry : kSettingsActions) {
    drive.trigger(entry.action);
    QWidget *w = settingsWindow(entry.windowClass);
    QVERIFY2(w, entry.windowClass);
    QCOMPARE(w->parentWidget(), drive.window.get());
    QVERIFY(w->isWindow());
    QVERIFY(w->isVisible());
    QVERIFY(!w->isModal());
    QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(w->windowTitle(), QString(entry.title));
    opened.emplace_back(w);
  }
  // The camera is theirs: the reads of the two reading windows reach it.
  QTRY_COMPARE(settingsWindow("SetCaptureDegree")->findChild<QLabel *>("label_1")->text(),
               QString("当前陀螺仪抓图角度:30,60"));
  QTRY_COMPARE(settingsWindow("SetCameraLocation")->findChild<QLabel *>("label_1")->text(), QString("当前仰俯角:12"));

  // Each trigger opens one more.
  drive.trigger("actionPwmHeatSet");
  QCOMPARE(drive.window->findChildren<SetPwmHeat *>().size(), qsizetype{2});
  opened.emplace_back(drive.window->findChildren<SetPwmHeat *>().back());

  // Closing the port ends all of them at once, then the camera.
  drive.click("btn_open");
  QVERIFY(!drive.portOpen());
  for (const QPointer<QWidget> &w : opened) QVERIFY(w.isNull());
  QVERIFY(cameraLog->has("in ~CameraSp"));
  for (const char *line : {"snUi destroyed", "pwmHeatUi destroyed", "cameraLocationUi destroyed",
                           "captureDegreeUi destroyed", "picrate destroyed"})
    QVERIFY2(log->has(line), line);
}

void SettingsWindowsTest::windowsOpenedWithoutAPortAreInertAndOutliveTheNextPort() {
  start();
  for (const SettingsAction &entry : kSettingsActions) drive.trigger(entry.action);
  std::vector<QPointer<QWidget>> opened;
  for (const SettingsAction &entry : kSettingsActions) {
    QWidget *w = settingsWindow(entry.windowClass);
    QVERIFY2(w && w->isVisible(), entry.windowClass);
    opened.emplace_back(w);
  }

  // Opening a port gives them no camera, and closing it leaves them open.
  drive.click("btn_open");
  QVERIFY(drive.portOpen());
  QWidget *heat = settingsWindow("SetPwmHeat");
  QTest::mouseClick(heat->findChild<QPushButton *>("btn_setheat"), Qt::LeftButton);
  QCOMPARE(heat->findChild<QLabel *>("label_hint")->text(), QString("串口未打开"));
  QWidget *door = settingsWindow("DoorOp");
  QTest::mouseClick(door->findChild<QPushButton *>("btn_open"), Qt::LeftButton);
  drive.click("btn_open");
  QVERIFY(!drive.portOpen());
  for (const QPointer<QWidget> &w : opened) QVERIFY(!w.isNull());
  QVERIFY(drive.sim->requests().empty());
  QCOMPARE(settingsWindow("SetCameraLocation")->findChild<QLabel *>("label_1")->text(), QString("当前俯仰角"));
}

void SettingsWindowsTest::closingThePortWithAReadInFlightEndsTheWindowFirst_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("windowClass");
  QTest::newRow("capture settings") << "actionCaptureDegree" << "SetCaptureDegree";
  QTest::newRow("location") << "actionInstallLocation" << "SetCameraLocation";
}

void SettingsWindowsTest::closingThePortWithAReadInFlightEndsTheWindowFirst() {
  QFETCH(QString, action);
  QFETCH(QString, windowClass);
  // Each reply comes 150 ms after its request: the first read is still out
  // when the port closes.
  start([](sim::CameraSim::Options &options) { options.latencyMs = 150; });
  drive.click("btn_open");
  drive.trigger(qPrintable(action));
  QPointer<QWidget> reading = settingsWindow(qPrintable(windowClass));
  QVERIFY(reading);
  QVERIFY(drive.sim->waitForRequests(1, std::chrono::seconds(2)));

  drive.click("btn_open");
  QVERIFY(!drive.portOpen());
  QVERIFY(reading.isNull());
  QVERIFY(cameraLog->has("in ~CameraSp"));
  // The read in flight ended before the camera went; none followed it.
  QCOMPARE(drive.requestsFor(0x02).size(), size_t{1});
  QVERIFY(boxes->texts().isEmpty());

  // The device was released: the port opens again at once. The stopped
  // read's reply still comes, 150 ms after its request: the heartbeat waits
  // until it has, so that it is not taken for the heartbeat's own.
  QTest::qWait(300);
  drive.sim->clearRequests();
  drive.click("btn_open");
  QVERIFY(drive.portOpen());
  drive.press("btn_heartbeat");
  QVERIFY(drive.indicator());
  QVERIFY(boxes->texts().isEmpty());
}

void SettingsWindowsTest::aLostLinkInASettingsWindowClosesThePort_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("windowClass");
  QTest::addColumn<QString>("button");  // empty: the window reads by itself

  QTest::newRow("heater duty read (swallowed by the camera layer)") << "actionPwmHeatSet" << "SetPwmHeat"
                                                                     << "btn_getheat";
  QTest::newRow("serial-number write (raised)") << "actionSnSet" << "SetSN" << "btn_setsn";
  QTest::newRow("door (raised)") << "actionOpenCloseDoor" << "DoorOp" << "btn_open";
  QTest::newRow("location read on a worker") << "actionInstallLocation" << "SetCameraLocation" << "";
}

void SettingsWindowsTest::aLostLinkInASettingsWindowClosesThePort() {
  QFETCH(QString, action);
  QFETCH(QString, windowClass);
  QFETCH(QString, button);
  start();
  drive.click("btn_open");
  // The simulator hangs up on its own thread; the door only writes, so it
  // must have happened before the press.
  // The exchange, not the port list's reading, is to meet the lost link.
  drive.window->findChild<PortChoice *>()->setPollInterval(std::chrono::hours(1));
  drive.sim->hangUp();
  QTRY_VERIFY(drive.sim->isHungUp());

  drive.trigger(qPrintable(action));
  QPointer<QWidget> settings = settingsWindow(qPrintable(windowClass));
  QVERIFY(settings);
  if (auto *generate = settings->findChild<QPushButton *>("btn_gensn"))
    QTest::mouseClick(generate, Qt::LeftButton);
  if (!button.isEmpty()) QTest::mouseClick(settings->findChild<QPushButton *>(button), Qt::LeftButton);

  QTRY_COMPARE(boxes->texts(), QStringList{"串口连接已断开"});
  QVERIFY(!drive.portOpen());
  QVERIFY(settings.isNull());

  drive.sim->reopen();
  drive.click("btn_open");
  QVERIFY(drive.portOpen());
  drive.press("btn_heartbeat");
  QVERIFY(drive.indicator());
}

// A gyroscope window's reads run on its worker while the main window's
// heartbeats run too. The camera carries one exchange at a time: a heartbeat
// or a read that finds it busy is refused at once (the read says so in its
// status line), one that runs gets its own reply. Run under ThreadSanitizer too.
void SettingsWindowsTest::workerReadsAndMainWindowExchangesNeverInterleave() {
  // Replies take their time on the line.
  start([](sim::CameraSim::Options &options) { options.baud = 460800; });
  drive.sim->withState([](sim::CameraState &s) { s.gyroscopeOn = 0; });
  drive.click("btn_open");
  drive.trigger("actionCaptureDegree");
  QWidget *capture = settingsWindow("SetCaptureDegree");
  QVERIFY(capture);
  QTRY_COMPARE(capture->findChild<QLabel *>("label_3")->text(), QString("当前陀螺仪开启状态:关闭"));
  log->clear();

  // One read at a time per window: each round presses one get button, then
  // the heartbeat twice while the read may still run.
  const char *const gets[] = {"btn_get1", "btn_get2", "btn_get3"};
  QLabel *hint = capture->findChild<QLabel *>("label_hint");
  const int rounds = 36;
  int heartbeats = 0, reads = 0;
  for (int i = 0; i < rounds; ++i) {
    QPushButton *get = capture->findChild<QPushButton *>(gets[i % 3]);
    hint->clear();
    QTest::mouseClick(get, Qt::LeftButton);
    for (int j = 0; j < 2; ++j, ++heartbeats) drive.press("btn_heartbeat");
    QTRY_VERIFY(get->isEnabled());
    if (hint->text() != "摄像头忙，请稍后再试") ++reads;
  }
  // Every read that ran has handed its result back.
  QTRY_COMPARE_WITH_TIMEOUT(log->lines().filter("QList(").size(), reads, 10000);

  const QStringList lines = log->lines();
  const int answered = lines.count("true");
  const int refused = boxes->texts().count("摄像头忙，请稍后再试");
  QCOMPARE(lines.count("false"), 0);
  QCOMPARE(answered + refused, heartbeats);
  qInfo("heartbeats answered %d, refused %d; reads %d of %d", answered, refused, reads, rounds);
  QVERIFY2(answered > 0, "no heartbeat ran between the reads");
  QVERIFY2(reads > 0, "no read ran between the heartbeats");
  const QStringList expectedReads = {"QList(30, 60) QList() QList() QList()", "QList() QList(1) QList() QList()",
                                     "QList() QList() QList() QList(0)"};
  for (const QString &line : lines.filter("QList("))
    QVERIFY2(expectedReads.contains(line), qPrintable(line));
  QCOMPARE(capture->findChild<QLabel *>("label_1")->text(), QString("当前陀螺仪抓图角度:30,60"));
  QCOMPARE(capture->findChild<QLabel *>("label_2")->text(), QString("当前陀螺仪抓图方向:顺时针"));
  QCOMPARE(capture->findChild<QLabel *>("label_3")->text(), QString("当前陀螺仪开启状态:关闭"));
  QCOMPARE(drive.requestsFor(0x02).size(), size_t(4 + reads));
  QCOMPARE(drive.requestsFor(0x01).size(), size_t(answered));
}

CAMERA_QTEST_MAIN(SettingsWindowsTest)
#include "settingswindows_test.moc"
