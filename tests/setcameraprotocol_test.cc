// The camera protocol window and its hexadecimal spin box, driven through
// their widgets.
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include "camera/operatorinput.h"
#include "dialogs/setcameraprotocol.h"
#include "support/qtestmain.h"
#include "support/qtwidgetclicks.h"
#include "support/qtlogcapture.h"
#include "support/visibletext.h"

namespace {

// Opens the window the way the main window does; it deletes itself on close.
struct ProtocolWindow {
  ProtocolWindow(int address, int code) : slaveAddress(address), cameraModel(code) {
    // The window gets pointers to the two fields and writes through them on confirm, so this
    // struct has to outlive it.
    window = new SetCameraProtocol(&slaveAddress, &cameraModel);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
  }
  // A window that closed has already deleted itself and left the pointer null, which makes this
  // delete do nothing; one still open is deleted here.
  ~ProtocolWindow() { delete window.data(); }

  QSpinBox *spin() const { return window->findChild<QSpinBox *>("hex_sb"); }
  // The line edit is looked up as a child because the spin box's own accessor for it is protected.
  QLineEdit *edit() const { return spin()->findChild<QLineEdit *>(); }
  QRadioButton *radio(const char *name) const { return window->findChild<QRadioButton *>(name); }
  void confirm() const { QTest::mouseClick(window->findChild<QPushButton *>("btn_confirm"), Qt::LeftButton); }

  int slaveAddress;
  int cameraModel;
  QPointer<SetCameraProtocol> window;
};

}  // namespace

// Every test builds its own ProtocolWindow, so no address or code carries over from one to the
// next. The tests type and click as an operator would, then compare the two integers the window
// was given.
class SetCameraProtocolTest : public QObject {
  Q_OBJECT

 private slots:
  void spinBoxReadsAndShowsHexadecimal_data();
  void spinBoxReadsAndShowsHexadecimal();
  void opensWithTheCurrentChoiceReadyForTyping();
  void radioButtonsSitInTheirGridCells();
  void radioClicksProposeAddresses_data();
  void radioClicksProposeAddresses();
  void confirmStoresAddressAndCode_data();
  void confirmStoresAddressAndCode();
  void addressesOutsideTheRuleAreRefusedAtConfirm_data();
  void addressesOutsideTheRuleAreRefusedAtConfirm();
  void closingWithoutConfirmStoresNothing();
  void unknownCodeShowsPellAndConfirmStoresIt();
};

void SetCameraProtocolTest::spinBoxReadsAndShowsHexadecimal_data() {
  QTest::addColumn<QString>("typed");
  // Entry can end in two ways, by Return or by the focus moving on, and both must treat the text
  // alike.
  QTest::addColumn<bool>("leaveByFocus");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<int>("value");

  // Hexadecimal ab is 10 * 16 + 11 = 171.
  QTest::newRow("letters, Return") << "ab" << false << "AB" << 171;
  QTest::newRow("letters, focus leaves") << "ab" << true << "AB" << 171;
  // Read as hexadecimal, 12 is 1 * 16 + 2 = 18.
  QTest::newRow("decimal-looking digits are hexadecimal") << "12" << false << "12" << 18;
  QTest::newRow("upper case") << "EE" << false << "EE" << 238;
  QTest::newRow("empty field") << "" << false << "0" << 0;
  QTest::newRow("empty field, focus leaves") << "" << true << "0" << 0;
  // What is no address stays as typed, and the value stays as it was.
  QTest::newRow("g kept as typed") << "g" << false << "g" << 5;
  QTest::newRow("g kept as typed, focus leaves") << "g" << true << "g" << 5;
  QTest::newRow("a third digit kept as typed") << "abc" << false << "abc" << 5;
  QTest::newRow("FFz kept as typed, focus leaves") << "FFz" << true << "FFz" << 5;
}

void SetCameraProtocolTest::spinBoxReadsAndShowsHexadecimal() {
  QFETCH(QString, typed);
  QFETCH(bool, leaveByFocus);
  QFETCH(QString, shown);
  QFETCH(int, value);

  // The window starts at 5, the value the refused rows expect to find unchanged.
  ProtocolWindow w(5, 0);
  // A widget gets the keyboard focus only in an active window, so the focus checks below depend on
  // this wait.
  QVERIFY(QTest::qWaitForWindowActive(w.window));
  QCOMPARE(w.edit()->text(), QString("5"));
  w.spin()->setFocus();
  QTRY_VERIFY(w.edit()->hasFocus());
  w.edit()->selectAll();
  // Typing an empty string would send no key at all; Backspace removes the selected text instead.
  if (typed.isEmpty())
    QTest::keyClick(w.spin(), Qt::Key_Backspace);
  else
    QTest::keyClicks(w.spin(), typed);

  // Capturing begins after the typing, so the log check sees only what the end of the entry
  // writes.
  testsupport::QtLogCapture log;
  if (leaveByFocus) {
    // The button only takes the focus here; it is not clicked, so nothing is confirmed.
    w.window->findChild<QPushButton *>("btn_confirm")->setFocus();
    QTRY_VERIFY(!w.spin()->hasFocus());
  } else {
    QTest::keyClick(w.spin(), Qt::Key_Return);
  }
  QCOMPARE(w.edit()->text(), shown);
  QCOMPARE(w.spin()->value(), value);
  if (typed == "ab") QVERIFY2(log.has("ab  here  ab"), qPrintable(log.lines().join('|')));
}

void SetCameraProtocolTest::opensWithTheCurrentChoiceReadyForTyping() {
  ProtocolWindow w(0xEE, 1);
  QCOMPARE(w.window->windowTitle(), QString("摄像头设置"));
  QCOMPARE(w.edit()->text(), QString("EE"));
  QVERIFY(w.radio("rb_orlo")->isChecked());
  // The address is not yet selected right after show; the selection comes once the window is
  // active, hence the retrying check below.
  QVERIFY(w.edit()->selectedText().isEmpty());
  QVERIFY(QTest::qWaitForWindowActive(w.window));
  QTRY_COMPARE(w.edit()->selectedText(), QString("EE"));
  QVERIFY(w.edit()->hasFocus());
  // Typing replaces the selected address.
  QTest::keyClicks(w.spin(), "1f");
  QTest::keyClick(w.spin(), Qt::Key_Return);
  QCOMPARE(w.spin()->value(), 0x1F);
}

void SetCameraProtocolTest::radioButtonsSitInTheirGridCells() {
  ProtocolWindow w(1, 0);
  auto *grid = w.window->findChild<QGridLayout *>("gridLayout");
  const std::tuple<const char *, int, int> cells[] = {
      {"rb_pell", 0, 0}, {"rb_orlo", 0, 1}, {"rb_kolva", 0, 2}, {"rb_dx", 1, 0}, {"rb_dx_dt", 1, 1}};
  QCOMPARE(grid->count(), 5);
  for (const auto &[name, row, column] : cells) {
    // The position stays at -1 when a button is not in the layout, which matches no cell, so a
    // missing button fails the comparison.
    int r = -1, c = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(w.radio(name)), &r, &c, &rowSpan, &columnSpan);
    QCOMPARE(std::make_pair(r, c), std::make_pair(row, column));
  }
}

void SetCameraProtocolTest::radioClicksProposeAddresses_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("proposed");
  QTest::newRow("Pell") << "rb_pell" << "1";
  QTest::newRow("Orlo") << "rb_orlo" << "EE";
  QTest::newRow("动销-静态") << "rb_dx" << "1";
  QTest::newRow("Kolva静态") << "rb_kolva" << "3";
  QTest::newRow("动销-动态") << "rb_dx_dt" << "2";
}

void SetCameraProtocolTest::radioClicksProposeAddresses() {
  QFETCH(QString, button);
  QFETCH(QString, proposed);
  // 0x55 is none of the proposed addresses, so each row must show a change. Code 2 is the one
  // rb_dx stands for, so that row also covers a click on the button of the current choice.
  ProtocolWindow w(0x55, 2);
  QCOMPARE(w.edit()->text(), QString("55"));
  testsupport::clickRadioButton(w.radio(qPrintable(button)));
  QVERIFY(w.radio(qPrintable(button))->isChecked());
  QCOMPARE(w.edit()->text(), proposed);
  // Only a proposal: nothing is stored until confirmed.
  QCOMPARE(w.slaveAddress, 0x55);
  QCOMPARE(w.cameraModel, 2);
}

void SetCameraProtocolTest::confirmStoresAddressAndCode_data() {
  // The codes do not follow the grid: rb_kolva sits in the first row but stores 3, while rb_dx in
  // the second stores 2.
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("code");
  QTest::newRow("Pell") << "rb_pell" << 0;
  QTest::newRow("Orlo") << "rb_orlo" << 1;
  QTest::newRow("动销-静态") << "rb_dx" << 2;
  QTest::newRow("Kolva静态") << "rb_kolva" << 3;
  QTest::newRow("动销-动态") << "rb_dx_dt" << 4;
}

void SetCameraProtocolTest::confirmStoresAddressAndCode() {
  QFETCH(QString, button);
  QFETCH(int, code);
  // The starting code always differs from the expected one, 4 for Pell and 0 for the others, so a
  // code that was never stored cannot pass.
  ProtocolWindow w(1, code == 0 ? 4 : 0);
  QVERIFY(QTest::qWaitForWindowActive(w.window));
  testsupport::clickRadioButton(w.radio(qPrintable(button)));
  // The operator edits the proposal.
  w.spin()->setFocus();
  // Without the selection the 5 would be added to the proposal rather than replace it.
  w.edit()->selectAll();
  QTest::keyClicks(w.spin(), "5");
  // No Return comes before the click: confirming must itself take the text just typed. 5 is no
  // button's proposal, so it can only come from the typing.
  w.confirm();
  QCOMPARE(w.slaveAddress, 5);
  QCOMPARE(w.cameraModel, code);
  // The window deletes itself through the event loop, so its end has to be waited for.
  QTRY_VERIFY(w.window.isNull());
}

void SetCameraProtocolTest::addressesOutsideTheRuleAreRefusedAtConfirm_data() {
  QTest::addColumn<QString>("typed");
  QTest::newRow("three digits") << "1FF";
  QTest::newRow("a letter past F") << "1FFz";
  QTest::newRow("g") << "g";
  QTest::newRow("a prefix") << "0x1";
}

// The window stays open with the rule readable; nothing is stored, and an
// address typed over the refused one is then taken.
void SetCameraProtocolTest::addressesOutsideTheRuleAreRefusedAtConfirm() {
  QFETCH(QString, typed);
  ProtocolWindow w(5, 3);
  QVERIFY(QTest::qWaitForWindowActive(w.window));
  // This changes the code as well as the address, so the checks below show that a refused address
  // holds back both.
  testsupport::clickRadioButton(w.radio("rb_orlo"));
  w.spin()->setFocus();
  w.edit()->selectAll();
  QTest::keyClicks(w.spin(), typed);
  w.confirm();
  QCOMPARE(w.edit()->text(), typed);
  QVERIFY(!w.window.isNull());
  QTRY_VERIFY(testsupport::shownInFull(w.window->findChild<QLabel *>("label_hint"),
                                       QString::fromUtf8(camera::text(camera::TextId::hexAddressRule))));
  QCOMPARE(w.slaveAddress, 5);
  QCOMPARE(w.cameraModel, 3);

  w.spin()->setFocus();
  w.edit()->selectAll();
  // The window still has Orlo chosen from before the refusal, so this confirm stores code 1
  // together with 0x1F.
  QTest::keyClicks(w.spin(), "1f");
  w.confirm();
  QTRY_VERIFY(w.window.isNull());
  QCOMPARE(w.slaveAddress, 0x1F);
  QCOMPARE(w.cameraModel, 1);
}

void SetCameraProtocolTest::closingWithoutConfirmStoresNothing() {
  ProtocolWindow w(0x1F, 1);
  testsupport::clickRadioButton(w.radio("rb_kolva"));
  QCOMPARE(w.edit()->text(), QString("3"));
  // Closing by itself only discards the proposal of 3; the address and the code keep the values
  // they had at opening.
  w.window->close();
  QTRY_VERIFY(w.window.isNull());
  QCOMPARE(w.slaveAddress, 0x1F);
  QCOMPARE(w.cameraModel, 1);
}

void SetCameraProtocolTest::unknownCodeShowsPellAndConfirmStoresIt() {
  // The buttons stand for codes 0 to 4, so 7 belongs to none and the window falls back to Pell.
  ProtocolWindow w(2, 7);
  QVERIFY(w.radio("rb_pell")->isChecked());
  // Checking the button did not propose its address.
  QCOMPARE(w.edit()->text(), QString("2"));
  // Confirming without touching anything replaces the unknown 7 by Pell's 0 and keeps the address
  // 2, although a click on Pell would have proposed 1.
  w.confirm();
  QCOMPARE(w.cameraModel, 0);
  QCOMPARE(w.slaveAddress, 2);
}

CAMERA_QTEST_MAIN(SetCameraProtocolTest)
#include "setcameraprotocol_test.moc"
