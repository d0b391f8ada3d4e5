// The set-with-countdown pattern in its three windows (heater duty, serial
// number, compression rate), one table of cases over all three, against the
// simulated camera. The countdown runs on a short interval.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "dialogs/setpicrate.h"
#include "dialogs/setpwmheat.h"
#include "dialogs/setsn.h"
#include "support/cameraanswer.h"
#include "support/logcapture.h"
#include "support/qtestmain.h"
#include "support/qtlogcapture.h"
#include "support/simulatedcamera.h"

namespace {

using testsupport::Bytes;

// Runs three windows through one set of checks: a row of kWindows holds what differs between them
// (how to open, widget names, texts, expected bytes), and the test functions fetch a row index and
// look the rest up there. OpenWindow owns the opened window, presses its buttons and records what
// each countdown tick left, while the simulated camera records the requests that arrived. A set is
// followed from the click through the write, the countdown and the read-back. The rows fill this
// struct by position, so its member order and theirs must change together.
struct CountdownWindow {
  const char *name;
  std::function<QWidget *(CameraSp *)> open;
  QString title;
  const char *destroyedLine;
  uint8_t id;  // the item written and read back
  const char *setButton;
  const char *getButton;
  QStringList inputs;  // disabled from the set until the countdown ends
  const char *valueLabel;
  QString initialValueText;
  // Puts a value into the entry (a different one each round) and returns the entry text.
  std::function<QString(QWidget *, int round)> enter;
  // The data of the write request for an entry.
  std::function<Bytes(const QString &entry)> sentData;
  // What the read-back shows after the write of an entry.
  std::function<QString(const QString &entry)> readBack;
  // After a successful write the status line shows this text followed directly by the entry.
  QString writtenPrefix;
  // Start of the line in the camera log; "1" follows it for an accepted write, "0" for a refused
  // one.
  std::string resultLine;
  QString failedText;
  QString countdownText;  // %1 the counter
  // Number of ticks that show a counter; one more tick ends the countdown, so 2 gives three ticks.
  int countdownFrom;
  QString emptyRefusal;  // empty: the entry is never empty
  QString readFailedText;
};

Bytes itemWrite(uint8_t id, uint8_t value) { return Bytes{id, value}; }

// The order matters: the data functions with their own rows name the windows by index, 0 for
// heater duty, 1 for serial number, 2 for compression rate.
const CountdownWindow kWindows[] = {
    {"heater duty",
     [](CameraSp *camera) { return new SetPwmHeat(nullptr, camera); },
     "加热丝占空比设置窗口",
     "pwmHeatUi destroyed",
     0x0F,
     "btn_setheat",
     "btn_getheat",
     {"cb_setheat", "btn_setheat", "btn_getheat"},
     "label_setheat",
     "当前加热丝占空比",
     [](QWidget *w, int round) {
       // Index 3 is "60" and index 2 is "50". Both differ from index 0, which is selected on
       // opening, and from each other, so the second round's read-back cannot pass on the text
       // left by the first.
       auto *box = w->findChild<QComboBox *>("cb_setheat");
       box->setCurrentIndex(round == 0 ? 3 : 2);
       return box->currentText();
     },
     [](const QString &entry) { return itemWrite(0x0F, uint8_t(entry.toInt())); },
     [](const QString &entry) { return "当前占空比:  " + entry; },
     "开始设置加热丝占空比:",
     "qt set heat result:",
     "设置占空比失败，请重试",
     "设置中，倒计时:%1秒,请勿断电!",
     2,
     {},
     "获取占空比失败"},
    {"serial number",
     [](CameraSp *camera) { return new SetSN(nullptr, camera); },
     "SN设置窗口",
     "snUi destroyed",
     0x03,
     "btn_setsn",
     "btn_getsn",
     {"btn_setsn", "btn_getsn", "et_setsn"},
     "label_setsn",
     "当前序列号",
     [](QWidget *w, int) {
       // The entry comes from the window's own generate button, so the round is not used. In this
       // window et_setsn is a label; in the compression rate window the same name belongs to a
       // line edit.
       QTest::mouseClick(w->findChild<QPushButton *>("btn_gensn"), Qt::LeftButton);
       return w->findChild<QLabel *>("et_setsn")->text();
     },
     [](const QString &entry) {
       // The item, the characters of the text, then a closing zero byte: "ab12" is expected as 03
       // 61 62 31 32 00.
       return testsupport::joined(testsupport::joined(Bytes{0x03}, testsupport::bytesOf(entry.toStdString())),
                                  Bytes{0x00});
     },
     [](const QString &entry) { return "当前序列号:  " + entry; },
     "开始设置SN:",
     "set sn result:",
     "设置SN失败，请重试",
     "SN设置中，倒计时:%1秒,请勿断电!",
     6,
     "字符串为空,请填写SN后下发",
     "当前序列号:  "},
    {"compression rate",
     [](CameraSp *camera) { return new SetPicRate(nullptr, camera); },
     "图片压缩率设置窗口",
     "picrate destroyed",
     0x06,
     "btn_setsn",
     "btn_getsn",
     {"et_setsn", "btn_setsn", "btn_getsn"},
     "label_setsn",
     "当前压缩率",
     [](QWidget *w, int round) {
       // 200 is 0xC8, above 127, so a byte treated as signed on the way would come back as -56 and
       // fail the read-back; 75 is 0x4B.
       const QString entry = round == 0 ? "200" : "75";
       w->findChild<QLineEdit *>("et_setsn")->setText(entry);
       return entry;
     },
     [](const QString &entry) { return itemWrite(0x06, uint8_t(entry.toInt() & 0xFF)); },
     [](const QString &entry) { return "当前图片压缩率:  " + QString::number(entry.toInt() & 0xFF); },
     "开始设置图片压缩率:",
     "qt set rate result:",
     "设置图片压缩率失败，请重试",
     "设置中，倒计时:%1秒,请勿断电!",
     2,
     "字符串为空,请填写后下发",
     "获取图片压缩率失败"},
};

// One of the windows, opened as the main window opens it (deletes itself on
// close). set() makes its countdown fast once the write has come back.
struct OpenWindow {
  // Keeps a reference to the row, which must outlive this object. The tick handler captures this
  // object's address, so it must stay in place; the window is the connection's context, which ends
  // the connection with the window.
  OpenWindow(const CountdownWindow &kind, CameraSp *camera) : kind(kind), window(kind.open(camera)) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // After the window's own handler: sees what each tick left.
    QObject::connect(timer(), &QTimer::timeout, window, [this] {
      // Both lists grow by one entry a tick, so the same index in each describes the same tick.
      ticks << hint()->text();
      inputsEnabledAtTick << inputsEnabled();
    });
  }
  // The pointer turns null if the window has already deleted itself on close, and deleting null
  // does nothing.
  ~OpenWindow() { delete window.data(); }

  // The type must fit the widget's real class as well as its name. A miss ends the whole test
  // program, so callers use the result without a null check.
  template <typename T>
  T *child(const char *name) const {
    T *found = window->findChild<T *>(name);
    if (!found) qFatal("no widget %s", name);
    return found;
  }
  QTimer *timer() const { return child<QTimer>("countdownTimer"); }
  QLabel *hint() const { return child<QLabel>("label_hint"); }
  QLabel *valueLabel() const { return child<QLabel>(kind.valueLabel); }
  void clickSet() const { QTest::mouseClick(child<QPushButton>(kind.setButton), Qt::LeftButton); }
  // Presses the set button and waits until the write has come back (the
  // status line leaves the start text), with the countdown at its own
  // interval until then; then makes the countdown fast. False on a timeout.
  bool set() const {
    // An earlier call leaves the interval at 20 ms. Without this reset, ticks could replace the
    // written text before the caller has compared it.
    timer()->setInterval(1000);
    clickSet();
    // Success here means only that the start text is gone: a refused write or a busy camera also
    // returns true, so callers compare the status text themselves.
    const bool ended = QTest::qWaitFor([this] { return hint()->text() != "开始设置，请稍后..."; }, 5000);
    // On a running timer this restarts the wait with the new interval. The next tick still needs
    // the event loop, so checks made directly after the return see the state before the first
    // tick.
    timer()->setInterval(20);
    return ended;
  }
  void clickGet() const { QTest::mouseClick(child<QPushButton>(kind.getButton), Qt::LeftButton); }
  // "all", "none" or "mixed".
  QString inputsEnabled() const {
    // Counts the enabled inputs: with three inputs, 3 gives "all", 0 gives "none", and 1 or 2 give
    // "mixed", which fails a comparison with either.
    int enabled = 0;
    for (const QString &name : kind.inputs) enabled += child<QWidget>(qPrintable(name))->isEnabled() ? 1 : 0;
    return enabled == kind.inputs.size() ? "all" : enabled == 0 ? "none" : "mixed";
  }
  // The last tick shows "设置成功!" and presses the get button, whose read
  // puts "读取中…" over it until the read-back gives it back.
  QStringList expectedTicks() const {
    QStringList texts;
    // From 2 this gives the texts for 2 and 1, and with the reading text added below, three
    // entries.
    for (int n = kind.countdownFrom; n > 0; --n) texts << kind.countdownText.arg(n);
    return texts << "读取中…";
  }

  const CountdownWindow &kind;
  // Guarded because the window is set to delete itself when closed.
  QPointer<QWidget> window;
  QStringList ticks;
  QStringList inputsEnabledAtTick;
};

// A test row carries just the index into kWindows. Skipped windows do not shift the others: with
// the filter on, heater duty drops out and indexes 1 and 2 remain.
void addWindowRows(bool onlyWithEntryRefusal = false) {
  QTest::addColumn<int>("row");
  for (int i = 0; i < int(std::size(kWindows)); ++i)
    if (!onlyWithEntryRefusal || !kWindows[i].emptyRefusal.isEmpty()) QTest::newRow(kWindows[i].name) << i;
}

}  // namespace

class SetWithCountdownTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each data row, so a line logged in one row cannot satisfy a check in
  // the next.
  void init() { cameraLog = std::make_unique<testsupport::LogCapture>(); }
  void cleanup() { cameraLog.reset(); }

  void opensWithItsTitleAndTexts_data() { addWindowRows(); }
  void opensWithItsTitleAndTexts();
  void aSetCountsDownThenReadsBackAndASecondStartsAgain_data() { addWindowRows(); }
  void aSetCountsDownThenReadsBackAndASecondStartsAgain();
  void aFailedSetEndsAtOnce_data() { addWindowRows(); }
  void aFailedSetEndsAtOnce();
  void anEmptyEntryIsRefusedWithoutAnExchange_data() { addWindowRows(true); }
  void anEmptyEntryIsRefusedWithoutAnExchange();
  void aBusyCameraRefusesAndSendsNothing_data() { addWindowRows(); }
  void aBusyCameraRefusesAndSendsNothing();
  void withoutACameraTheButtonsSayThePortIsNotOpen_data() { addWindowRows(); }
  void withoutACameraTheButtonsSayThePortIsNotOpen();
  void aReadBackShowsTheFirstByteOrItsFailure_data();
  void aReadBackShowsTheFirstByteOrItsFailure();
  void rateAndHeaterDutyAreSentAsTyped_data();
  void rateAndHeaterDutyAreSentAsTyped();

 private:
  std::unique_ptr<testsupport::LogCapture> cameraLog;
};

void SetWithCountdownTest::opensWithItsTitleAndTexts() {
  QFETCH(int, row);
  const CountdownWindow &kind = kWindows[row];
  // Declared outside the inner block so that it still captures when the window is destroyed at the
  // block's end.
  testsupport::QtLogCapture log;
  testsupport::SimulatedCamera cam;
  {
    OpenWindow w(kind, &cam.camera);
    QCOMPARE(w.window->windowTitle(), kind.title);
    QCOMPARE(w.valueLabel()->text(), kind.initialValueText);
    QVERIFY(w.hint()->text().isEmpty());
    QCOMPARE(w.timer()->interval(), 1000);
    QVERIFY(!w.timer()->isSingleShot());
    QVERIFY(!w.timer()->isActive());
    QCOMPARE(w.inputsEnabled(), QString("all"));
    // Found in the heater window alone; in the other two the search gives null and these checks
    // are skipped.
    if (auto *box = w.window->findChild<QComboBox *>("cb_setheat")) {
      QStringList items;
      for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
      QCOMPARE(items, QStringList({"30", "40", "50", "60"}));
      QCOMPARE(box->currentIndex(), 0);
      QVERIFY(!box->isEditable());
    }
    // The search goes by type too, so the serial number window's label of the same name is not
    // matched.
    if (auto *edit = w.window->findChild<QLineEdit *>("et_setsn")) {
      QCOMPARE(edit->placeholderText(), QString("请输入图片压缩率 (0–255)"));
    }
    QVERIFY(!log.has(kind.destroyedLine));
  }
  QVERIFY(log.has(kind.destroyedLine));
  QVERIFY(cam.sim.requests().empty());
}

void SetWithCountdownTest::aSetCountsDownThenReadsBackAndASecondStartsAgain() {
  QFETCH(int, row);
  const CountdownWindow &kind = kWindows[row];
  testsupport::SimulatedCamera cam;
  OpenWindow w(kind, &cam.camera);

  for (int round = 0; round < 2; ++round) {
    // Requests and log lines from the first round would otherwise count towards the checks of the
    // second.
    cam.sim.clearRequests();
    cameraLog->clear();
    w.ticks.clear();
    w.inputsEnabledAtTick.clear();
    const QString entry = kind.enter(w.window, round);
    QVERIFY(!entry.isEmpty());

    QVERIFY(w.set());
    QCOMPARE(w.hint()->text(), kind.writtenPrefix + entry);
    QCOMPARE(w.inputsEnabled(), QString("none"));
    QVERIFY(w.timer()->isActive());
    QVERIFY(cameraLog->has(kind.resultLine + "1"));
    // 0x03 is here the command of a write request, and 0x02 below that of a read. The serial
    // number's item happens to have the value 0x03 as well.
    std::vector<sim::Request> writes = cam.requestsFor(0x03);
    QCOMPARE(writes.size(), size_t{1});
    QCOMPARE(writes[0].data, kind.sentData(entry));
    QVERIFY(cam.requestsFor(0x02).empty());

    QTRY_VERIFY(!w.timer()->isActive());
    QCOMPARE(w.ticks, w.expectedTicks());
    // Disabled through the countdown and the read-back that follows it.
    QCOMPARE(w.inputsEnabledAtTick, QStringList(kind.countdownFrom + 1, "none"));
    // The read-back ran at the end of the countdown, on a worker, and gave
    // the status line back.
    QTRY_COMPARE(w.valueLabel()->text(), kind.readBack(entry));
    QCOMPARE(w.inputsEnabled(), QString("all"));
    std::vector<sim::Request> reads = cam.requestsFor(0x02);
    QCOMPARE(reads.size(), size_t{1});
    QCOMPARE(reads[0].data, Bytes{kind.id});
    QCOMPARE(w.hint()->text(), QString("设置成功!"));
  }
}

void SetWithCountdownTest::aFailedSetEndsAtOnce() {
  QFETCH(int, row);
  const CountdownWindow &kind = kWindows[row];
  testsupport::SimulatedCamera cam;
  OpenWindow w(kind, &cam.camera);
  // The refusal must be in place before the click, since the write goes out from there.
  cam.sim.withState([&](sim::CameraState &s) { s.refusedItems.insert(kind.id); });

  const QString entry = kind.enter(w.window, 0);
  QVERIFY(w.set());
  QCOMPARE(w.hint()->text(), kind.failedText);
  QCOMPARE(w.inputsEnabled(), QString("all"));
  QVERIFY(!w.timer()->isActive());
  QVERIFY(cameraLog->has(kind.resultLine + "0"));
  QCOMPARE(cam.requestsFor(0x03).size(), size_t{1});
  // Five of the fast 20 ms intervals, long enough for a wrongly started countdown to show a tick.
  QTest::qWait(100);
  QVERIFY(w.ticks.isEmpty());
  QVERIFY(cam.requestsFor(0x02).empty());

  // The counter was left alone: the next set counts from the start.
  cam.sim.withState([&](sim::CameraState &s) { s.refusedItems.clear(); });
  QVERIFY(w.set());
  QTRY_VERIFY(!w.timer()->isActive());
  QCOMPARE(w.ticks, w.expectedTicks());
}

void SetWithCountdownTest::anEmptyEntryIsRefusedWithoutAnExchange() {
  QFETCH(int, row);
  const CountdownWindow &kind = kWindows[row];
  testsupport::SimulatedCamera cam;
  OpenWindow w(kind, &cam.camera);

  // Uses the bare click instead of set(): the refusal must be there as soon as the click returns.
  w.clickSet();
  QCOMPARE(w.hint()->text(), kind.emptyRefusal);
  QCOMPARE(w.inputsEnabled(), QString("all"));
  QVERIFY(!w.timer()->isActive());
  QVERIFY(cam.sim.requests().empty());
}

void SetWithCountdownTest::aBusyCameraRefusesAndSendsNothing() {
  QFETCH(int, row);
  const CountdownWindow &kind = kWindows[row];
  testsupport::SimulatedCamera cam;
  OpenWindow w(kind, &cam.camera);
  // Filled in first, as an empty entry would be refused for that reason before the busy camera
  // mattered.
  kind.enter(w.window, 0);
  {
    testsupport::CameraHeldElsewhere held(cam.camera);
    QVERIFY(w.set());
    QCOMPARE(w.hint()->text(), QString("摄像头忙，请稍后再试"));
    QCOMPARE(w.inputsEnabled(), QString("all"));
    QVERIFY(!w.timer()->isActive());

    // Both refusals have the same text, so without clearing it the check after the get button
    // would pass on what the set left.
    w.hint()->clear();
    w.clickGet();
    QTRY_COMPARE(w.hint()->text(), QString("摄像头忙，请稍后再试"));
    QCOMPARE(w.inputsEnabled(), QString("all"));
    QCOMPARE(w.valueLabel()->text(), kind.initialValueText);
  }
  QVERIFY(cam.sim.requests().empty());
  // A busy camera is not a failed write: neither result line may appear in the log.
  QVERIFY(!cameraLog->has(kind.resultLine + "0"));
  QVERIFY(!cameraLog->has(kind.resultLine + "1"));
}

void SetWithCountdownTest::withoutACameraTheButtonsSayThePortIsNotOpen() {
  QFETCH(int, row);
  const CountdownWindow &kind = kWindows[row];
  OpenWindow w(kind, nullptr);
  kind.enter(w.window, 0);

  w.clickSet();
  QCOMPARE(w.hint()->text(), QString("串口未打开"));
  QCOMPARE(w.inputsEnabled(), QString("all"));
  QVERIFY(!w.timer()->isActive());
  w.hint()->clear();
  w.clickGet();
  QCOMPARE(w.hint()->text(), QString("串口未打开"));
  QCOMPARE(w.valueLabel()->text(), kind.initialValueText);
}

void SetWithCountdownTest::aReadBackShowsTheFirstByteOrItsFailure_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<Bytes>("replyData");
  QTest::addColumn<QString>("shown");  // empty: the window's read failure text

  // A reply is the item, a status and the value. Only the first value byte counts here, so 45 is
  // shown and the 7 ignored.
  QTest::newRow("heater duty 45, 7") << 0 << Bytes{0x0F, 0x00, 45, 7} << "当前占空比:  45";
  // Status 01 means failure even though a value byte follows.
  QTest::newRow("heater duty refused") << 0 << Bytes{0x0F, 0x01, 45} << "";
  QTest::newRow("heater duty no value") << 0 << Bytes{0x0F, 0x00} << "";
  // Unlike the other two windows, this one shows the whole text after the status, not one byte.
  QTest::newRow("serial number") << 1 << testsupport::joined(Bytes{0x03, 0x00}, testsupport::bytesOf("ab12")) << "当前序列号:  ab12";
  QTest::newRow("serial number empty") << 1 << Bytes{0x03, 0x00} << "";
  // The reply names item 02 where 03 was asked for, so its value must not be shown.
  QTest::newRow("serial number of another item") << 1 << Bytes{0x02, 0x00, 'x'} << "";
  QTest::newRow("compression rate") << 2 << Bytes{0x06, 0x00, 0x50} << "当前图片压缩率:  80";
  QTest::newRow("compression rate no value") << 2 << Bytes{0x06, 0x00} << "";
}

void SetWithCountdownTest::aReadBackShowsTheFirstByteOrItsFailure() {
  QFETCH(int, row);
  QFETCH(Bytes, replyData);
  QFETCH(QString, shown);
  const CountdownWindow &kind = kWindows[row];
  testsupport::SimulatedCamera cam;
  OpenWindow w(kind, &cam.camera);
  w.hint()->setText("earlier");

  testsupport::CameraAnswer::data(replyData).arrange(cam.sim, 0x02);
  w.clickGet();
  // "读取中…" while the read runs, then the earlier text back.
  QCOMPARE(w.hint()->text(), QString("读取中…"));
  QCOMPARE(w.inputsEnabled(), QString("none"));
  // The failure texts differ from the label's initial text, for the serial number just by the
  // colon and spaces at the end, so the wait cannot end before the read has.
  QTRY_COMPARE(w.valueLabel()->text(), shown.isEmpty() ? kind.readFailedText : shown);
  QCOMPARE(w.hint()->text(), QString("earlier"));
  QCOMPARE(w.inputsEnabled(), QString("all"));
  QCOMPARE(cam.requestsFor(0x02).size(), size_t{1});
}

void SetWithCountdownTest::rateAndHeaterDutyAreSentAsTyped_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("entry");
  QTest::addColumn<uint8_t>("sent");

  QTest::newRow("rate 80") << 2 << "80" << uint8_t{0x50};
  QTest::newRow("rate 0") << 2 << "0" << uint8_t{0};
  QTest::newRow("rate 255") << 2 << "255" << uint8_t{0xFF};
  QTest::newRow("heater duty 60") << 0 << "60" << uint8_t{0x3C};
}

void SetWithCountdownTest::rateAndHeaterDutyAreSentAsTyped() {
  QFETCH(int, row);
  QFETCH(QString, entry);
  QFETCH(uint8_t, sent);
  const CountdownWindow &kind = kWindows[row];
  testsupport::SimulatedCamera cam;
  OpenWindow w(kind, &cam.camera);
  if (auto *edit = w.window->findChild<QLineEdit *>("et_setsn")) edit->setText(entry);
  // Selects the matching item of the fixed list, so a heater entry in the table must be one of 30,
  // 40, 50 or 60.
  if (auto *box = w.window->findChild<QComboBox *>("cb_setheat")) box->setCurrentText(entry);

  QVERIFY(w.set());
  QCOMPARE(w.hint()->text(), kind.writtenPrefix + entry);
  std::vector<sim::Request> writes = cam.requestsFor(0x03);
  QCOMPARE(writes.size(), size_t{1});
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  QCOMPARE(writes[0].data, (Bytes{kind.id, sent}));
}

CAMERA_QTEST_MAIN(SetWithCountdownTest)
#include "setwithcountdown_test.moc"
