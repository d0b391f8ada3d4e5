// The main window against the simulated camera: start-up, the protocol
// settings, opening and closing the port, the heartbeat and a lost link.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QtTest>
#include <memory>

#include "app/aboutdialog.h"
#include "dialogs/setcameraprotocol.h"
#include "sim/camerasim.h"
#include "support/logcapture.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"
#include "support/qtestmain.h"
#include "support/qtlogcapture.h"
#include "support/qtwidgetclicks.h"

// Each test works the window as an operator would, through a shared driver that finds widgets and
// actions by object name, and then compares what the window shows with what the simulated camera
// recorded. A test that needs a port starts the simulator before the window, so that the port is
// in the list the window reads at start-up. Message boxes and log lines are collected on the side
// from before the window exists until after the driver is reset. One helper decides whether the
// controls fit an open or a closed port, and the tests call it around each change of the port.
// Tests with a _data slot run once for each row.
Q_DECLARE_METATYPE(sim::Model)

namespace {

using testsupport::Bytes;

// Widgets that must be enabled exactly while the port is open; portControlsOutOfPlace walks this
// list. It fits the Pell settings: with Kolva, btn_heartbeat stays disabled on an open port, so
// the Kolva test checks that button itself.
const char *const kCameraControls[] = {
    "btn_appversion", "btn_heartbeat",      "rb_heartbeat",  "btn_takepic",   "btn_apppath",     "btn_appupdate",
    "btn_firewarepath", "btn_firewareupdate", "btn_modelinfo", "btn_modelpath", "btn_modelupdate", "et_modelname"};

// Actions of the menu that are triggered while the port is closed, when they must send no request,
// open no window and show no message.
const char *const kLaterWindowActions[] = {"actionReboot", "actionResetFactory"};

}  // namespace

// The slots share the driver, the box answerer and the log capture, which are renewed around each
// run, so no test may count on state left by another one.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void startsWithTheSimulatedPortAndOpensTheProtocolWindow();
  void startsWithoutPortsAndAHeartbeatThatRaisesLeavesTheToolUsable();
  void protocolSettingsAreApplied_data();
  void protocolSettingsAreApplied();
  void closingTheProtocolWindowWithoutConfirmReappliesTheSettings();
  void heartbeatChecksTheIndicatorAndASilentCameraUnchecksIt();
  void indicatorShowsItsStateByColour_data();
  void indicatorShowsItsStateByColour();
  void kolvaHeartbeatSendsNothingAndSaysSo();
  void aSilentCameraReadShowsItsAddress_data();
  void aSilentCameraReadShowsItsAddress();
  void mouseClicksOnTheIndicatorAreIgnored();
  void slaveAddressReachesTheNextFrame();
  void openingAMissingPortIsReportedAndLeavesThePortClosed();
  void closingThePortClearsTheReadingsAndTheIndicator();
  void aLostLinkClosesThePortAndItOpensAgainOnceTheCameraIsBack();
  void busyStateDisablesTheCameraControls();
  void menuActionsOpenTheirWindowsOrNothingYet();

 private:
  // The controls whose state does not fit an open (or closed) port; empty when all fit.
  QString portControlsOutOfPlace(bool open) const;
  // The port opens again as an open port should be, and the camera answers;
  // the one message shown is still the one of the port going away.
  void opensAgainAndAnswers();
  // Proposes by the button, types the address, confirms; true once the window is gone.
  bool setAddressAndConfirm(SetCameraProtocol *protocol, const char *button, const QString &address) const;

  // Members are destroyed in reverse order, which would take the answerer and the log capture away
  // before the driver. cleanup therefore resets all three explicitly, the driver first.
  testsupport::MainWindowDriver drive;
  std::unique_ptr<testsupport::MessageBoxAnswerer> boxes;
  std::unique_ptr<testsupport::QtLogCapture> log;
};

// Qt Test calls this before each test function and each data row. Both objects must exist before
// the window does, because the tests also check start-up log lines such as "init port: " and that
// start-up shows no message.
void MainWindowTest::init() {
  boxes = std::make_unique<testsupport::MessageBoxAnswerer>();
  log = std::make_unique<testsupport::QtLogCapture>();
}

// Runs after a failed test too. The driver goes first, while the other two are still in place, so
// whatever its teardown shows or logs still meets them.
void MainWindowTest::cleanup() {
  drive.reset();
  log.reset();
  boxes.reset();
}

// Returns names rather than a bool so that a failing QVERIFY2 can print them: if sel_ports were
// still enabled on an open port, the result would be "sel_ports". The two port selectors follow
// the opposite rule from the camera controls, hence == in the first loop and != in the second.
QString MainWindowTest::portControlsOutOfPlace(bool open) const {
  QStringList wrong;
  for (const char *name : {"sel_ports", "sel_baund"})
    if (drive.widget<QWidget>(name)->isEnabled() == open) wrong << name;
  for (const char *name : kCameraControls)
    if (drive.widget<QWidget>(name)->isEnabled() != open) wrong << name;
  // Checked for a closed port alone: while the port is open the indicator may rightly be in either
  // state, depending on the last heartbeat.
  if (!open && drive.indicator()) wrong << "rb_heartbeat checked";
  // The caption names what the next click will do, so an open port shows the text for closing.
  if (drive.widget<QPushButton>("btn_open")->text() != (open ? "关闭串口" : "打开串口")) wrong << "btn_open caption";
  return wrong.join(", ");
}

// A QVERIFY that fails in here returns from this helper, not from the test that called it. Both
// callers have it as their last statement, so nothing runs on after a failure; keep it last in new
// callers.
void MainWindowTest::opensAgainAndAnswers() {
  drive.click("btn_open");
  QVERIFY2(portControlsOutOfPlace(true).isEmpty(), qPrintable(portControlsOutOfPlace(true)));
  drive.press("btn_heartbeat");
  QVERIFY(drive.indicator());
  // Exactly one message: the caller has already provoked one, and opening the port again and the
  // heartbeat must not add a second.
  QCOMPARE(boxes->texts().size(), 1);
}

// The order matters: the radio button proposes an address, so it has to be clicked before the
// typing, or the proposal would replace what was typed. The address is typed in hexadecimal, so
// "1F" ends up as 31.
bool MainWindowTest::setAddressAndConfirm(SetCameraProtocol *protocol, const char *button,
                                          const QString &address) const {
  testsupport::clickRadioButton(protocol->findChild<QRadioButton *>(button));
  // As the operator does: in the active window, into the field that holds
  // the focus (so that leaving it for the button ends the editing).
  QApplication::setActiveWindow(protocol);
  if (!QTest::qWaitForWindowActive(protocol)) return false;
  auto *spin = protocol->findChild<QSpinBox *>("hex_sb");
  spin->setFocus();
  // With the proposed text selected, the first key replaces it. Otherwise the typed digits would
  // be inserted next to the proposed ones.
  spin->findChild<QLineEdit *>()->selectAll();
  QTest::keyClicks(spin, address);
  QTest::mouseClick(protocol->findChild<QPushButton *>("btn_confirm"), Qt::LeftButton);
  // The window deletes itself on closing, and that happens in the event loop, so the lookup has to
  // be repeated while events run. It finds a protocol window of any origin: with a second one
  // open, this would time out and return false.
  return QTest::qWaitFor([this] { return !drive.window->findChild<SetCameraProtocol *>(); });
}

void MainWindowTest::startsWithTheSimulatedPortAndOpensTheProtocolWindow() {
  drive.startSim(sim::Model::pell);
  drive.openWindow();
  // Not at once: 100 ms after start-up.
  QVERIFY(!drive.window->findChild<SetCameraProtocol *>());

  QCOMPARE(drive.window->windowTitle(), QString("摄像头测试-Vontrel v(0.2.1)"));
  auto *bauds = drive.widget<QComboBox>("sel_baund");
  QStringList baudTexts;
  for (int i = 0; i < bauds->count(); ++i) baudTexts << bauds->itemText(i);
  QCOMPARE(baudTexts, QStringList({"460800", "230400", "115200", "9600"}));
  // The first entry, 460800, is also the rate that the Pell settings select. Other tests pick
  // index 3, 9600, to start from a rate that differs from it.
  QCOMPARE(bauds->currentIndex(), 0);
  auto *ports = drive.widget<QComboBox>("sel_ports");
  QCOMPARE(ports->count(), 1);
  // The device path is kept as the item's data, apart from the text the operator sees.
  QCOMPARE(ports->itemData(0).toString(), drive.portPath());
  QCOMPARE(ports->currentIndex(), 0);
  QVERIFY(log->has("init port: " + drive.portPath()));
  QVERIFY(log->has("Application version: 0.2.1"));

  QCOMPARE(drive.widget<QLabel>("label_slaveinfo")->text(), QString("当前从机地址:1 · Pell"));
  QVERIFY2(portControlsOutOfPlace(false).isEmpty(), qPrintable(portControlsOutOfPlace(false)));
  QVERIFY(drive.widget<QPushButton>("btn_test")->isVisible());
  QVERIFY(!drive.widget<QWidget>("frame_path")->isVisible());
  // Before any settings are applied both picture lists are visible. Applying the settings hides at
  // least one of them, as the rows of protocolSettingsAreApplied show.
  QVERIFY(drive.action("actionPicInfo")->isVisible());
  QVERIFY(drive.action("actionPicInfoV1")->isVisible());

  SetCameraProtocol *protocol = drive.protocolWindow();
  QVERIFY(protocol);
  QVERIFY(protocol->isWindow());
  // The other tests rely on this attribute: they take the disappearance of the child object as the
  // sign that the window was closed.
  QVERIFY(protocol->testAttribute(Qt::WA_DeleteOnClose));
  QCOMPARE(protocol->windowTitle(), QString("摄像头设置"));
  QCOMPARE(protocol->findChild<QSpinBox *>("hex_sb")->text(), QString("1"));
  QVERIFY(protocol->findChild<QRadioButton *>("rb_pell")->isChecked());
  QVERIFY(boxes->texts().isEmpty());
}

// No simulator is started, so the port list is empty and there is no device behind the port that
// the test opens.
void MainWindowTest::startsWithoutPortsAndAHeartbeatThatRaisesLeavesTheToolUsable() {
  drive.openWindow();
  QCOMPARE(drive.widget<QComboBox>("sel_ports")->count(), 0);
  QVERIFY(log->has("init port: "));
  QVERIFY(drive.protocolWindow());
  drive.closeProtocolWindows();

  // An empty port name opens no device; its exchanges raise.
  drive.click("btn_open");
  QVERIFY2(portControlsOutOfPlace(true).isEmpty(), qPrintable(portControlsOutOfPlace(true)));
  drive.press("btn_heartbeat");
  // The exchange that raises ends like an unanswered one: unchecked indicator, no message, port
  // still open and controls usable. A lost link is treated differently: it closes the port and is
  // reported.
  QVERIFY(!drive.indicator());
  QVERIFY2(boxes->texts().isEmpty(), qPrintable(boxes->texts().join('|')));
  QVERIFY2(portControlsOutOfPlace(true).isEmpty(), qPrintable(portControlsOutOfPlace(true)));

  drive.click("btn_open");
  QVERIFY2(portControlsOutOfPlace(false).isEmpty(), qPrintable(portControlsOutOfPlace(false)));
}

void MainWindowTest::protocolSettingsAreApplied_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("address");
  QTest::addColumn<QString>("baud");
  QTest::addColumn<QString>("slaveInfo");
  QTest::addColumn<bool>("picInfoShown");
  QTest::addColumn<bool>("picInfoV1Shown");

  // The address column is what is typed, in hexadecimal, while the label shows it in decimal: 1F
  // gives 1 * 16 + 15 = 31, and EE in the next row gives 14 * 16 + 14 = 238.
  QTest::newRow("Pell") << "rb_pell" << "1F" << "460800" << "当前从机地址:31 · Pell" << true << false;
  QTest::newRow("Orlo") << "rb_orlo" << "EE" << "460800" << "当前从机地址:238 · Orlo" << true << false;
  QTest::newRow("动销-静态") << "rb_dx" << "1" << "460800" << "当前从机地址:1 · 动销-静态" << false << true;
  // The one row with its own baud rate, and the one where both picture lists are hidden. Pell and
  // Orlo keep actionPicInfo, the two 动销 models keep actionPicInfoV1.
  QTest::newRow("Kolva静态") << "rb_kolva" << "3" << "230400" << "当前从机地址:3 · Kolva静态" << false << false;
  QTest::newRow("动销-动态") << "rb_dx_dt" << "2" << "460800" << "当前从机地址:2 · 动销-动态" << false << true;
}

void MainWindowTest::protocolSettingsAreApplied() {
  QFETCH(QString, button);
  QFETCH(QString, address);
  QFETCH(QString, baud);
  QFETCH(QString, slaveInfo);
  QFETCH(bool, picInfoShown);
  QFETCH(bool, picInfoV1Shown);

  // The simulator is a Pell in each row, whatever model is chosen: the test presses no button that
  // reads from the camera, it checks the window's own state and the rate the port is opened with.
  drive.startSim(sim::Model::pell);
  drive.openWindow();
  SetCameraProtocol *protocol = drive.protocolWindow();
  QVERIFY(protocol);
  // Another baud, so that the selection by camera model shows.
  drive.widget<QComboBox>("sel_baund")->setCurrentIndex(3);

  QVERIFY(setAddressAndConfirm(protocol, qPrintable(button), address));
  QCOMPARE(drive.widget<QComboBox>("sel_baund")->currentText(), baud);
  QCOMPARE(drive.widget<QLabel>("label_slaveinfo")->text(), slaveInfo);
  QCOMPARE(drive.action("actionPicInfo")->isVisible(), picInfoShown);
  QCOMPARE(drive.action("actionPicInfoV1")->isVisible(), picInfoV1Shown);

  // The selection also set the baud rate the port opens with.
  drive.click("btn_open");
  QVERIFY2(log->has(drive.portPath() + "  " + baud), qPrintable(log->lines().join('|')));
}

void MainWindowTest::closingTheProtocolWindowWithoutConfirmReappliesTheSettings() {
  drive.startSim(sim::Model::pell);
  drive.openWindow();
  SetCameraProtocol *protocol = drive.protocolWindow();
  QVERIFY(protocol);
  // The rate and the label are put wrong on purpose. The stored settings have not changed, so
  // without this a window that applied nothing on closing would look the same as one that applied
  // them again.
  drive.widget<QComboBox>("sel_baund")->setCurrentIndex(3);
  drive.widget<QLabel>("label_slaveinfo")->clear();

  // Had this choice been stored, the rate would come out as 230400 and the label would name Kolva.
  testsupport::clickRadioButton(protocol->findChild<QRadioButton *>("rb_kolva"));
  protocol->close();
  QTRY_VERIFY(!drive.window->findChild<SetCameraProtocol *>());
  // Still Pell at address 1: nothing was stored, yet it was applied again.
  QCOMPARE(drive.widget<QComboBox>("sel_baund")->currentText(), QString("460800"));
  QCOMPARE(drive.widget<QLabel>("label_slaveinfo")->text(), QString("当前从机地址:1 · Pell"));
  QVERIFY(drive.action("actionPicInfo")->isVisible());
  // This action is visible at start-up, so finding it hidden is further proof that the settings
  // were applied.
  QVERIFY(!drive.action("actionPicInfoV1")->isVisible());
}

void MainWindowTest::heartbeatChecksTheIndicatorAndASilentCameraUnchecksIt() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowWithDefaults());

  drive.click("btn_open");
  QVERIFY2(portControlsOutOfPlace(true).isEmpty(), qPrintable(portControlsOutOfPlace(true)));
  QVERIFY(log->has(drive.portPath() + "  460800"));

  drive.press("btn_heartbeat");
  QVERIFY(drive.indicator());
  QVERIFY(log->has("true"));
  // One press makes one request, and opening the port made none.
  QCOMPARE(drive.sim->requests().size(), size_t{1});
  QCOMPARE(drive.sim->requests().back().raw, (Bytes{0xAA, 0x5A, 0x01, 0x01, 0x01, 0, 0, 0, 0x00, 0x5E, 0xFA}));

  // The fault covers a single request: the next press is met with silence, and the one after it is
  // answered although nothing here clears the fault.
  drive.sim->injectFault(sim::Fault::silence);
  drive.press("btn_heartbeat");
  QVERIFY(!drive.indicator());
  QVERIFY(log->has("false"));
  // The unanswered request is recorded as well, and the count of two shows that the window did not
  // send it again.
  QCOMPARE(drive.sim->requests().size(), size_t{2});

  drive.press("btn_heartbeat");
  QVERIFY(drive.indicator());
  QVERIFY(boxes->texts().isEmpty());
}

void MainWindowTest::indicatorShowsItsStateByColour_data() {
  QTest::addColumn<int>("heartbeats");  // pressed after the port opened
  QTest::addColumn<bool>("silent");
  QTest::addColumn<bool>("checked");
  QTest::addColumn<int>("state");

  // The state travels as an int and is cast back in the test. The first and the last row both
  // leave the indicator unchecked, so the style is what tells "not tested yet" from "no answer".
  QTest::newRow("not tested yet") << 0 << false << false << int(MainWindow::Heartbeat::untested);
  QTest::newRow("answered") << 1 << false << true << int(MainWindow::Heartbeat::answered);
  QTest::newRow("no answer") << 1 << true << false << int(MainWindow::Heartbeat::silent);
}

void MainWindowTest::indicatorShowsItsStateByColour() {
  QFETCH(int, heartbeats);
  QFETCH(bool, silent);
  QFETCH(bool, checked);
  QFETCH(int, state);

  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowWithDefaults());
  auto *radio = drive.widget<QRadioButton>("rb_heartbeat");
  const QString untested = MainWindow::heartbeatStyle(MainWindow::Heartbeat::untested);
  QCOMPARE(radio->styleSheet(), untested);
  drive.click("btn_open");
  // Has to come before the presses, since it acts on the next request. With zero heartbeats the
  // loop below does nothing and the indicator must keep its start-up style.
  if (silent) drive.sim->injectFault(sim::Fault::silence);
  for (int i = 0; i < heartbeats; ++i) drive.press("btn_heartbeat");

  QCOMPARE(drive.indicator(), checked);
  QCOMPARE(radio->styleSheet(), MainWindow::heartbeatStyle(static_cast<MainWindow::Heartbeat>(state)));
  // The three states look different from each other.
  QVERIFY(MainWindow::heartbeatStyle(MainWindow::Heartbeat::answered) !=
          MainWindow::heartbeatStyle(MainWindow::Heartbeat::silent));
  QVERIFY(MainWindow::heartbeatStyle(MainWindow::Heartbeat::answered) != untested);
  QVERIFY(MainWindow::heartbeatStyle(MainWindow::Heartbeat::silent) != untested);

  // The same button closes the port, and the indicator goes back to untested, whichever state the
  // row had reached.
  drive.click("btn_open");
  QVERIFY(!drive.indicator());
  QCOMPARE(radio->styleSheet(), untested);
}

// portControlsOutOfPlace(true) is not used here, as it would report the disabled heartbeat button.
// The tooltip has to tell the operator why the button is disabled.
void MainWindowTest::kolvaHeartbeatSendsNothingAndSaysSo() {
  drive.startSim(sim::Model::kolva);
  QVERIFY(drive.startWindowAndOpen());
  QVERIFY(!drive.enabled("btn_heartbeat"));
  QCOMPARE(drive.widget<QPushButton>("btn_heartbeat")->toolTip(),
           QString("Kolva静态 摄像头不支持此操作（它只支持获取版本号、拍照和升级）"));
  drive.click("btn_heartbeat");
  // A request would reach the simulator with some delay, so the empty list below means something
  // only after a pause.
  QTest::qWait(100);
  QVERIFY(drive.sim->requests().empty());
  QCOMPARE(drive.widget<QRadioButton>("rb_heartbeat")->styleSheet(),
           MainWindow::heartbeatStyle(MainWindow::Heartbeat::untested));
  QVERIFY(boxes->texts().isEmpty());
}

void MainWindowTest::aSilentCameraReadShowsItsAddress_data() {
  QTest::addColumn<sim::Model>("model");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("label");
  // The Kolva camera answers at any address: it is silenced for its one request instead.
  QTest::addColumn<bool>("elsewhere");

  // The last column chooses how the camera is kept silent: true moves it to another address, false
  // injects a fault for one request.
  QTest::newRow("versions") << sim::Model::pell << "btn_appversion" << "tv_appversion" << true;
  QTest::newRow("Kolva version") << sim::Model::kolva << "btn_appversion" << "tv_appversion" << false;
  QTest::newRow("model information") << sim::Model::pell << "btn_modelinfo" << "label_modelinfo" << true;
}

void MainWindowTest::aSilentCameraReadShowsItsAddress() {
  QFETCH(sim::Model, model);
  QFETCH(QString, button);
  QFETCH(QString, label);
  QFETCH(bool, elsewhere);

  // Elsewhere the camera listens at 0x2A; the window asks at the model's own address.
  drive.startSim(model, [elsewhere](sim::CameraSim::Options &options) {
    if (elsewhere) options.address = 0x2A;
  });
  QVERIFY(drive.startWindowAndOpen());
  if (!elsewhere) drive.sim->injectFault(sim::Fault::silence);
  // Takes the address from the label, so a row need not state it: "当前从机地址:1 · Pell" gives "1 ·
  // Pell" after the colon, and "1" up to the first space. The expected text is then "摄像头(地址
  // 1)未应答或拒绝".
  const QString address = drive.widget<QLabel>("label_slaveinfo")->text().section(':', 1).section(' ', 0, 0);
  drive.press(qPrintable(button));
  // Without this the test could pass on a window that showed the text but had sent nothing.
  QVERIFY(!drive.sim->requests().empty());
  QCOMPARE(drive.widget<QLabel>(qPrintable(label))->text(), "摄像头(地址 " + address + ")未应答或拒绝");
}

void MainWindowTest::mouseClicksOnTheIndicatorAreIgnored() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowWithDefaults());
  drive.click("btn_open");
  auto *radio = drive.widget<QRadioButton>("rb_heartbeat");
  QVERIFY(radio->isEnabled());

  // A plain radio button would become checked by this click. The "pressed" line in the log proves
  // that the click did arrive and was not simply missed.
  testsupport::clickRadioButton(radio);
  QVERIFY(!drive.indicator());
  QVERIFY(log->has("pressed"));

  drive.press("btn_heartbeat");
  QVERIFY(drive.indicator());
  testsupport::clickRadioButton(radio);
  // Aims close to the left edge at half height, where a radio button has its mark, as opposed to
  // its text.
  QTest::mouseDClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
  QVERIFY(drive.indicator());
}

void MainWindowTest::slaveAddressReachesTheNextFrame() {
  drive.startSim(sim::Model::pell, [](sim::CameraSim::Options &options) { options.address = 0x1F; });
  QVERIFY(drive.startWindowWithDefaults());
  drive.click("btn_open");

  // At address 1 the camera at 0x1F does not answer.
  drive.press("btn_heartbeat");
  QVERIFY(!drive.indicator());
  // The simulator records a frame meant for another address even though it does not answer it, so
  // the test can tell a wrong address from a frame that was not sent.
  QCOMPARE(drive.sim->requests().back().address, uint8_t{0x01});

  // Set while the port is open: the open camera takes it at once.
  drive.action("actionaddress")->trigger();
  SetCameraProtocol *protocol = drive.protocolWindow();
  QVERIFY(protocol);
  QVERIFY(setAddressAndConfirm(protocol, "rb_pell", "1F"));
  QCOMPARE(drive.widget<QLabel>("label_slaveinfo")->text(), QString("当前从机地址:31 · Pell"));

  drive.press("btn_heartbeat");
  QVERIFY(drive.indicator());
  // The third byte of the raw frame carries the address. The camera listens at 0x1F, so the answer
  // and this byte confirm the same change from both ends.
  QCOMPARE(drive.sim->requests().back().raw[2], uint8_t{0x1F});
}

void MainWindowTest::openingAMissingPortIsReportedAndLeavesThePortClosed() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowWithDefaults());
  const QString listed = drive.portPath();
  // The window was started while this port existed, so its list was filled with a path that now
  // leads nowhere.
  drive.sim.reset();  // the listed port is gone

  drive.click("btn_open");
  QCOMPARE(boxes->texts().size(), 1);
  // The message has the tool's own text on its first line, followed by the reason and the path of
  // the port, which the next checks look for.
  QVERIFY2(boxes->texts().front().startsWith("串口不存在\n"), qPrintable(boxes->texts().front()));
  QVERIFY2(boxes->texts().front().contains("does not exist"), qPrintable(boxes->texts().front()));
  QVERIFY(boxes->texts().front().contains(listed));
  QVERIFY2(portControlsOutOfPlace(false).isEmpty(), qPrintable(portControlsOutOfPlace(false)));

  // Asked again once the camera is there, it opens.
  drive.startSim(sim::Model::pell);
  // The new simulator must come up under the same path, or the entry still selected in the window
  // would not lead to it.
  QCOMPARE(drive.portPath(), listed);
  opensAgainAndAnswers();
}

void MainWindowTest::closingThePortClearsTheReadingsAndTheIndicator() {
  // Created before the port is opened and kept to the end of the test, so that it catches the line
  // written when the camera object is destroyed.
  testsupport::LogCapture cameraLog;
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowWithDefaults());
  drive.click("btn_open");
  drive.press("btn_heartbeat");
  QVERIFY(drive.indicator());
  // The readings and the picture are set by hand, which keeps this test about clearing them and
  // independent of the exchanges that normally fill them.
  drive.widget<QLabel>("tv_appversion")->setText("SDK版本:1");
  drive.widget<QLabel>("label_modelinfo")->setText("模型信息:m");
  QPixmap picture(8, 8);
  picture.fill(Qt::blue);
  drive.widget<QLabel>("label")->setPixmap(picture);

  // Nothing of this camera stays on screen for the next one.
  drive.click("btn_open");
  QVERIFY2(portControlsOutOfPlace(false).isEmpty(), qPrintable(portControlsOutOfPlace(false)));
  QVERIFY(drive.widget<QLabel>("tv_appversion")->text().isEmpty());
  QVERIFY(drive.widget<QLabel>("label_modelinfo")->text().isEmpty());
  QCOMPARE(drive.widget<QLabel>("label")->text(), QString("图片显示区"));
  QVERIFY(drive.widget<QLabel>("label")->pixmap().isNull());
  // The camera is gone, and with it the device: the port opens again at once.
  QVERIFY(cameraLog.has("in ~CameraSp"));
  drive.click("btn_open");
  drive.press("btn_heartbeat");
  QVERIFY(drive.indicator());
}

void MainWindowTest::aLostLinkClosesThePortAndItOpensAgainOnceTheCameraIsBack() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowWithDefaults());
  drive.click("btn_open");
  drive.press("btn_heartbeat");
  QVERIFY(drive.indicator());

  // The exchange, not the port list's reading, is to meet the lost link.
  drive.window->findChild<PortChoice *>()->setPollInterval(std::chrono::hours(1));
  // The port is open and has just answered, so the next exchange meets a link that broke in use,
  // unlike a port that was already missing when it was opened.
  drive.sim->hangUp();
  drive.press("btn_heartbeat");
  QCOMPARE(boxes->texts(), QStringList{"串口连接已断开"});
  QVERIFY2(portControlsOutOfPlace(false).isEmpty(), qPrintable(portControlsOutOfPlace(false)));

  drive.sim->reopen();
  opensAgainAndAnswers();
}

void MainWindowTest::busyStateDisablesTheCameraControls() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowWithDefaults());
  drive.click("btn_open");

  const char *const busyWidgets[] = {"btn_open",         "btn_appversion",     "btn_heartbeat", "btn_takepic",
                                     "btn_appupdate",    "btn_apppath",        "btn_firewarepath",
                                     "btn_firewareupdate", "rb_heartbeat",     "btn_test",      "btn_modelinfo",
                                     "btn_modelpath",    "btn_modelupdate",    "et_modelname",  "menu_2"};
  const char *const busyActions[] = {"actionaddress",       "actionReboot",  "actionResetFactory",
                                     "actionOpenCloseDoor", "actionPicInfo", "actionPicInfoV1"};
  // Disabled first, then enabled, so the second pass also proves that the controls come back. No
  // operation is running: the window's method is called directly.
  for (bool enabled : {false, true}) {
    drive.window->setControlsEnabled(enabled);
    for (const char *name : busyWidgets) QVERIFY2(drive.widget<QWidget>(name)->isEnabled() == enabled, name);
    // A hidden action (a picture list of another camera model) is disabled too.
    for (const char *name : busyActions)
      QVERIFY2(drive.action(name)->isEnabled() == (enabled && drive.action(name)->isVisible()), name);
    QCOMPARE(drive.widget<QMenu>("menu_2")->menuAction()->isEnabled(), enabled);
    // Untouched: the port selection (disabled while open) and the help menu.
    QVERIFY(!drive.widget<QWidget>("sel_ports")->isEnabled());
    // Still disabled in the second pass as well: enabling the controls after an operation must not
    // unlock the port selection while the port is open.
    QVERIFY(!drive.widget<QWidget>("sel_baund")->isEnabled());
    QVERIFY(drive.widget<QMenu>("menu_3")->menuAction()->isEnabled());
    QVERIFY(drive.action("actionAbout")->isEnabled());
  }
}

void MainWindowTest::menuActionsOpenTheirWindowsOrNothingYet() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowWithDefaults());
  // Counted before the triggers, so that the comparison below does not depend on which other
  // top-level widgets exist. The short wait gives a window that opens late the time to appear.
  const int windowsBefore = QApplication::topLevelWidgets().size();

  // With the port closed none of these may reach the camera.
  for (const char *name : kLaterWindowActions) drive.action(name)->trigger();
  QTest::qWait(50);
  QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
  QVERIFY(drive.sim->requests().empty());
  QVERIFY(boxes->texts().isEmpty());

  // Each trigger opens a window of its own.
  drive.action("actionaddress")->trigger();
  drive.action("actionaddress")->trigger();
  QCOMPARE(drive.window->findChildren<SetCameraProtocol *>().size(), qsizetype{2});

  drive.action("actionAbout")->trigger();
  QVERIFY(log->has("about"));
  AboutDialog *about = nullptr;
  // The about window has no parent, so a search among the main window's children would not find
  // it; it has to be looked for among all top-level widgets.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *found = qobject_cast<AboutDialog *>(w)) about = found;
  QVERIFY(about);
  // A QPointer becomes null when its object is destroyed, while the raw pointer would dangle. This
  // lets the last check confirm that closing the window also deletes it.
  QPointer<AboutDialog> aboutWindow = about;
  QVERIFY(about->isVisible());
  QVERIFY(!about->parent());
  QVERIFY(!about->isModal());
  QVERIFY(about->findChild<QLabel *>("label_notice")->text().endsWith("\nVersion:0.2.1"));
  about->close();
  QTRY_VERIFY(aboutWindow.isNull());
}

CAMERA_QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
