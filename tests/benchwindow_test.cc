// The main window as a technician at the bench sees it, against the simulated
// camera: every status text readable beside the progress bar while work runs
// and after it; questions that could lose something answer 否 to Return and
// say what they do; results are confirmed with 确定; every result in words:
// the heartbeat with its time, the door notification sent, a capture angle
// set, a request left unanswered and a reply with a wrong checksum in the
// monitor.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTime>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "app/picturesettings.h"
#include "app/uilanguage.h"
#include "camera/protocol.h"
#include "dialogs/doorop.h"
#include "dialogs/setcameraprotocol.h"
#include "dialogs/setcapturedegree.h"
#include "monitor/trafficmodel.h"
#include "monitor/trafficmonitor.h"
#include "monitor/traffictap.h"
#include "pictures/piclist.h"
#include "sim/camerasim.h"
#include "support/filedialoganswerer.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"
#include "support/qtestmain.h"
#include "support/urlcatcher.h"
#include "support/qtwidgetclicks.h"
#include "support/visibletext.h"

namespace {

using testsupport::shownInFull;

// A message box as it was shown, before it was answered.
struct ShownBox {
  // text, buttons and defaultButton are copied out of the box while it is still on screen, so a
  // test can go on checking them after the box has been answered and is gone.
  QString text;
  QString consequence;  // the informative text, when it was readable
  QString defaultButton;
  QMessageBox::StandardButtons buttons;
};

// Answers each box that shows with answer (or its only button), noting how it looked.
class BoxRecorder : public QObject {
 public:
  // Polls every 20 ms instead of waiting for a signal. The timer keeps firing inside the event
  // loop that a modal box runs, so a box is answered even while the code that opened it is still
  // waiting for the answer.
  explicit BoxRecorder(QMessageBox::StandardButton answer) : answer(answer) {
    connect(&timer, &QTimer::timeout, this, &BoxRecorder::look);
    timer.start(20);
  }
  // One entry per box, in the order the boxes came up. Tests use the size as a count of questions
  // and results, and read an entry by its position.
  QList<ShownBox> shown;

 private:
  // Looks through the top-level widgets for a visible message box it has not handled yet, notes
  // how it looks and clicks. Everything is read before the click, because the click closes the
  // box.
  void look() {
    for (QWidget *window : QApplication::topLevelWidgets()) {
      auto *box = qobject_cast<QMessageBox *>(window);
      // A box may still be visible at the next tick after its click. Without the comparison with
      // last it would be noted twice and the counts the tests wait for would be wrong.
      if (!box || !box->isVisible() || box == last) continue;
      last = box;
      ShownBox seen{box->text(), {}, {}, box->standardButtons()};
      // Finds the label by the object name Qt gives it inside the box. Asking the box for its
      // informative text would return the text even when it is not on screen; this way consequence
      // stays empty unless the user could see it.
      if (auto *info = box->findChild<QLabel *>("qt_msgbox_informativelabel"); info && info->isVisible())
        seen.consequence = info->text();
      if (QPushButton *preset = box->defaultButton()) seen.defaultButton = preset->text();
      shown.append(seen);
      QAbstractButton *button = box->button(answer);
      // A result box with nothing but Ok has no No or Yes button, so button(answer) is null and
      // the first button is taken. value(0) gives null for a box without buttons, and then nothing
      // is clicked.
      if (!button) button = box->buttons().value(0);
      if (button) button->click();
    }
  }
  QMessageBox::StandardButton answer;
  QTimer timer;
  // A QPointer turns null when the box is deleted, so a later box that happens to get the same
  // address is not mistaken for the one already answered. A box object that is hidden and shown
  // again counts as the same box.
  QPointer<QMessageBox> last;
};

// The text as the button holds it, with the ampersand that marks the shortcut letter.
// QPushButton::text() returns that ampersand too, so the comparison needs it.
const QString kNo = QStringLiteral("否(&N)");

// The question before a picture run clears the camera, as it showed, then
// answered: "不再提示" ticked when tick, then answer clicked.
struct ClearingQuestion {
  QString text, checkBox, defaultButton;
  // Stays false when the box has no check box at all, as well as when its text is cut off.
  bool checkBoxShown = false;
};
// Arms one answer for one question: looks after 50 ms and arms itself again for as long as no
// modal message box is up. There is no limit to the waiting, so call it only just before a press
// that is expected to ask; left armed, it would answer the next modal box of another kind. The box
// must have the button named by answer.
void answerClearingQuestion(QMessageBox::StandardButton answer, bool tick, QList<ClearingQuestion> &asked) {
  // asked is captured by reference and used when the timer fires, so the list must outlive the
  // question.
  QTimer::singleShot(50, [answer, tick, &asked] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box) return answerClearingQuestion(answer, tick, asked);
    // A box without a default button gives an empty text, which then fails the comparison with 否
    // instead of crashing the test.
    ClearingQuestion seen{box->text(), {}, box->defaultButton() ? box->defaultButton()->text() : QString()};
    if (QCheckBox *never = box->checkBox()) {
      seen.checkBox = never->text();
      seen.checkBoxShown = testsupport::shownInFull(never);
      // Sets the tick either way, so the outcome does not hang on how the box was preset. It has
      // to come before the button click, after which the choice has been taken.
      never->setChecked(tick);
    }
    asked << seen;
    box->button(answer)->click();
  });
}

}  // namespace

// Each test starts its own simulated camera and window through drive, works the controls by object
// name and compares the Chinese texts word for word. Tests that examine the message boxes
// themselves first drop the standing answerer in boxes and put a BoxRecorder or
// answerClearingQuestion in its place, so that two helpers never compete for one box.
class BenchWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The language goes in once, before any window is built, since the expected texts are Chinese
  // literals. When this check fails, Qt Test runs none of the test functions.
  void initTestCase() { QVERIFY(installLanguage(*QCoreApplication::instance(), camera::Language::zh)); }
  // A fresh answerer for each test, so that texts() holds that test's boxes and none from the one
  // before.
  void init() { boxes = std::make_unique<testsupport::MessageBoxAnswerer>(QMessageBox::Yes); }
  // Qt Test calls this after a failed test too. The driver is reset while the answerer still
  // exists, so a box that came up on the way down would not be left without an answer.
  void cleanup() {
    drive.reset();
    boxes.reset();
  }

  void statusTextShowsBesideTheProgressBar();
  void statusTextStaysReadableAfterTheWork();
  void factoryResetAnswersNoToReturnAndSaysWhatItErases();
  void deletingPicturesAnswersNoToReturn();
  void resultsAreConfirmedWithOk();
  void theHeartbeatSaysWhetherAndWhenTheCameraAnswered();
  void theDoorWindowSaysTheNotificationWasSent();
  void theCaptureAngleWindowSaysWhetherTheSetTook();
  void theMonitorMarksSilenceAndWrongChecksums();
  void whatTheModelDoesNotSpeakIsDisabledAndSaysWhy();
  void keysReachThePortTheHeartbeatAndTheWindows();
  void windowsOpenWhereTheyBelong();
  void versionsAndModelInformationAreReadableAndCopied();
  void picturesGoToTheChosenFolderAfterOneQuestion();
  void placeholdersFitTheirText();

 private:
  // Looked up at each use and not kept, because the window it belongs to exists only once a test
  // has started it.
  QLabel *status() const { return drive.widget<QLabel>("label_status"); }
  // A camera paced at 9600 baud, so that a picture's transfer lasts.
  bool openPaced(sim::Model model) {
    // With the usual ten bits on the line per byte, 9600 baud carries about 960 bytes a second,
    // slow enough for the checks to catch the progress bar. The picture is made small so that the
    // slowed transfer still ends in reasonable time.
    drive.startSim(model, [](sim::CameraSim::Options &o) { o.baud = 9600; });
    drive.sim->withState([](sim::CameraState &s) {
      s.captureWidth = 160;
      s.captureHeight = 120;
    });
    // The rate chosen in the window must match the one the simulated camera is paced at. The
    // result is false when the port did not open, so callers have to check it.
    return drive.startWindowAndOpen(model,
                                    [this] { drive.widget<QComboBox>("sel_baund")->setCurrentText("9600"); });
  }

  testsupport::MainWindowDriver drive;
  // Null in a test that has reset it to watch the boxes itself; texts() may be asked only before
  // that.
  std::unique_ptr<testsupport::MessageBoxAnswerer> boxes;
};

void BenchWindowTest::statusTextShowsBesideTheProgressBar() {
  // On failure the message lists the boxes that came up, which usually name the reason the port
  // did not open.
  QVERIFY2(openPaced(sim::Model::pell), qPrintable(boxes->texts().join('|')));
  // The texts below exist only while the run is under way, so the test must go on looking during
  // it and not wait for its end here.
  drive.click("btn_takepic");
  // Each step of the run is told while it runs.
  QTRY_VERIFY(shownInFull(status(), QStringLiteral("拍照…")));
  // The two waits stand in the order of the run. A step's text is replaced by the next one, so
  // asking for them the other way round would wait for a text that has already passed.
  QTRY_VERIFY(shownInFull(status(), QStringLiteral("读取图片列表…")));
  auto *bar = drive.widget<QProgressBar>("pb_transfer");
  QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 10000);
  // Checked by its beginning only, since what follows the words changes as the transfer goes on.
  QVERIFY2(status()->text().startsWith(QStringLiteral("获取图片 ")), qPrintable(status()->text()));
  QVERIFY(shownInFull(status(), status()->text()));
  // The bar draws its text inside itself, so a bar narrower than the text would cut it.
  QVERIFY(bar->width() >= testsupport::textWidth(bar, bar->text()));
  QVERIFY(drive.settled());
  // After a run that succeeded nothing is left to say. The next test covers the opposite case, a
  // failure text that has to stay.
  QVERIFY(status()->text().isEmpty());
}

void BenchWindowTest::statusTextStaysReadableAfterTheWork() {
  drive.startSim(sim::Model::pell);
  // Arranged before the window opens, so that the first capture is already the refused one and the
  // run ends in a failure instead of a picture.
  drive.sim->withState([](sim::CameraState &s) { s.pictureRefusals[camera::command::kOriginCapture] = 1; });
  QVERIFY(drive.startWindowAndOpen());
  drive.press("btn_takepic");
  // Looked for after the run: the label has to keep the failure in full, where a successful run
  // leaves it empty.
  QTRY_VERIFY(shownInFull(status(), QStringLiteral("拍照失败")));
}

void BenchWindowTest::factoryResetAnswersNoToReturnAndSaysWhatItErases() {
  // The standing answerer would say Yes and reset the camera before the recorder had seen the
  // question.
  boxes.reset();
  BoxRecorder no(QMessageBox::No);
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  // Nothing may have been asked while the window and port opened; otherwise the first entry below
  // would be some other box.
  QVERIFY(no.shown.isEmpty());
  drive.trigger("actionResetFactory");
  QTRY_COMPARE(no.shown.size(), 1);
  // A reference into the recorder's list. It holds as long as no further box is appended, which is
  // why the size is settled first.
  const ShownBox &asked = no.shown.front();
  QCOMPARE(asked.text, QStringLiteral("是否初始化摄像头？"));
  QCOMPARE(asked.defaultButton, kNo);
  QVERIFY2(asked.consequence.contains(QStringLiteral("恢复为出厂值")) &&
               asked.consequence.contains(QStringLiteral("删除摄像头上存储的全部图片")),
           qPrintable(asked.consequence));
  // A request sent by mistake could come a moment after the box closes. The pause gives it time to
  // show up before the check that none was sent.
  QTest::qWait(200);
  QVERIFY(drive.requestsFor(camera::command::kResetToFactory).empty());
}

// 删除全部图片 and 删除 of one picture: 否 is the default, and 否 deletes nothing.
void BenchWindowTest::deletingPicturesAnswersNoToReturn() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  // Done while the standing answerer still says Yes, so that whatever the picture run asks is
  // confirmed. It leaves one picture on the camera for the deletions below to be asked about.
  drive.press("btn_takepic");
  boxes.reset();
  BoxRecorder no(QMessageBox::No);
  drive.trigger("actionPicInfo");
  PicList *list = nullptr;
  // The window is looked up again at each poll, because it need not exist yet when the trigger
  // returns.
  QTRY_VERIFY((list = drive.window->findChild<PicList *>()) && list->isVisible());
  auto *view = list->findChild<QListView *>("listview");
  // The list fills from the camera, so its one row is waited for; without a row there would be
  // nothing to open the menu on.
  QTRY_COMPARE(view->model()->rowCount(), 1);

  QTest::mouseClick(list->findChild<QPushButton *>("btn_delete_all"), Qt::LeftButton);
  QTRY_COMPARE(no.shown.size(), 1);
  QCOMPARE(no.shown[0].text, QStringLiteral("确定删除全部图片？"));
  QCOMPARE(no.shown[0].defaultButton, kNo);

  const QModelIndex line = view->model()->index(0, 0);
  view->setCurrentIndex(line);
  // Raises the view's own signal instead of a right click. The position is in the coordinates of
  // the view, here the middle of the picture's entry.
  emit view->customContextMenuRequested(view->visualRect(line).center());
  QMenu *menu = nullptr;
  // The menu is looked for after the signal returns, so the handler has to open it without
  // blocking; a menu run with exec() would hold the test at the signal.
  QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
  for (QAction *action : menu->actions())
    if (action->text() == QStringLiteral("删除"))
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
  // If the menu had no 删除 entry, the loop above would click nothing and this count would stay at
  // 1, so the missing entry fails here.
  QTRY_COMPARE(no.shown.size(), 2);
  QVERIFY2(no.shown[1].text.startsWith(QStringLiteral("确定删除图片 ")), qPrintable(no.shown[1].text));
  QCOMPARE(no.shown[1].defaultButton, kNo);
  QTest::qWait(200);
  QVERIFY(drive.requestsFor(camera::command::kOriginDelete).size() == 1);  // the picture run's clearing only
  // The row count shows that the list did not drop the picture from view either.
  QCOMPARE(view->model()->rowCount(), 1);
}

// The reboot's result in the main window and 拍照 in a picture list.
void BenchWindowTest::resultsAreConfirmedWithOk() {
  boxes.reset();
  // Serves both kinds of box: a question is answered with Yes, while a result box without a Yes
  // button gets its single Ok clicked through the recorder's fallback.
  BoxRecorder yes(QMessageBox::Yes);
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  QVERIFY(yes.shown.isEmpty());
  drive.trigger("actionPicInfo");
  PicList *list = nullptr;
  QTRY_VERIFY((list = drive.window->findChild<PicList *>()) && list->isVisible());
  auto *take = list->findChild<QPushButton *>("btn_takepic");
  // The button is disabled while the list talks to the camera, and a click on a disabled button
  // does nothing.
  QTRY_VERIFY(take->isEnabled());
  QTest::mouseClick(take, Qt::LeftButton);
  QTRY_COMPARE(yes.shown.size(), 1);
  QCOMPARE(yes.shown[0].text, QStringLiteral("拍照成功"));
  QCOMPARE(yes.shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  // The result box comes up before the list is necessarily finished, so the window is closed only
  // once its button is back.
  QTRY_VERIFY(take->isEnabled());
  list->close();

  drive.trigger("actionReboot");
  // Three in all: entry 0 is the picture's result, entry 1 the box answered on the way to the
  // reboot, entry 2 the reboot's result.
  QTRY_COMPARE(yes.shown.size(), 3);
  QCOMPARE(yes.shown[2].text, QStringLiteral("重启摄像头成功，请稍等摄像头进行重启"));
  QCOMPARE(yes.shown[2].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QVERIFY(drive.settled());
  // The checks above tell which button a box has, not how it reads. A box that is built but never
  // shown is enough to read the translated text of Ok.
  QCOMPARE(QMessageBox(QMessageBox::Information, {}, {}, QMessageBox::Ok).button(QMessageBox::Ok)->text(),
           QStringLiteral("确定"));
}

void BenchWindowTest::theHeartbeatSaysWhetherAndWhenTheCameraAnswered() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  auto *said = drive.widget<QLabel>("label_heartbeat");
  QVERIFY(said->text().isEmpty());
  // The anchors matter: 无应答 ends in 应答, so without ^ the pattern for an answer would match the
  // text for silence as well.
  const QRegularExpression answered(QStringLiteral("^应答 (\\d\\d:\\d\\d:\\d\\d)$")),
      silent(QStringLiteral("^无应答 (\\d\\d:\\d\\d:\\d\\d)$"));
  // The label shows whole seconds, so from is cut to its second. Pressed at 10:00:05.700 and shown
  // as 10:00:05, the time would otherwise seem to lie before the press. to may keep its
  // milliseconds, as they only make it later.
  auto within = [](const QString &time, const QTime &from, const QTime &to) {
    const QTime at = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    return at.isValid() && at >= QTime(from.hour(), from.minute(), from.second()) && at <= to;
  };

  QTime before = QTime::currentTime();
  drive.press("btn_heartbeat");
  QVERIFY(drive.indicator());
  QRegularExpressionMatch match = answered.match(said->text());
  QVERIFY2(match.hasMatch(), qPrintable(said->text()));
  QVERIFY(within(match.captured(1), before, QTime::currentTime()));
  QVERIFY(shownInFull(said, said->text()));
  QVERIFY(testsupport::shownInFull(drive.widget<QPushButton>("btn_heartbeat")));

  // The fault has to outlast the retries of the heartbeat. If it covered one attempt alone, the
  // next would be answered and the indicator would come on.
  drive.sim->injectFault(sim::Fault::silence, -1);
  // Taken again, so that the time of the unanswered heartbeat is measured against its own press
  // and not the earlier one.
  before = QTime::currentTime();
  drive.press("btn_heartbeat");
  QVERIFY(!drive.indicator());
  match = silent.match(said->text());
  QVERIFY2(match.hasMatch(), qPrintable(said->text()));
  QVERIFY(within(match.captured(1), before, QTime::currentTime()));
  QVERIFY(shownInFull(said, said->text()));

  // Closing the port forgets it.
  drive.click("btn_open");
  // Read at once, without a wait: closing the port and clearing the label belong together.
  QVERIFY(said->text().isEmpty());
}

void BenchWindowTest::theDoorWindowSaysTheNotificationWasSent() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  drive.trigger("actionOpenCloseDoor");
  DoorOp *door = nullptr;
  QTRY_VERIFY((door = drive.window->findChild<DoorOp *>()) && door->isVisible());
  auto *hint = door->findChild<QLabel *>("label_hint");
  for (const auto &[button, text] : {std::pair{"btn_open", QStringLiteral("已发送开门通知")},
                                     std::pair{"btn_close", QStringLiteral("已发送关门通知")}}) {
    auto *press = door->findChild<QPushButton *>(button);
    // The window may still be busy with the first notification when the loop comes round for the
    // second.
    QTRY_VERIFY(press->isEnabled());
    QTest::mouseClick(press, Qt::LeftButton);
    QTRY_VERIFY2(shownInFull(hint, text), qPrintable(hint->text()));
  }
  // One request per button. The camera does not reply to them, so the count is waited for instead
  // of being read right after the click.
  QTRY_COMPARE(drive.requestsFor(camera::command::kDoor).size(), size_t{2});
  // Nor does the monitor take the camera's silence after them for a request unanswered.
  drive.press("btn_heartbeat");
  // Taken from the tap and not from a monitor window, which this test never opens; the lines are
  // collected without one.
  TrafficModel &lines = drive.window->findChild<TrafficTap *>()->model();
  // The heartbeat's reply as the last line means that the exchange after the door notifications is
  // complete, so the lines before it have their final reading.
  QTRY_VERIFY(lines.rowCount() > 0 && lines.line(lines.rowCount() - 1).direction == camera::LineDirection::received);
  for (int row = 0; row < lines.rowCount(); ++row)
    QVERIFY2(lines.line(row).reading.find("无应答") == std::string::npos, lines.line(row).reading.c_str());
}

// A refused set says so; the next one that the camera takes says 设置成功
// after its read-back, instead of the older refusal.
void BenchWindowTest::theCaptureAngleWindowSaysWhetherTheSetTook() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  drive.trigger("actionCaptureDegree");
  SetCaptureDegree *angles = nullptr;
  QTRY_VERIFY((angles = drive.window->findChild<SetCaptureDegree *>()) && angles->isVisible());
  auto *hint = angles->findChild<QLabel *>("label_hint");
  auto *shown = angles->findChild<QLabel *>("label_1");
  auto *set = angles->findChild<QPushButton *>("btn_set1");
  // Waits for the window's own first read. The camera's 30,60 must be showing, or the checks for
  // an unchanged and a changed value would have no starting point.
  QTRY_VERIFY(set->isEnabled() && shown->text() == QStringLiteral("当前陀螺仪抓图角度:30,60"));
  angles->findChild<QLineEdit *>("et_set1_0")->setText("44");
  angles->findChild<QLineEdit *>("et_set1_1")->setText("20");

  drive.sim->withState([](sim::CameraState &s) { s.refusedCommands.insert(camera::command::kWriteItem); });
  QTest::mouseClick(set, Qt::LeftButton);
  // The button returning and the progress text going are both awaited, because either alone could
  // be seen while the set is still being worked through.
  QTRY_VERIFY_WITH_TIMEOUT(set->isEnabled() && hint->text() != QStringLiteral("开始设置，请稍后..."), 10000);
  QVERIFY2(shownInFull(hint, QStringLiteral("设置失败，请重试")), qPrintable(hint->text()));
  // The typed 44,20 must not appear as the current angle when the camera has refused it.
  QCOMPARE(shown->text(), QStringLiteral("当前陀螺仪抓图角度:30,60"));

  drive.sim->withState([](sim::CameraState &s) { s.refusedCommands.clear(); });
  // The fields still hold 44 and 20, so this click sends the same values again; only the camera's
  // consent has changed.
  QTest::mouseClick(set, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(set->isEnabled() && hint->text() != QStringLiteral("开始设置，请稍后..."), 10000);
  QVERIFY2(shownInFull(hint, QStringLiteral("设置成功")), qPrintable(hint->text()));
  QCOMPARE(shown->text(), QStringLiteral("当前陀螺仪抓图角度:44,20"));
}

void BenchWindowTest::theMonitorMarksSilenceAndWrongChecksums() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  drive.trigger("actionTrafficMonitor");
  TrafficMonitor *monitor = nullptr;
  QTRY_VERIFY((monitor = drive.window->findChild<TrafficMonitor *>()) && monitor->isVisible());
  auto *table = monitor->findChild<QTableView *>("tv_traffic");
  QAbstractItemModel *rows = table->model();
  // The reading is taken to be the last column, whatever columns come before it.
  const int reading = rows->columnCount() - 1;
  // The rows whose reading holds text, each marked as an error or not.
  auto rowsWith = [&](const QString &text) {
    // The size of the list is the number of matching rows, and its values tell whether they are
    // marked. An empty list means no such row; one containing false means that a row was left
    // unmarked.
    QList<bool> marked;
    for (int row = 0; row < rows->rowCount(); ++row)
      if (rows->index(row, reading).data().toString().contains(text))
        marked << rows->index(row, 0).data(TrafficModel::errorRole).toBool();
    return marked;
  };

  drive.sim->injectFault(sim::Fault::badChecksum, 1);
  drive.press("btn_heartbeat");
  QTRY_VERIFY(!rowsWith(QStringLiteral("校验错误")).isEmpty());
  QCOMPARE(rowsWith(QStringLiteral("校验错误")).front(), true);
  // A damaged reply is still a reply, so the request must not be counted as unanswered too.
  QVERIFY(rowsWith(QStringLiteral("无应答")).isEmpty());

  // A silent camera: each attempt of the heartbeat is marked, the last once
  // the line has been quiet a while.
  drive.sim->injectFault(sim::Fault::silence, -1);
  // The earlier heartbeat is already in the count, so the attempts are the difference: 1 before
  // and 4 after would make 3.
  const size_t before = drive.requestsFor(camera::command::kHeartbeat).size();
  drive.press("btn_heartbeat");
  const int attempts = int(drive.requestsFor(camera::command::kHeartbeat).size() - before);
  // Without this an attempt count of 0 would let the next wait pass on an empty list, and the loop
  // at the end would check nothing.
  QVERIFY(attempts >= 1);
  QTRY_VERIFY_WITH_TIMEOUT(rowsWith(QStringLiteral("无应答")).size() >= attempts, 10000);
  QVERIFY(!rowsWith(QStringLiteral("无应答")).contains(false));
  // Readable in the window as it opens.
  for (int row = 0; row < rows->rowCount(); ++row)
    if (rows->index(row, reading).data().toString().contains(QStringLiteral("无应答"))) {
      // The row may lie below the visible part of the table, where its rectangle would fall
      // outside the viewport.
      table->scrollTo(rows->index(row, reading));
      const QRect cell = table->visualRect(rows->index(row, reading));
      // The corner has to be in view and the width is judged separately, against the text that the
      // cell is meant to hold.
      QVERIFY(cell.isValid() && table->viewport()->rect().contains(cell.topLeft()));
      QVERIFY(cell.width() >= testsupport::textWidth(table, QStringLiteral("无应答 · heartbeat")));
      break;
    }
}

// Kolva speaks only its version query, its picture and the uploads; a model
// chosen again in the protocol window while the port is open brings the rest back.
void BenchWindowTest::whatTheModelDoesNotSpeakIsDisabledAndSaysWhy() {
  drive.startSim(sim::Model::kolva);
  QVERIFY(drive.startWindowAndOpen());
  QVERIFY(shownInFull(drive.widget<QLabel>("label_slaveinfo"), QStringLiteral("当前从机地址:3 · Kolva静态")));
  // The same words for buttons and menu entries, so one text is compared for all of them.
  const QString why = QStringLiteral("Kolva静态 摄像头不支持此操作（它只支持获取版本号、拍照和升级）");
  const char *const buttons[] = {"btn_heartbeat", "btn_modelinfo"};
  const char *const actions[] = {"actionSnSet",   "actionPwmHeatSet",    "actionInstallLocation",
                                 "actionCaptureDegree", "actionactionPicRateSet", "actionOpenCloseDoor",
                                 "actionReboot",  "actionResetFactory"};
  for (const char *name : buttons) {
    QVERIFY2(!drive.enabled(name), name);
    QCOMPARE(drive.widget<QWidget>(name)->toolTip(), why);
  }
  for (const char *name : actions) {
    QVERIFY2(!drive.action(name)->isEnabled(), name);
    QCOMPARE(drive.action(name)->toolTip(), why);
  }
  // Qt menus do not show the tooltips of their entries by default. With this off, the reason would
  // be set but nobody could read it.
  QVERIFY(drive.widget<QMenu>("menu_2")->toolTipsVisible());
  for (const char *name : {"btn_appversion", "btn_takepic", "btn_appupdate", "btn_firewareupdate", "btn_modelupdate"})
    QVERIFY2(drive.enabled(name), name);
  // A picture run and back: still as the model has it.
  drive.press("btn_takepic");
  // The run disables controls while it works and gives them back afterwards. Giving back all of
  // them would enable what the model cannot do.
  for (const char *name : buttons) QVERIFY2(!drive.enabled(name), name);
  for (const char *name : actions) QVERIFY2(!drive.action(name)->isEnabled(), name);

  drive.trigger("actionaddress");
  SetCameraProtocol *protocol = drive.protocolWindow();
  QVERIFY(protocol);
  testsupport::clickRadioButton(protocol->findChild<QRadioButton *>("rb_pell"));
  QTest::mouseClick(protocol->findChild<QPushButton *>("btn_confirm"), Qt::LeftButton);
  QTRY_VERIFY(!drive.window->findChild<SetCameraProtocol *>());
  // The port was not reopened, so the label shows that the new model and its address took effect
  // on the open session.
  QVERIFY(shownInFull(drive.widget<QLabel>("label_slaveinfo"), QStringLiteral("当前从机地址:1 · Pell")));
  for (const char *name : buttons) {
    QVERIFY2(drive.enabled(name), name);
    // Compared with the reason only, because a control may have a tooltip of its own, as the
    // heartbeat button does with its shortcut.
    QVERIFY(drive.widget<QWidget>(name)->toolTip() != why);
  }
  for (const char *name : actions) QVERIFY2(drive.action(name)->isEnabled(), name);
}

void BenchWindowTest::keysReachThePortTheHeartbeatAndTheWindows() {
  drive.startSim(sim::Model::pell);
  // Opens the window but not the port, since opening the port is the first thing the keys have to
  // do.
  QVERIFY(drive.startWindow());
  drive.window->activateWindow();
  // Shortcuts work in the active window, so a key sent before activation could be lost.
  QVERIFY(QTest::qWaitForWindowActive(drive.window.get()));
  const std::pair<const char *, QString> tips[] = {{"btn_open", QStringLiteral("打开或关闭串口 (Ctrl+O)")},
                                                   {"btn_heartbeat", QStringLiteral("心跳测试 (Ctrl+H)")},
                                                   {"btn_appversion", QStringLiteral("获取版本号 (Ctrl+I)")},
                                                   {"btn_takepic", QStringLiteral("拍照 (Ctrl+P)")}};
  for (const auto &[name, tip] : tips) QCOMPARE(drive.widget<QWidget>(name)->toolTip(), tip);
  QCOMPARE(drive.action("actionTrafficMonitor")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
  QCOMPARE(drive.action("actionPicInfo")->toolTip(), QStringLiteral("查看排面图片 (Ctrl+L)"));
  QCOMPARE(drive.widget<QMenu>("menu_2")->title(), QStringLiteral("功能(&F)"));

  // The key goes to the native window handle and not to a button, so Qt's shortcut handling has to
  // find the control by itself.
  QTest::keyClick(drive.window->windowHandle(), Qt::Key_O, Qt::ControlModifier);
  // A button's keys press it as a click shown on screen, a moment later.
  QTRY_VERIFY(drive.portOpen());
  QTest::keyClick(drive.window->windowHandle(), Qt::Key_H, Qt::ControlModifier);
  // The open button coming back shows that the exchange has ended. A shortcut does not press a
  // disabled button, so the next key must wait for it.
  QTRY_VERIFY(drive.indicator() && drive.enabled("btn_open"));
  QVERIFY(drive.settled());
  QTest::keyClick(drive.window->windowHandle(), Qt::Key_I, Qt::ControlModifier);
  QTRY_VERIFY(drive.widget<QLabel>("tv_appversion")->text().startsWith(QStringLiteral("SDK版本:")) &&
              drive.enabled("btn_open"));
  QVERIFY(drive.settled());
  QTest::keyClick(drive.window->windowHandle(), Qt::Key_M, Qt::ControlModifier);
  QTRY_VERIFY(drive.window->findChild<TrafficMonitor *>());
  // The monitor that has just opened may have taken the activation, and Ctrl+L has to reach the
  // main window.
  drive.window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(drive.window.get()));
  QTest::keyClick(drive.window->windowHandle(), Qt::Key_L, Qt::ControlModifier);
  QTRY_VERIFY(drive.window->findChild<PicList *>());
}

// The protocol window over the main window; the main window's place and the
// monitor's size as they were left.
void BenchWindowTest::windowsOpenWhereTheyBelong() {
  drive.openWindow();
  SetCameraProtocol *protocol = drive.protocolWindow();
  QVERIFY(protocol);
  // The distance between the two centres. Its parts are added up without their signs, so 2 across
  // and -1 down make 3 and pass the limit of 4, which leaves room for rounding.
  const QPoint off = protocol->frameGeometry().center() - drive.window->frameGeometry().center();
  QVERIFY2(off.manhattanLength() <= 4, qPrintable(QString("%1,%2").arg(off.x()).arg(off.y())));
  drive.closeProtocolWindows();

  drive.window->move(130, 70);
  // Read back instead of taking 130,70 for granted, since the window system may place the window a
  // little differently.
  const QPoint place = drive.window->pos();
  drive.trigger("actionTrafficMonitor");
  TrafficMonitor *monitor = nullptr;
  QTRY_VERIFY((monitor = drive.window->findChild<TrafficMonitor *>()) && monitor->isVisible());
  monitor->resize(910, 520);
  monitor->close();
  drive.window->close();
  // The first window is destroyed, so the second cannot take the place or the size from it; both
  // must have been stored.
  drive.window.reset();

  drive.openWindow(true);
  QCOMPARE(drive.window->pos(), place);
  drive.closeProtocolWindows();
  drive.trigger("actionTrafficMonitor");
  // monitor is assigned anew here. The earlier pointer went with the first window and must not be
  // used again.
  QTRY_VERIFY((monitor = drive.window->findChild<TrafficMonitor *>()) && monitor->isVisible());
  QCOMPARE(monitor->size(), QSize(910, 520));
}

// Every version readable in full, in the room kept for it (the layout does not
// move), selectable, and 复制 puts the text on the clipboard.
void BenchWindowTest::versionsAndModelInformationAreReadableAndCopied() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  auto *versions = drive.widget<QLabel>("tv_appversion");
  auto *info = drive.widget<QLabel>("label_modelinfo");
  // Measured while the labels are still empty. Compared again after the texts have arrived, it
  // shows whether they pushed the layout about.
  const QRect versionsRoom = versions->geometry(), infoRoom = info->geometry();
  drive.press("btn_appversion");
  drive.press("btn_modelinfo");
  QCOMPARE(versions->text(),
           QStringLiteral("SDK版本:SDK_V2.6.14\n系统版本:SYS_V1.4.2_20231102\nVT-APP版本:VT_APP_V1.8.3"));
  QVERIFY(info->text().startsWith(QStringLiteral("模型信息:")));
  QCOMPARE(versions->geometry(), versionsRoom);
  QCOMPARE(info->geometry(), infoRoom);
  for (QLabel *label : {versions, info}) {
    QVERIFY(label->isVisible());
    // The height the wrapped text needs at the label's width against the height it has. More
    // needed than there is means that the last lines are cut off.
    QVERIFY2(label->heightForWidth(label->contentsRect().width()) <= label->height(),
             qPrintable(QString("%1: %2 > %3")
                            .arg(label->objectName())
                            .arg(label->heightForWidth(label->width()))
                            .arg(label->height())));
    QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
  }
  // The widest piece that cannot wrap fits beside the button.
  for (const QString &piece : versions->text().split(QRegularExpression(QStringLiteral("[\n:]"))))
    QVERIFY2(testsupport::textWidth(versions, piece) <= versions->contentsRect().width(), qPrintable(piece));

  // Emptied first, so that an earlier copy cannot make the check pass.
  QApplication::clipboard()->clear();
  drive.widget<QAction>("actionCopyVersions")->trigger();
  QCOMPARE(QApplication::clipboard()->text(), versions->text());
  drive.widget<QAction>("actionCopyModelInfo")->trigger();
  QCOMPARE(QApplication::clipboard()->text(), info->text());
}

// The picture folder chosen in 设置 takes the pictures from then on, is
// remembered and opens; the first picture run of a port session asks before
// it clears the camera, never again once told so.
void BenchWindowTest::picturesGoToTheChosenFolderAfterOneQuestion() {
  // This test answers the clearing question itself, case by case; a helper that always says Yes
  // would get in the way of the 否 below.
  boxes.reset();
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  // The choice is a stored setting, so it is switched on here and not assumed; a former "不再提示"
  // would leave the test without a question.
  setAskBeforeClearing(true);
  QTemporaryDir folder;
  {
    testsupport::FileDialogAnswerer files;
    files.choose(folder.path());
    drive.trigger("actionPictureFolder");
    QTRY_COMPARE(chosenPictureFolder(), folder.path());
    QCOMPARE(files.captions(), QStringList{QStringLiteral("选择图片文件夹")});
  }
  QVERIFY(drive.settled());
  {
    testsupport::UrlCatcher catcher;
    drive.trigger("actionOpenPictureFolder");
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
  }

  // 否: nothing is cleared, nothing taken; asked again at the next press.
  const QString question = QStringLiteral("拍照会先清除摄像头上存储的全部图片，继续？");
  // Declared before the first answer is armed, because the timers write into it until the last
  // question has come.
  QList<ClearingQuestion> asked;
  answerClearingQuestion(QMessageBox::No, false, asked);
  drive.click("btn_takepic");
  QTRY_COMPARE(asked.size(), qsizetype{1});
  QCOMPARE(asked[0].text, question);
  QCOMPARE(asked[0].defaultButton, kNo);
  QCOMPARE(asked[0].checkBox, QStringLiteral("不再提示"));
  QVERIFY(asked[0].checkBoxShown);
  QVERIFY(drive.settled());
  QVERIFY(drive.requestsFor(camera::command::kOriginDelete).empty());

  // 是: the run clears, takes, and writes into the chosen folder; not asked again this session.
  answerClearingQuestion(QMessageBox::Yes, false, asked);
  drive.click("btn_takepic");
  QTRY_COMPARE(asked.size(), qsizetype{2});
  QTRY_VERIFY_WITH_TIMEOUT(!QDir(folder.path()).entryList({"*.jpg"}, QDir::Files).isEmpty(), 15000);
  QVERIFY(drive.settled());
  // The working directory is checked as well, so that a picture written there beside the one in
  // the chosen folder does not go unnoticed.
  QVERIFY(QDir::current().entryList({"*.jpg"}, QDir::Files).isEmpty());
  // No answer is armed for this press. One without a question would go on polling and answer the
  // question of the next session.
  drive.click("btn_takepic");
  QVERIFY(drive.settled());
  QCOMPARE(asked.size(), qsizetype{2});
  // One clearing for each of the two runs that were allowed; the press answered with 否 adds none.
  QCOMPARE(drive.requestsFor(camera::command::kOriginDelete).size(), size_t{2});

  // A new port session asks again; ticked "不再提示", never after.
  drive.click("btn_open");
  // The first click closes the port and the second opens it again, which begins the new session.
  drive.click("btn_open");
  QVERIFY(drive.portOpen());
  answerClearingQuestion(QMessageBox::Yes, true, asked);
  drive.click("btn_takepic");
  QTRY_COMPARE(asked.size(), qsizetype{3});
  QVERIFY(drive.settled());
  // The tick has to reach the stored setting and not just this session, as the next reopening
  // shows.
  QVERIFY(!askBeforeClearing());
  drive.click("btn_open");
  drive.click("btn_open");
  drive.click("btn_takepic");
  QVERIFY(drive.settled());
  QCOMPARE(asked.size(), qsizetype{3});
  // Four runs have cleared the camera by now: two in the first session and one in each of the two
  // after it.
  QCOMPARE(drive.requestsFor(camera::command::kOriginDelete).size(), size_t{4});
}

// Every hint in an empty field can be read to its end.
void BenchWindowTest::placeholdersFitTheirText() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  drive.trigger("actionTrafficMonitor");
  drive.trigger("actionCaptureDegree");
  drive.trigger("actionactionPicRateSet");
  QVERIFY(drive.settled());
  QStringList checked;
  for (QWidget *top : QApplication::topLevelWidgets())
    for (QLineEdit *edit : top->findChildren<QLineEdit *>()) {
      // Fields out of sight have no settled width, and line edits that Qt builds inside other
      // widgets do not carry the et_ prefix.
      if (edit->placeholderText().isEmpty() || !edit->isVisible() || !edit->objectName().startsWith("et_")) continue;
      checked << edit->objectName();
      // The room the text really has: with contents 120 wide and text margins of 2 on both sides,
      // 116 are left.
      const int room = edit->contentsRect().width() - edit->textMargins().left() - edit->textMargins().right();
      QVERIFY2(room >= testsupport::textWidth(edit, edit->placeholderText()),
               qPrintable(QStringLiteral("%1: %2 < %3")
                              .arg(edit->objectName())
                              .arg(room)
                              .arg(testsupport::textWidth(edit, edit->placeholderText()))));
    }
  checked.sort();
  // findChildren goes down through child windows, so a field of a window owned by the main window
  // is met twice, once from each.
  checked.removeDuplicates();
  // Makes sure that the loop did look at these five fields. Had a window failed to open, the loop
  // would have passed without checking them; further fields are allowed.
  QVERIFY2(QSet<QString>(checked.begin(), checked.end())
               .contains({"et_command", "et_modelname", "et_set1_0", "et_set1_1", "et_setsn"}),
           qPrintable(checked.join('|')));
}

CAMERA_QTEST_MAIN(BenchWindowTest)
#include "benchwindow_test.moc"
