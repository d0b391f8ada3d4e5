// The main window's port list against a fixture machine and the simulated
// camera: each port shown by its short name and what it is (the machine's own
// serial devices last), the list read again when the drop-down opens and
// every second, the choice kept (also when its port goes away), dropped and
// remembered, an open port that goes away closed and told once, and why an
// open failed.
#include <QAbstractItemView>
#include <QComboBox>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <memory>

#include "app/portchoice.h"
#include "serial/serial.h"
#include "sim/camerasim.h"
#include "support/fixtureports.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"
#include "support/qtestmain.h"
#include "support/qtlogcapture.h"
#include "support/visibletext.h"

namespace {

using testsupport::kFixtureAdapters;

// What the fixture machine's ports are shown as, in order after the
// simulator's: the USB adapters, then the on-board UART (its driver's name in
// the tooltip).
struct FixtureItem {
  const char *name, *text, *tooltip;
};
const FixtureItem kFixtureItems[] = {
    {"ttyFIXTUREACM0", "ttyFIXTUREACM0 — STM32 Virtual ComPort, STMicroelectronics, 0483:5740, 序列号 205E3372",
     "ttyFIXTUREACM0 — STM32 Virtual ComPort, STMicroelectronics, 0483:5740, 序列号 205E3372"},
    {"ttyFIXTUREUSB0", "ttyFIXTUREUSB0 — FT232R USB UART, FTDI, 0403:6001, 序列号 A50285BI",
     "ttyFIXTUREUSB0 — FT232R USB UART, FTDI, 0403:6001, 序列号 A50285BI"},
    {"ttyFIXTUREUSB1", "ttyFIXTUREUSB1 — USB Serial, QinHeng Electronics, 1a86:7523",
     "ttyFIXTUREUSB1 — USB Serial, QinHeng Electronics, 1a86:7523"},
    {"ttyFIXTURES0", "ttyFIXTURES0 — 系统串口", "ttyFIXTURES0 — serial"},
};

}  // namespace

class PortChoiceTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void eachPortIsShownByNameAndWhatItIsAndOpensByItsName();
  void aPortThatAppearsShowsUpWhenTheDropDownOpens();
  void theChoiceIsKeptWhileListedAndDroppedWhenItGoes();
  void aChosenPortThatGoesStaysChosenUntilAnotherIsChosen();
  void anOpenPortThatGoesIsClosedAndToldOnce();
  void aHeldPortSaysSo();
  void failuresAreToldByTheirKind_data();
  void failuresAreToldByTheirKind();
  void theLastPortChosenIsChosenAgainAtStart();

 private:
  QComboBox *ports() const { return drive.widget<QComboBox>("sel_ports"); }
  QString chosen() const { return ports()->currentData().toString(); }
  QStringList listedNames() const;
  // As the operator does: opens the drop-down, goes to the port's item and
  // presses Enter.
  bool choose(const QString &name) const;
  // The one message box shown since the last look.
  QString failureShown();
  // Three more readings of the list shown, polled every 50 ms.
  bool moreReadingsShown() const;

  std::unique_ptr<testsupport::FixturePorts> machine;
  // A plain member that outlives a single test, so cleanup() has to reset it, while init()
  // replaces what the three pointers hold.
  testsupport::MainWindowDriver drive;
  std::unique_ptr<testsupport::MessageBoxAnswerer> boxes;
  std::unique_ptr<testsupport::QtLogCapture> log;
};

void PortChoiceTest::init() {
  machine = std::make_unique<testsupport::FixturePorts>(std::filesystem::current_path() / "fixture");
  // Devices come from the fixture's sysfs tree, virtual ports from the folder virtualPortDir()
  // names, so a simulator's port can be listed beside the fixture's.
  serial::setListingRoots(machine->sysfs().string(), serial::virtualPortDir());
  // A port remembered by an earlier test would otherwise be chosen when the window starts.
  QSettings().clear();
  boxes = std::make_unique<testsupport::MessageBoxAnswerer>();
  log = std::make_unique<testsupport::QtLogCapture>();
}

// The driver goes first: its window polls the port list from the fixture tree and reports failures
// through message boxes, so tree and answerer have to outlast it.
void PortChoiceTest::cleanup() {
  drive.reset();
  log.reset();
  boxes.reset();
  machine.reset();
}

QStringList PortChoiceTest::listedNames() const {
  QStringList names;
  for (int i = 0; i < ports()->count(); ++i) names << ports()->itemData(i).toString();
  return names;
}

// Returns false if the drop-down doesn't open, the name isn't listed in time, or another port ends
// up chosen.
bool PortChoiceTest::choose(const QString &name) const {
  QComboBox *box = ports();
  QAbstractItemView *view = box->view();
  QTest::mouseClick(box, Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return view->isVisible() && box->findData(name) >= 0; })) return false;
  // The row is looked up again here because a new listing may have moved it since the wait ended.
  view->setCurrentIndex(view->model()->index(box->findData(name), 0));
  QTest::keyClick(view, Qt::Key_Return);
  return QTest::qWaitFor([&] { return !view->isVisible(); }) && chosen() == name;
}

bool PortChoiceTest::moreReadingsShown() const {
  auto *choice = drive.window->findChild<PortChoice *>();
  QSignalSpy shown(choice, &PortChoice::listShown);
  choice->setPollInterval(std::chrono::milliseconds(50));
  return QTest::qWaitFor([&] { return shown.count() >= 3; }, 5000);
}

// Waits for a box, then clears the answerer so that the next call sees only newer ones. No box in
// time gives an empty string; several are joined by '|' so that a failed check prints them all.
QString PortChoiceTest::failureShown() {
  if (!QTest::qWaitFor([this] { return !boxes->texts().isEmpty(); })) return {};
  const QStringList texts = boxes->texts();
  boxes->clear();
  return texts.size() == 1 ? texts.front() : texts.join('|');
}

void PortChoiceTest::eachPortIsShownByNameAndWhatItIsAndOpensByItsName() {
  machine->addFixtureMachine();
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowWithDefaults());

  // The simulator's port by the last part of its path, the whole path in its tooltip.
  const QString simName = drive.portPath().section('/', -1);
  QVERIFY(!simName.isEmpty() && simName != drive.portPath());
  QStringList names{drive.portPath()}, texts{simName + " — 模拟摄像头"}, tooltips{drive.portPath() + " — 模拟摄像头"};
  for (const FixtureItem &item : kFixtureItems) {
    names << item.name;
    texts << item.text;
    tooltips << item.tooltip;
  }
  QCOMPARE(listedNames(), names);
  for (int i = 0; i < ports()->count(); ++i) {
    QCOMPARE(ports()->itemText(i), texts[i]);
    QCOMPARE(ports()->itemData(i, Qt::ToolTipRole).toString(), tooltips[i]);
  }
  QVERIFY(log->has("init port: " + drive.portPath()));
  // The closed drop-down shows the short name first.
  QVERIFY(testsupport::textWidth(ports(), simName) < ports()->width());

  // The description never reaches the open: the simulator's port opens by its path.
  QVERIFY(choose("ttyFIXTUREUSB0"));
  QCOMPARE(ports()->toolTip(), tooltips[2]);
  QVERIFY(choose(drive.portPath()));
  QCOMPARE(ports()->toolTip(), tooltips[0]);
  drive.click("btn_open");
  QVERIFY(drive.portOpen());
  QVERIFY(log->has(drive.portPath() + "  460800"));
  drive.press("btn_heartbeat");
  QVERIFY(drive.indicator());
  QCOMPARE(QSettings().value("serial/port").toString(), drive.portPath());
  QVERIFY(boxes->texts().isEmpty());
}

void PortChoiceTest::aPortThatAppearsShowsUpWhenTheDropDownOpens() {
  machine->addAdapter(kFixtureAdapters[0]);
  QVERIFY(drive.startWindowWithDefaults());
  QCOMPARE(listedNames(), QStringList{"ttyFIXTUREUSB0"});
  // Only the drop-down reads the list now.
  drive.window->findChild<PortChoice *>()->setPollInterval(std::chrono::hours(1));

  machine->addAdapter(kFixtureAdapters[2]);  // listed before the chosen one
  machine->addAdapter(kFixtureAdapters[1]);
  QTest::mouseClick(ports(), Qt::LeftButton);
  QVERIFY(ports()->view()->isVisible());
  // Retried, since the new listing may arrive after the popup is already visible.
  QTRY_COMPARE(listedNames(), QStringList({"ttyFIXTUREACM0", "ttyFIXTUREUSB0", "ttyFIXTUREUSB1"}));
  QCOMPARE(ports()->view()->model()->rowCount(), 3);
  // ttyFIXTUREACM0 now takes row 0 and moves the chosen port to row 1, so a choice kept by row
  // number would fail here.
  QCOMPARE(chosen(), QString("ttyFIXTUREUSB0"));
  ports()->hidePopup();
}

void PortChoiceTest::theChoiceIsKeptWhileListedAndDroppedWhenItGoes() {
  machine->addFixtureMachine();
  QVERIFY(drive.startWindowWithDefaults());
  QVERIFY(choose("ttyFIXTUREUSB1"));

  // A fixture port's name is nowhere under /dev: the chosen one is named.
  drive.click("btn_open");
  const QString missing = failureShown();
  QVERIFY2(missing.startsWith("串口不存在\n"), qPrintable(missing));
  QVERIFY2(missing.contains("Specified port, ttyFIXTUREUSB1, does not exist"), qPrintable(missing));
  QVERIFY(!drive.portOpen());

  // Read again about once a second: a port not chosen that goes leaves the list.
  machine->removeTty("ttyFIXTUREUSB0");
  QTRY_VERIFY_WITH_TIMEOUT(!listedNames().contains("ttyFIXTUREUSB0"), 5000);
  QCOMPARE(chosen(), QString("ttyFIXTUREUSB1"));
  QCOMPARE(ports()->currentText(), ports()->itemText(ports()->currentIndex()));
}

// The list never moves to another device by itself: the port that went stays
// chosen, said gone, and opening it names it, until the operator chooses.
void PortChoiceTest::aChosenPortThatGoesStaysChosenUntilAnotherIsChosen() {
  machine->addFixtureMachine();
  QVERIFY(drive.startWindowWithDefaults());
  QVERIFY(choose("ttyFIXTUREUSB1"));

  machine->removeTty("ttyFIXTUREUSB1");
  const QString gone = "ttyFIXTUREUSB1 — 已断开";
  QTRY_COMPARE_WITH_TIMEOUT(ports()->currentText(), gone, 5000);
  QCOMPARE(chosen(), QString("ttyFIXTUREUSB1"));
  QCOMPARE(listedNames(), QStringList({"ttyFIXTUREACM0", "ttyFIXTUREUSB0", "ttyFIXTURES0", "ttyFIXTUREUSB1"}));
  QVERIFY(ports()->isVisible() && ports()->width() >= testsupport::textWidth(ports(), "ttyFIXTUREUSB1 — "));
  // Still so after more readings.
  QVERIFY(moreReadingsShown());
  QCOMPARE(chosen(), QString("ttyFIXTUREUSB1"));
  drive.click("btn_open");
  const QString missing = failureShown();
  QVERIFY2(missing.contains("Specified port, ttyFIXTUREUSB1, does not exist"), qPrintable(missing));
  QVERIFY(!drive.portOpen());

  // Back again: listed as before, still chosen.
  machine->addAdapter(kFixtureAdapters[1]);
  QTRY_COMPARE_WITH_TIMEOUT(ports()->currentText(), QString(kFixtureItems[2].text), 5000);
  machine->removeTty("ttyFIXTUREUSB1");
  QTRY_COMPARE_WITH_TIMEOUT(ports()->currentText(), gone, 5000);
  // The operator chooses another: the entry of the port gone goes.
  QVERIFY(choose("ttyFIXTUREUSB0"));
  QCOMPARE(listedNames(), QStringList({"ttyFIXTUREACM0", "ttyFIXTUREUSB0", "ttyFIXTURES0"}));
}

// Open and idle: the poll notices, the port is closed, one message names it,
// and the entry stays chosen.
void PortChoiceTest::anOpenPortThatGoesIsClosedAndToldOnce() {
  machine->addFixtureMachine();
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowWithDefaults());
  const QString simName = drive.portPath().section('/', -1), path = drive.portPath();
  drive.click("btn_open");
  QVERIFY(drive.portOpen());
  drive.press("btn_heartbeat");
  QVERIFY(drive.indicator());

  drive.sim.reset();
  QCOMPARE(failureShown(), "串口 " + simName + " 已断开");
  QVERIFY(!drive.portOpen());
  QVERIFY(!drive.indicator());
  QCOMPARE(ports()->currentText(), simName + " — 已断开");
  QCOMPARE(chosen(), path);
  QVERIFY(moreReadingsShown());
  QVERIFY(boxes->texts().isEmpty());
}

void PortChoiceTest::aHeldPortSaysSo() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowWithDefaults());
  {
    // A second handle on the simulator's port keeps it busy until the end of this block, where its
    // destructor lets go.
    serial::Serial held(drive.sim->portPath(), 460800, serial::PortTimeouts(serial::PortTimeouts::max(), 50, 0, 50, 0));
    drive.click("btn_open");
    const QString text = failureShown();
    QVERIFY2(text.startsWith("串口被其他程序占用\n"), qPrintable(text));
    QVERIFY(!drive.portOpen());
  }
  // The same window opens the same port without choosing it again, so a failed open leaves the
  // choice usable.
  drive.click("btn_open");
  QVERIFY(drive.portOpen());
}

// Each row pairs a failure kind with the full message. "the text" stands for the library's own
// wording, which follows the heading on a new line.
void PortChoiceTest::failuresAreToldByTheirKind_data() {
  QTest::addColumn<serial::OpenFailure>("failure");
  QTest::addColumn<QString>("shown");
  using serial::OpenFailure;
  QTest::newRow("no such port") << OpenFailure::noSuchPort << "串口不存在\nthe text";
  QTest::newRow("permission denied")
      << OpenFailure::permissionDenied
      << "没有权限打开串口：请把用户加入设备所属的组（通常是 dialout），然后重新登录\nthe text";
  QTest::newRow("busy") << OpenFailure::busy << "串口被其他程序占用\nthe text";
  QTest::newRow("denied or busy") << OpenFailure::deniedOrBusy << "拒绝访问，可能被其他程序占用\nthe text";
  // This kind has no heading, so the library's text is shown alone, with no leading line break.
  QTest::newRow("other") << OpenFailure::other << "the text";
}

void PortChoiceTest::failuresAreToldByTheirKind() {
  QFETCH(serial::OpenFailure, failure);
  QFETCH(QString, shown);
  QCOMPARE(PortChoice::openFailureText(failure, "the text"), shown);
}

void PortChoiceTest::theLastPortChosenIsChosenAgainAtStart() {
  machine->addFixtureMachine();
  QVERIFY(drive.startWindowWithDefaults());
  QVERIFY(choose("ttyFIXTUREUSB1"));
  // The first window has to be gone before the next is built, so that the choice can only come
  // back through the settings.
  drive.window.reset();

  drive.openWindow(true);
  QCOMPARE(chosen(), QString("ttyFIXTUREUSB1"));
  QVERIFY(log->has("init port: ttyFIXTUREUSB1"));
  drive.window.reset();

  // Gone since: the first listed port is chosen, and an open that fails
  // remembers nothing.
  machine->removeTty("ttyFIXTUREUSB1");
  drive.openWindow(true);
  // The names are sorted, so ttyFIXTUREACM0 leads the list once the remembered port is missing.
  QCOMPARE(chosen(), QString("ttyFIXTUREACM0"));
  drive.click("btn_open");
  QVERIFY(failureShown().startsWith("串口不存在\n"));
  // The window chose ttyFIXTUREACM0 by itself, and neither that nor the failed open replaces the
  // operator's remembered port.
  QCOMPARE(QSettings().value("serial/port").toString(), QString("ttyFIXTUREUSB1"));
}

// A Q_OBJECT class defined in a .cc needs moc's output included after it, or its meta-object code
// is missing at link time.
CAMERA_QTEST_MAIN(PortChoiceTest)
#include "portchoice_test.moc"
