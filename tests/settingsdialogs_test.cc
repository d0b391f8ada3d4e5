// The serial-number generator and the windows that read on pool workers
// (gyroscope capture settings, installation location) or only send (door),
// against the simulated camera.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

#include "dialogs/doorop.h"
#include "dialogs/serialnumber.h"
#include "dialogs/setcameralocation.h"
#include "dialogs/setcapturedegree.h"
#include "support/cameraanswer.h"
#include "support/qtestmain.h"
#include "support/qtlogcapture.h"
#include "support/qtwidgetclicks.h"
#include "support/simulatedcamera.h"

namespace {

using testsupport::Bytes;

// A window opened as the main window opens it (deletes itself on close);
// deleted at the end of the case if still open, which stops its work and
// waits for it.
template <typename Window>
struct OpenWindow {
  // The window has no parent, so this struct alone is responsible for deleting it while it is
  // open. The camera pointer may be null, as when no port is open.
  explicit OpenWindow(CameraSp *camera) : window(new Window(nullptr, camera)) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
  }
  // Cases declare the simulated camera before the window, so this runs while the camera still
  // exists. Keep that order: the window's workers may be using the camera until the delete
  // returns.
  ~OpenWindow() { delete window.data(); }
  template <typename T>
  T *child(const char *name) const {
    // The template keyword is needed because the type of window depends on the struct's parameter.
    // A wrong name ends the run with that name in the message instead of a null pointer being used
    // later.
    T *found = window->template findChild<T *>(name);
    if (!found) qFatal("no widget %s", name);
    return found;
  }
  QString text(const char *label) const { return child<QLabel>(label)->text(); }
  void click(const char *button) const { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }

  QPointer<Window> window;
};

using CaptureWindow = OpenWindow<SetCaptureDegree>;
using LocationWindow = OpenWindow<SetCameraLocation>;

// A read reply of the camera for property id with the given value bytes.
Bytes itemReply(uint8_t id, const Bytes &value) { return testsupport::joined(Bytes{id, 0x00}, value); }

// Lists the first data byte of each recorded 0x02 request as decimal text, so property 0x0A
// appears as "10". Comparing the list checks number, order and ids of the reads together.
QStringList readIds(const testsupport::SimulatedCamera &cam) {
  QStringList ids;
  for (const sim::Request &r : cam.requestsFor(0x02)) ids << QString::number(r.data.at(0));
  return ids;
}

}  // namespace

class SettingsDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void serialNumberIsTheMiddleOfTheDigest_data();
  void serialNumberIsTheMiddleOfTheDigest();
  void serialNumberAddressIsTheFirstUsableInterface_data();
  void serialNumberAddressIsTheFirstUsableInterface();
  void generatedSerialNumbersAreSixteenHexDigitsAndDiffer();

  void captureWindowReadsEverythingOnOpening();
  void captureSetsSendTheirValuesThenReadBack_data();
  void captureSetsSendTheirValuesThenReadBack();
  void captureShortReadsShowTheFailureAndLeaveTheControls_data();
  void captureShortReadsShowTheFailureAndLeaveTheControls();
  void captureOpeningReadIsTriedAgainWhileAnotherThreadHoldsTheCamera();
  void captureSetOnABusyCameraSendsNothing();

  void locationReadingsShowValuesOrUnsupported();
  void locationReadsTheCamerasOwnAttitudeInTurn();

  void doorPressesSendOneNotificationEach();

  void windowsWithoutACameraStayInert();
};

void SettingsDialogsTest::serialNumberIsTheMiddleOfTheDigest_data() {
  QTest::addColumn<QString>("address");
  QTest::addColumn<qint64>("seconds");
  QTest::addColumn<quint32>("random");
  QTest::addColumn<QString>("serialNumber");

  // MD5("1234561700000000500000000") = 675ec9fb ac5f01f034da478b ce4e3c09
  QTest::newRow("fallback, half scale") << "123456" << qint64(1700000000) << quint32(0x80000000) << "ac5f01f034da478b";
  // The largest random value scales to 999999999.
  QTest::newRow("fallback, full scale") << "123456" << qint64(1700000000) << quint32(0xFFFFFFFF) << "9e7b265e1c9db947";
  // Zero scales to "0": "AA:BB:CC:DD:EE:FF" "1700000000" "0".
  QTest::newRow("hardware address") << "AA:BB:CC:DD:EE:FF" << qint64(1700000000) << quint32(0) << "76cc1236c447196a";
}

// Address, seconds and scaled random number are joined as text with no separators, and the 16 hex
// digits after the first 8 of the MD5 are kept. The scaling in the rows agrees with random * 10^9
// / 2^32 cut to a whole number: 0x80000000 gives 500000000.
void SettingsDialogsTest::serialNumberIsTheMiddleOfTheDigest() {
  QFETCH(QString, address);
  QFETCH(qint64, seconds);
  QFETCH(quint32, random);
  QFETCH(QString, serialNumber);
  QCOMPARE(serialNumberFrom(address, seconds, random), serialNumber);
}

void SettingsDialogsTest::serialNumberAddressIsTheFirstUsableInterface_data() {
  QTest::addColumn<QList<NetworkInterfaceInfo>>("interfaces");
  QTest::addColumn<QString>("address");

  // The fields are the loopback flag, the valid flag and the hardware address. The entries to be
  // skipped are built to test separate rules: invalid has a good address and fails by its flag,
  // tunnel has good flags and fails by its empty address.
  const NetworkInterfaceInfo loopback{true, true, "00:00:00:00:00:00"};
  const NetworkInterfaceInfo eth0{false, true, "3C:52:82:0A:1B:7E"};
  const NetworkInterfaceInfo wlan0{false, true, "F4:8C:50:11:22:33"};
  const NetworkInterfaceInfo invalid{false, false, "02:42:AC:11:00:02"};
  const NetworkInterfaceInfo tunnel{false, true, ""};

  // With no usable entry the result is the fixed text "123456", which the first two digest rows
  // take as their address.
  QTest::newRow("none") << QList<NetworkInterfaceInfo>{} << "123456";
  QTest::newRow("loopback only") << QList<NetworkInterfaceInfo>{loopback} << "123456";
  // Both eth0 and wlan0 would do, so the order of the list decides.
  QTest::newRow("first of two") << QList<NetworkInterfaceInfo>{loopback, eth0, wlan0} << "3C:52:82:0A:1B:7E";
  QTest::newRow("invalid and empty skipped") << QList<NetworkInterfaceInfo>{invalid, tunnel, wlan0}
                                             << "F4:8C:50:11:22:33";
  QTest::newRow("nothing usable") << QList<NetworkInterfaceInfo>{loopback, invalid, tunnel} << "123456";
}

void SettingsDialogsTest::serialNumberAddressIsTheFirstUsableInterface() {
  QFETCH(QList<NetworkInterfaceInfo>, interfaces);
  QFETCH(QString, address);
  QCOMPARE(serialNumberAddress(interfaces), address);
}

void SettingsDialogsTest::generatedSerialNumbersAreSixteenHexDigitsAndDiffer() {
  const QRegularExpression form("^[0-9a-f]{16}$");
  const QString first = generateSerialNumber();
  const QString second = generateSerialNumber();
  QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
  QVERIFY2(form.match(second).hasMatch(), qPrintable(second));
  // Within the same second: the random number tells them apart.
  QVERIFY(first != second);
}

void SettingsDialogsTest::captureWindowReadsEverythingOnOpening() {
  // The log is created before the window's block and outlives it, so the message from the window's
  // destructor is still captured.
  testsupport::QtLogCapture log;
  testsupport::SimulatedCamera cam;
  // The values are set before the window exists, because it starts reading as soon as it opens.
  cam.sim.withState([](sim::CameraState &s) {
    s.captureAngleA = 30;
    s.captureAngleB = 60;
    s.captureDirection = 1;
    s.gyroscopeItem = {0x01, 0x00};
    s.gyroscopeOn = 0;
  });
  {
    CaptureWindow w(&cam.camera);
    QCOMPARE(w.window->windowTitle(), QString("陀螺仪抓图角度窗口"));
    QCOMPARE(w.window->objectName(), QString("CaptureDegree"));
    // label_3 shows the last of the four properties read. Once it has its value, the other labels
    // can be compared without waiting.
    QTRY_COMPARE(w.text("label_3"), QString("当前陀螺仪开启状态:关闭"));
    QCOMPARE(w.text("label_1"), QString("当前陀螺仪抓图角度:30,60"));
    QCOMPARE(w.text("label_2"), QString("当前陀螺仪抓图方向:顺时针"));
    QVERIFY(w.child<QRadioButton>("rb_closewise")->isChecked());
    QVERIFY(!w.child<QRadioButton>("rb_anticlosewise")->isChecked());
    QVERIFY(!w.child<QCheckBox>("cb_open")->isChecked());
    // The line edits are not filled from the camera.
    QVERIFY(w.child<QLineEdit>("et_set1_0")->text().isEmpty());
    // These are 0x0A to 0x0D in decimal. Property 12 has no label, so its value, 1 and 0, can be
    // seen just in the log line below.
    QCOMPARE(readIds(cam), QStringList({"10", "11", "12", "13"}));
    QVERIFY2(log.has("QList(30, 60) QList(1) QList(1, 0) QList(0)"), qPrintable(log.lines().join('|')));
  }
  // The block has ended, so the window is gone by now without having been closed.
  QVERIFY(log.has("captureDegreeUi destroyed"));
}

void SettingsDialogsTest::captureSetsSendTheirValuesThenReadBack_data() {
  QTest::addColumn<QString>("a");
  QTest::addColumn<QString>("b");
  QTest::addColumn<QString>("radio");  // the radio button to click, if any
  QTest::addColumn<bool>("gyroscopeOn");
  QTest::addColumn<QString>("button");
  QTest::addColumn<Bytes>("sent");
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("shown");

  // Each sent value is the property id followed by its value bytes. An angle takes one byte, so
  // 255 is the largest that fits.
  QTest::newRow("angles 255 and 20") << "255" << "20" << "" << false << "btn_set1" << Bytes{0x0A, 255, 20} << "label_1"
                                     << "当前陀螺仪抓图角度:255,20";
  QTest::newRow("angles 0 and 0") << "0" << "0" << "" << false << "btn_set1" << Bytes{0x0A, 0, 0} << "label_1"
                                  << "当前陀螺仪抓图角度:0,0";
  // Direction 0 is anticlockwise; 1 is shown as clockwise when the window opens.
  QTest::newRow("anticlockwise") << "" << "" << "rb_anticlosewise" << false << "btn_set2" << Bytes{0x0B, 0}
                                 << "label_2" << "当前陀螺仪抓图方向:逆时针";
  QTest::newRow("gyroscope on") << "" << "" << "" << true << "btn_set3" << Bytes{0x0D, 1} << "label_3"
                                << "当前陀螺仪开启状态:开启";
  QTest::newRow("gyroscope off") << "" << "" << "" << false << "btn_set3" << Bytes{0x0D, 0} << "label_3"
                                 << "当前陀螺仪开启状态:关闭";
}

void SettingsDialogsTest::captureSetsSendTheirValuesThenReadBack() {
  QFETCH(QString, a);
  QFETCH(QString, b);
  QFETCH(QString, radio);
  QFETCH(bool, gyroscopeOn);
  QFETCH(QString, button);
  QFETCH(Bytes, sent);
  QFETCH(QString, label);
  QFETCH(QString, shown);
  testsupport::SimulatedCamera cam;
  // The camera starts with the opposite of what the row sets, so in the gyroscope rows the label
  // can reach its expected text only through the write and the read after it.
  cam.sim.withState([gyroscopeOn](sim::CameraState &s) { s.gyroscopeOn = gyroscopeOn ? 0 : 1; });
  CaptureWindow w(&cam.camera);
  QTRY_COMPARE(cam.requestsFor(0x02).size(), size_t{4});
  // A request is recorded before its result is displayed, so counting four reads is not enough.
  // Without this wait a late opening result could overwrite the controls set below.
  QTRY_VERIFY(w.text("label_3") != "当前陀螺仪开启状态");
  // From here on the recorded requests are those caused by the press.
  cam.sim.clearRequests();

  w.child<QLineEdit>("et_set1_0")->setText(a);
  w.child<QLineEdit>("et_set1_1")->setText(b);
  if (!radio.isEmpty()) testsupport::clickRadioButton(w.child<QRadioButton>(qPrintable(radio)));
  // The box is set in every row, but the write compared below holds just the property of the
  // button pressed.
  w.child<QCheckBox>("cb_open")->setChecked(gyroscopeOn);
  w.click(qPrintable(button));

  QTRY_COMPARE(cam.requestsFor(0x03).size(), size_t{1});
  std::vector<sim::Request> writes = cam.requestsFor(0x03);
  QCOMPARE(writes[0].data, sent);
  // Half a second later, one read of the same setting.
  QVERIFY(cam.requestsFor(0x02).empty());
  QTRY_COMPARE(w.text(qPrintable(label)), shown);
  // sent[0] is the property id, so the read must be for the setting just written, and there must
  // be exactly one.
  QCOMPARE(readIds(cam), QStringList{QString::number(sent[0])});
}

void SettingsDialogsTest::captureShortReadsShowTheFailureAndLeaveTheControls_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<Bytes>("reply");
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("shown");

  // An angle reading needs two value bytes, and one is not taken as half a result.
  QTest::newRow("angles, one byte") << "btn_get1" << itemReply(0x0A, {30}) << "label_1" << "当前陀螺仪抓图角度:获取失败";
  // Both angle bytes are present here, so it is the 0x01 in the second place that makes this a
  // failure, not the length.
  QTest::newRow("angles, refused") << "btn_get1" << Bytes{0x0A, 0x01, 30, 60} << "label_1"
                                   << "当前陀螺仪抓图角度:获取失败";
  // The reply has its id and zero byte but no value at all.
  QTest::newRow("direction, nothing") << "btn_get2" << itemReply(0x0B, {}) << "label_2"
                                      << "当前陀螺仪抓图方向:获取失败";
  QTest::newRow("gyroscope, nothing") << "btn_get3" << itemReply(0x0D, {}) << "label_3"
                                      << "当前陀螺仪开启状态:获取失败";
}

void SettingsDialogsTest::captureShortReadsShowTheFailureAndLeaveTheControls() {
  QFETCH(QString, button);
  QFETCH(Bytes, reply);
  QFETCH(QString, label);
  QFETCH(QString, shown);
  testsupport::SimulatedCamera cam;
  CaptureWindow w(&cam.camera);
  QTRY_COMPARE(cam.requestsFor(0x02).size(), size_t{4});
  QTRY_VERIFY(w.text("label_3") != "当前陀螺仪开启状态");
  // Controls set otherwise than the camera's values, to see that they stay.
  testsupport::clickRadioButton(w.child<QRadioButton>("rb_anticlosewise"));
  // The simulated camera has direction 1 and the gyroscope on, so a handler that wrote camera
  // values into the controls would change these.
  w.child<QCheckBox>("cb_open")->setChecked(false);
  w.child<QLineEdit>("et_set1_0")->setText("7");
  // The labels are noted after the opening reads have been shown; earlier they could still change
  // by themselves.
  const QStringList labelsBefore = {w.text("label_1"), w.text("label_2"), w.text("label_3")};

  // The short reply is arranged only now, so that the opening reads get the camera's normal
  // answers and the pressed button's read gets this one.
  testsupport::CameraAnswer::data(reply).arrange(cam.sim, 0x02);
  w.click(qPrintable(button));
  QTRY_COMPARE(w.text(qPrintable(label)), shown);
  QVERIFY(w.child<QRadioButton>("rb_anticlosewise")->isChecked());
  QVERIFY(!w.child<QCheckBox>("cb_open")->isChecked());
  QCOMPARE(w.child<QLineEdit>("et_set1_0")->text(), QString("7"));
  const QStringList labels = {"label_1", "label_2", "label_3"};
  // A failure is shown in the label of its own reading; the other two keep the values from the
  // opening read.
  for (int i = 0; i < labels.size(); ++i)
    if (labels[i] != label) QCOMPARE(w.text(qPrintable(labels[i])), labelsBefore[i]);
}

// The opening read, which nobody pressed, never waits for the camera: it is
// refused and tried again until the camera is free.
void SettingsDialogsTest::captureOpeningReadIsTriedAgainWhileAnotherThreadHoldsTheCamera() {
  testsupport::SimulatedCamera cam;
  // The pointer is declared outside the block so that the window outlives the hold and can go on
  // trying once the camera is released.
  std::unique_ptr<CaptureWindow> w;
  {
    testsupport::CameraHeldElsewhere held(cam.camera);
    w = std::make_unique<CaptureWindow>(&cam.camera);
    // The pause gives the window time for repeated attempts while the camera is held; none of them
    // may reach the simulator.
    QTest::qWait(200);
    QVERIFY(cam.sim.requests().empty());
    // The label still has its first text, so a refused attempt is not shown as a failed reading.
    QCOMPARE(w->text("label_1"), QString("当前陀螺仪抓图角度"));
  }
  // No button is pressed after the release, so this text can come only from the window's own
  // further attempt.
  QTRY_COMPARE(w->text("label_3"), QString("当前陀螺仪开启状态:开启"));
  QCOMPARE(w->text("label_1"), QString("当前陀螺仪抓图角度:30,60"));
}

void SettingsDialogsTest::captureSetOnABusyCameraSendsNothing() {
  testsupport::SimulatedCamera cam;
  CaptureWindow w(&cam.camera);
  QTRY_COMPARE(cam.requestsFor(0x02).size(), size_t{4});
  QTRY_VERIFY(w.text("label_3") != "当前陀螺仪开启状态");
  cam.sim.clearRequests();
  // With two valid angles in place, the busy camera is the only reason left for a set to be
  // refused.
  w.child<QLineEdit>("et_set1_0")->setText("30");
  w.child<QLineEdit>("et_set1_1")->setText("60");
  {
    testsupport::CameraHeldElsewhere held(cam.camera);
    for (const char *button : {"btn_set1", "btn_set2", "btn_set3"}) {
      // Clearing the hint first ties the message to this press; otherwise the one from the button
      // before would satisfy the check.
      w.child<QLabel>("label_hint")->clear();
      w.click(button);
      // Told at once, not dropped; the buttons are usable again.
      QTRY_COMPARE(w.text("label_hint"), QString("摄像头忙，请稍后再试"));
      QTRY_VERIFY(w.child<QPushButton>(button)->isEnabled());
    }
  }
  // Nothing written, so nothing read back either.
  QTest::qWait(700);
  QVERIFY(cam.sim.requests().empty());
}

void SettingsDialogsTest::locationReadingsShowValuesOrUnsupported() {
  testsupport::QtLogCapture log;
  testsupport::SimulatedCamera cam;
  // The four replies are used up in this order, one for each label. Values are four bytes, lowest
  // first: 2C 01 00 00 is 0x012C = 300. FB FF FF FF is shown unsigned, as 4294967291 and not as
  // -5.
  for (const Bytes &value : {Bytes{0x2C, 0x01, 0x00, 0x00}, Bytes{0x05, 0xFF, 0xFF, 0x7F}, Bytes{0x01, 0x02, 0x03},
                             Bytes{0xFB, 0xFF, 0xFF, 0xFF}})
    testsupport::CameraAnswer::data(itemReply(0x10, value)).arrange(cam.sim, 0x02);
  {
    LocationWindow w(&cam.camera);
    QCOMPARE(w.window->windowTitle(), QString("摄像头安装位置窗口"));
    // label_4 belongs to the fourth reading, so the labels checked next are already filled.
    QTRY_COMPARE(w.text("label_4"), QString("当前加速度:4294967291"));
    QCOMPARE(w.text("label_1"), QString("当前仰俯角:300"));
    QCOMPARE(w.text("label_2"), QString("当前横滚角:不支持,获取失败"));
    QCOMPARE(w.text("label_3"), QString("当前偏航角:不支持,获取失败"));
    // The marker is logged; the three bytes are not a marker.
    QCOMPARE(log.lines().count("got no location"), 1);
    // The log prints the raw bytes in decimal, 0x2C as 44.
    QVERIFY(log.has("QList(44, 1, 0, 0)"));
    QVERIFY(log.has("QList(1, 2, 3)"));
    // All four readings ask for the same property, 0x10, so the ids alone do not tell them apart.
    QCOMPARE(readIds(cam), QStringList({"16", "16", "16", "16"}));
  }
  QVERIFY(log.has("cameraLocationUi destroyed"));
}

void SettingsDialogsTest::locationReadsTheCamerasOwnAttitudeInTurn() {
  testsupport::QtLogCapture log;
  testsupport::SimulatedCamera cam;
  cam.sim.withState([](sim::CameraState &s) {
    s.attitude = {12, 3, 275, 981};
    // The third reading is flagged as having no value, so its 275 must not appear; label_3 shows
    // the failure text instead.
    s.attitudeNoValue = {false, false, true, false};
  });
  LocationWindow w(&cam.camera);
  QTRY_COMPARE(w.text("label_4"), QString("当前加速度:981"));
  QCOMPARE(w.text("label_1"), QString("当前仰俯角:12"));
  QCOMPARE(w.text("label_2"), QString("当前横滚角:3"));
  QCOMPARE(w.text("label_3"), QString("当前偏航角:不支持,获取失败"));
  QCOMPARE(log.lines().count("got no location"), 1);
}

void SettingsDialogsTest::doorPressesSendOneNotificationEach() {
  testsupport::SimulatedCamera cam;
  OpenWindow<DoorOp> w(&cam.camera);
  QCOMPARE(w.window->windowTitle(), QString("开关门"));
  QCOMPARE(w.text("label"), QString("开关门"));

  // A close without an open before it is sent all the same. Each press once
  // the one before has gone out (the buttons are disabled meanwhile).
  for (const char *button : {"btn_close", "btn_open", "btn_open"}) {
    // A click on a disabled button is ignored, so without this wait a press could be lost and the
    // count of three never reached.
    QTRY_VERIFY(w.child<QPushButton>(button)->isEnabled());
    w.click(button);
  }
  // The camera records a request before its handler stores the event.
  const auto doorEvents = [&] { return cam.sim.withState([](sim::CameraState &s) { return s.doorEvents; }); };
  QTRY_COMPARE(doorEvents().size(), size_t{3});
  const std::vector<sim::DoorEvent> events = doorEvents();
  QCOMPARE(int(events[0].open), 0);
  QCOMPARE(int(events[1].open), 1);
  QCOMPARE(int(events[2].open), 1);
  // The sequence number is one byte and wraps from 255 to 0. The addition is done in int, so the
  // cast back to uint8_t is what makes 255 + 1 compare as 0.
  QCOMPARE(int(events[1].sequence), int(uint8_t(events[0].sequence + 1)));
  QCOMPARE(int(events[2].sequence), int(uint8_t(events[1].sequence + 1)));
  // Equal times are allowed, since two presses can fall within one step of the clock.
  QVERIFY(events[2].time >= events[1].time);
}

// No port was open when they were opened: nothing is read, the buttons do
// nothing and the labels keep their texts.
void SettingsDialogsTest::windowsWithoutACameraStayInert() {
  // These windows get a null camera pointer, and both opening them and pressing their buttons must
  // cope with it.
  CaptureWindow capture(nullptr);
  LocationWindow location(nullptr);
  OpenWindow<DoorOp> door(nullptr);
  for (const char *button : {"btn_set1", "btn_set2", "btn_set3", "btn_get1", "btn_get2", "btn_get3"})
    capture.click(button);
  door.click("btn_open");
  door.click("btn_close");
  // The wait covers the half second after which a set would be read back, so delayed work would
  // have changed a label by now.
  QTest::qWait(700);
  // The untouched labels have neither a colon nor a value, so a failure text would be noticed as
  // well.
  QCOMPARE(capture.text("label_1"), QString("当前陀螺仪抓图角度"));
  QCOMPARE(capture.text("label_2"), QString("当前陀螺仪抓图方向"));
  QCOMPARE(capture.text("label_3"), QString("当前陀螺仪开启状态"));
  QCOMPARE(location.text("label_1"), QString("当前俯仰角"));
  QCOMPARE(location.text("label_2"), QString("当前横滚角"));
  QCOMPARE(location.text("label_3"), QString("当前偏航角"));
  QCOMPARE(location.text("label_4"), QString("当前加速度"));
}

CAMERA_QTEST_MAIN(SettingsDialogsTest)
#include "settingsdialogs_test.moc"
