// What the operator types into the windows, against the simulated camera:
// every entry stays as typed, and every bad entry of every field is refused at
// the press with its reason, readable, with nothing on the wire.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "camera/operatorinput.h"
#include "dialogs/setcapturedegree.h"
#include "dialogs/setpicrate.h"
#include "dialogs/setsn.h"
#include "pictures/piclist.h"
#include "support/filedialoganswerer.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"
#include "support/qtestmain.h"
#include "support/simulatedcamera.h"
#include "support/testfiles.h"
#include "support/visibletext.h"

namespace {

// A settings window with a typed field, the button that sends it and what
// the window reads when it opens (the record is cleared after that).
struct EntryField {
  // Both the key that fieldRow looks up and the beginning of the test row's name.
  const char *name;
  // The caller owns the returned window, which has no parent.
  std::function<QWidget *(CameraSp *)> open;
  const char *edit;
  const char *button;
  // The exact number of requests to wait for before the record is cleared; too low a number would
  // let a late opening read pass for a sent entry.
  size_t readsOnOpening;
  // Fills the window's other fields with good entries.
  std::function<void(QWidget *)> othersGood;
};

// A line edit, or the serial-number window's label that shows what is written.
void setText(QWidget *window, const char *name, const QString &text) {
  if (auto *edit = window->findChild<QLineEdit *>(name))
    edit->setText(text);
  else
    window->findChild<QLabel *>(name)->setText(text);
}

// Typed key by key into a line edit (the serial-number label is set).
// False when the field does not hold what was typed.
bool type(QWidget *window, const char *name, const QString &text) {
  // Reports by return value, because QVERIFY leaves only the function it stands in and cannot be
  // used in one that returns bool.
  auto *edit = window->findChild<QLineEdit *>(name);
  if (!edit) {
    setText(window, name, text);
    return true;
  }
  edit->clear();
  QTest::keyClicks(edit, text);
  // A length limit or validator on the field would swallow keys: with room for three characters,
  // "2555" would become "255" and test a good entry instead of a bad one.
  return edit->text() == text;
}

// The angles share one window and one button, so each row fills the other angle with 20; the
// refusal can then come only from the field under test.
const EntryField kFields[] = {
    {"compression rate", [](CameraSp *c) { return new SetPicRate(nullptr, c); }, "et_setsn", "btn_setsn", 0, {}},
    {"angle A", [](CameraSp *c) { return new SetCaptureDegree(nullptr, c); }, "et_set1_0", "btn_set1", 4,
     [](QWidget *w) { setText(w, "et_set1_1", "20"); }},
    {"angle B", [](CameraSp *c) { return new SetCaptureDegree(nullptr, c); }, "et_set1_1", "btn_set1", 4,
     [](QWidget *w) { setText(w, "et_set1_0", "20"); }},
    {"serial number", [](CameraSp *c) { return new SetSN(nullptr, c); }, "et_setsn", "btn_setsn", 0, {}},
};

// Callers index kFields with the result unchecked, so a name has to match a row of the table
// exactly.
int fieldRow(const char *name) {
  for (int i = 0; i < int(std::size(kFields)); ++i)
    if (qstrcmp(kFields[i].name, name) == 0) return i;
  return -1;
}

}  // namespace

// QtTest runs the private slots as tests and calls a slot ending in _data first to get the rows of
// its namesake. The class is defined in a source file, so the .moc include at the end is needed
// for its Q_OBJECT code.
class OperatorEntriesTest : public QObject {
  Q_OBJECT

 private slots:
  void badEntriesAreRefusedWithTheirReasonAndSendNothing_data();
  void badEntriesAreRefusedWithTheirReasonAndSendNothing();
  void byteFieldsNameTheirRange();
  void modelNamesOutsideTheRuleAreRefused_data();
  void modelNamesOutsideTheRuleAreRefused();
  void closingThePortDuringACountdownAsksFirst();
  void deletingAllPicturesAsksFirst();
};

// Makes 31 rows: nine entries for each of the three byte fields and four for the serial number.
void OperatorEntriesTest::badEntriesAreRefusedWithTheirReasonAndSendNothing_data() {
  QTest::addColumn<int>("field");
  QTest::addColumn<QString>("entry");
  QTest::addColumn<QString>("refusal");

  const QString empty = "不能为空，请输入 0–255 的整数", notNumber = "请输入 0–255 的整数",
                negative = "不能为负数，请输入 0–255 的整数", outOfRange = "超出范围，请输入 0–255 的整数",
                tooLong = "过长，请输入 0–255 的整数";
  for (const char *name : {"compression rate", "angle A", "angle B"}) {
    // The compression rate keeps its own words for an empty entry.
    const QString prefix = qstrcmp(name, "compression rate") == 0 ? "" : QString(name).replace("angle ", "角度");
    // An empty prefix stands for the compression rate. For angle A the prefix is 角度A, put in front
    // of the shared reason.
    const QString emptyText = prefix.isEmpty() ? QString("字符串为空,请填写后下发") : prefix + empty;
    const int row = fieldRow(name);
    QTest::addRow("%s empty", name) << row << "" << emptyText;
    QTest::addRow("%s abc", name) << row << "abc" << prefix + notNumber;
    QTest::addRow("%s -1", name) << row << "-1" << prefix + negative;
    QTest::addRow("%s 256", name) << row << "256" << prefix + outOfRange;
    QTest::addRow("%s 300", name) << row << "300" << prefix + outOfRange;
    // The value would be 1, within the range; five characters alone get it refused. The four
    // characters of 2555 further down are still judged by value.
    QTest::addRow("%s over-long", name) << row << "00001" << prefix + tooLong;
    // Must not be cut to 1, just as 3x0 below must not be read as 3.
    QTest::addRow("%s 1.5", name) << row << "1.5" << prefix + notNumber;
    QTest::addRow("%s 3x0", name) << row << "3x0" << prefix + notNumber;
    QTest::addRow("%s 2555", name) << row << "2555" << prefix + outOfRange;
  }
  const int sn = fieldRow("serial number");
  QTest::newRow("serial number empty") << sn << "" << "字符串为空,请填写SN后下发";
  QTest::newRow("serial number with a space") << sn << "ab cd" << "序列号只能包含可见的 ASCII 字符，不含空格";
  QTest::newRow("serial number not ASCII") << sn << "序列号" << "序列号只能包含可见的 ASCII 字符，不含空格";
  // One character more than the 64 allowed.
  QTest::newRow("serial number over-long") << sn << QString(65, 'a') << "序列号过长（最多 64 个字符）";
}

void OperatorEntriesTest::badEntriesAreRefusedWithTheirReasonAndSendNothing() {
  QFETCH(int, field);
  QFETCH(QString, entry);
  QFETCH(QString, refusal);
  const EntryField &kind = kFields[field];
  // Declared before the window, so it is destroyed after it; the window holds a pointer to this
  // camera.
  testsupport::SimulatedCamera cam;
  std::unique_ptr<QWidget> window(kind.open(&cam.camera));
  window->show();
  // The opening reads have to be over before the record is cleared, or they would be counted
  // against the entry.
  QTRY_COMPARE(cam.sim.requests().size(), kind.readsOnOpening);
  auto *button = window->findChild<QPushButton *>(kind.button);
  // A click on a disabled button does nothing, and the refusal would never show.
  QTRY_VERIFY(button->isEnabled());
  cam.sim.clearRequests();

  if (kind.othersGood) kind.othersGood(window.get());
  QVERIFY(type(window.get(), kind.edit, entry));
  QTest::mouseClick(button, Qt::LeftButton);
  auto *hint = window->findChild<QLabel *>("label_hint");
  // Compared without waiting: the refusal must be set by the time the click returns. The next line
  // may wait, since it concerns what is visible on the screen.
  QCOMPARE(hint->text(), refusal);
  QTRY_VERIFY(testsupport::shownInFull(hint, refusal));
  // Keeps the event loop running, so that a request sent with a delay would be in the record
  // before it is checked.
  QTest::qWait(100);
  QVERIFY(cam.sim.requests().empty());
  QVERIFY(button->isEnabled());
}

void OperatorEntriesTest::byteFieldsNameTheirRange() {
  const std::pair<int, QString> placeholders[] = {{fieldRow("compression rate"), "请输入图片压缩率 (0–255)"},
                                                  {fieldRow("angle A"), "请输入角度A值 (0–255)"},
                                                  {fieldRow("angle B"), "请输入角度B值 (0–255)"}};
  for (const auto &[row, text] : placeholders) {
    // No camera and no show(): the placeholder has to be set by the constructor, which must
    // therefore cope with a null camera.
    std::unique_ptr<QWidget> window(kFields[row].open(nullptr));
    QCOMPARE(window->findChild<QLineEdit *>(kFields[row].edit)->placeholderText(), text);
  }
}

void OperatorEntriesTest::modelNamesOutsideTheRuleAreRefused_data() {
  QTest::addColumn<QString>("name");
  QTest::newRow("empty") << "";
  QTest::newRow("path separators, .. and a space") << "x/../中文 v2";
  QTest::newRow("slash") << "a/b";
  QTest::newRow("backslash") << "a\\b";
  QTest::newRow("..") << "..";
  // Two dots are refused even without a path separator.
  QTest::newRow(".. inside") << "model..v1";
  QTest::newRow("space") << "model v1";
  QTest::newRow("space and a suffix") << "model v2.bin";
  QTest::newRow("control character") << "model\tv1";
  QTest::newRow("not ASCII") << "模型";
  QTest::newRow("over-long") << QString(65, 'm');
}

void OperatorEntriesTest::modelNamesOutsideTheRuleAreRefused() {
  QFETCH(QString, name);
  // Both answerers are in place before the first click, since a modal dialog without an answer
  // would hold up the test.
  testsupport::MessageBoxAnswerer boxes;
  testsupport::FileDialogAnswerer files;
  testsupport::MainWindowDriver drive;
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  // A readable file is chosen, which leaves the name as the reason for the refusal.
  files.choose(QString::fromStdString(testsupport::writeFile("model.bin", testsupport::testFile(100))));
  drive.click("btn_modelpath");
  // Typed key by key where keys can type it; it stays as typed.
  auto *field = drive.widget<QLineEdit>("et_modelname");
  // Space to tilde is printable ASCII. The tab and the Chinese names fall outside and are set
  // directly; the empty name counts as typable and types nothing.
  const bool typable = std::all_of(name.begin(), name.end(), [](QChar c) { return c >= ' ' && c <= '~'; });
  if (typable)
    QTest::keyClicks(field, name);
  else
    field->setText(name);
  QCOMPARE(field->text(), name);

  drive.click("btn_modelupdate");
  // Comparing the whole list also fails if a second box appears.
  QTRY_COMPARE(boxes.texts(), QStringList{QString::fromUtf8(camera::text(camera::TextId::modelNameRule))});
  QTest::qWait(100);
  // Looks for threads that are children of the window, at any depth: a refused name must not leave
  // an upload running.
  QVERIFY(drive.window->findChildren<QThread *>().isEmpty());
  // The record was not cleared after the port was opened, so this also requires that opening sends
  // nothing.
  QVERIFY(drive.sim->requests().empty());
  QVERIFY(drive.enabled("btn_modelupdate"));
}

void OperatorEntriesTest::closingThePortDuringACountdownAsksFirst() {
  testsupport::MainWindowDriver drive;
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  drive.trigger("actionSnSet");
  auto *sn = drive.window->findChild<SetSN *>();
  QVERIFY(sn);
  // A serial number has to be there first, because an empty one is refused and no countdown would
  // begin.
  QTest::mouseClick(sn->findChild<QPushButton *>("btn_gensn"), Qt::LeftButton);
  QTest::mouseClick(sn->findChild<QPushButton *>("btn_setsn"), Qt::LeftButton);
  // The question is asked while a setting is under way, so both presses of btn_open below have to
  // fall within the countdown this text announces.
  QTRY_VERIFY(sn->findChild<QLabel *>("label_hint")->text().startsWith("SN设置中"));

  {
    // The inner block ends this answerer's life before the one that says Yes is made, so the two
    // never exist together.
    testsupport::MessageBoxAnswerer no(QMessageBox::No);
    drive.click("btn_open");
    QCOMPARE(no.texts(), QStringList{"正在设置，确定关闭串口？"});
    QVERIFY(drive.portOpen());
  }
  testsupport::MessageBoxAnswerer yes(QMessageBox::Yes);
  drive.click("btn_open");
  QCOMPARE(yes.texts(), QStringList{"正在设置，确定关闭串口？"});
  QVERIFY(!drive.portOpen());
}

// "No" sends nothing; the lines stay.
void OperatorEntriesTest::deletingAllPicturesAsksFirst() {
  testsupport::MainWindowDriver drive;
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  drive.trigger("actionPicInfo");
  QWidget *list = drive.window->findChild<PicList *>();
  QVERIFY(list);
  auto *refresh = list->findChild<QPushButton *>("btn_refresh");
  // Waits for the list's opening work to finish, so that clearing the record leaves it empty for
  // the press that follows.
  QTRY_VERIFY(refresh->isEnabled());
  drive.sim->clearRequests();

  testsupport::MessageBoxAnswerer no(QMessageBox::No);
  QTest::mouseClick(list->findChild<QPushButton *>("btn_delete_all"), Qt::LeftButton);
  QTRY_COMPARE(no.texts(), QStringList{"确定删除全部图片？"});
  QTest::qWait(100);
  QVERIFY(drive.sim->requests().empty());
  // Refresh still being enabled shows that no deletion was started after the No.
  QVERIFY(refresh->isEnabled());
}

CAMERA_QTEST_MAIN(OperatorEntriesTest)
#include "operatorentries_test.moc"
