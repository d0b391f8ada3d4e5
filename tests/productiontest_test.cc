// The production-test window opened from the main window's 功能 menu, on
// the simulated camera: the sample plan passes with its steps and the
// picture shown, a wrong picture fails naming the measurement, 取消 stops a
// run, the plan and the operator are remembered, no port is said; the
// camera's earlier records come from the results database.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <fstream>

#include "production/productiontest.h"
#include "sim/camerasim.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"
#include "support/qtestmain.h"
#include "support/visibletext.h"

namespace {

// Built from the source folder given at compile time, so the plan is found whatever the working
// directory is.
const QString kSamplePlan = QStringLiteral(CAMERA_SOURCE_DIR "/station/plans/sample.toml");

}  // namespace

// Each case drives a main window of its own and reaches the production-test window as its child,
// finding widgets by object name. Renaming a widget therefore breaks these cases at run time, not
// at compile time.
class ProductionTestTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { boxes = std::make_unique<testsupport::MessageBoxAnswerer>(); }
  // The windows go first, so a message box shown while they close would still find its answerer.
  void cleanup() {
    drive.reset();
    boxes.reset();
  }

  void theSamplePlanPassesWithItsStepsAndPicture();
  void aWrongPictureFailsNamingTheMeasurement();
  void cancelStopsTheRun();
  void thePlanAndTheOperatorAreRemembered();
  void withoutAPortItSaysSo();

 private:
  // The window opened from the menu, with plan chosen.
  ProductionTest *open(const QString &plan);
  QString verdict() const { return window->findChild<QLabel *>("label_verdict")->text(); }
  QTreeWidget *steps() const { return window->findChild<QTreeWidget *>("tv_steps"); }
  // Without the recursive flag findItems looks at top-level items only, so a measurement's line is
  // not taken for a step. Gives null while the step is not listed, which callers that poll have to
  // check.
  QTreeWidgetItem *step(const QString &name) const {
    const QList<QTreeWidgetItem *> found = steps()->findItems(name, Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.front();
  }

  testsupport::MainWindowDriver drive;
  std::unique_ptr<testsupport::MessageBoxAnswerer> boxes;
  // Owned by the main window; valid only after open() in the same case, and only until that window
  // is closed or drive is reset.
  ProductionTest *window = nullptr;
};

// Gives null when the menu action brought up no window, so that the caller's QVERIFY fails
// cleanly.
ProductionTest *ProductionTestTest::open(const QString &plan) {
  drive.trigger("actionProductionTest");
  window = drive.window->findChild<ProductionTest *>();
  if (!window) return nullptr;
  window->findChild<QLineEdit *>("et_plan")->setText(plan);
  return window;
}

void ProductionTestTest::theSamplePlanPassesWithItsStepsAndPicture() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  QVERIFY(open(kSamplePlan));
  QVERIFY(window->isVisible());
  QCOMPARE(window->windowTitle(), QString("生产测试"));
  window->findChild<QLineEdit *>("et_operator")->setText("张工");
  QTest::mouseClick(window->findChild<QPushButton *>("btn_start"), Qt::LeftButton);
  // Checked before anything waits: the click returns while the run is still going on.
  QVERIFY(window->findChild<QPushButton *>("btn_cancel")->isEnabled());
  QTRY_VERIFY_WITH_TIMEOUT(testsupport::shownInFull(window->findChild<QLabel *>("label_verdict"), "通过"), 60000);
  QCOMPARE(steps()->topLevelItemCount(), 8);
  for (int i = 0; i < steps()->topLevelItemCount(); ++i)
    QCOMPARE(steps()->topLevelItem(i)->text(1), QString("通过"));
  // Each measurement is a line of its step.
  QCOMPARE(step("picture")->child(3)->text(0), QString("meanBrightness"));
  QVERIFY(!window->findChild<QLabel *>("label_picture")->pixmap().isNull());
  QVERIFY(window->findChild<QLabel *>("label_figures")->text().contains("sharpness"));
  QVERIFY(!window->findChild<QPushButton *>("btn_cancel")->isEnabled());
  QVERIFY(window->findChild<QPushButton *>("btn_start")->isEnabled());
  // The history holds the camera's earlier records, not the one just made, so it is still empty
  // after the first run.
  auto *history = window->findChild<QTreeWidget *>("tv_history");
  QCOMPARE(history->topLevelItemCount(), 0);

  // Again: the camera's first record is its history now, from the database.
  QTest::mouseClick(window->findChild<QPushButton *>("btn_start"), Qt::LeftButton);
  // Waits for the history and not for the verdict, which may still read as passed from the first
  // run.
  QTRY_VERIFY_WITH_TIMEOUT(history->topLevelItemCount() == 1, 60000);
  QCOMPARE(history->topLevelItem(0)->text(1), QString("通过"));
  QCOMPARE(history->topLevelItem(0)->text(4), QString("张工"));
  QVERIFY(history->isVisible());
}

void ProductionTestTest::aWrongPictureFailsNamingTheMeasurement() {
  drive.startSim(sim::Model::pell);
  // Set before the port is opened. The plan wants a width of 640, so 320 has to fail the picture
  // step while the rest of the camera stays in order.
  drive.sim->withState([](sim::CameraState &s) {
    s.captureWidth = 320;
    s.captureHeight = 240;
  });
  QVERIFY(drive.startWindowAndOpen());
  QVERIFY(open(kSamplePlan));
  QTest::mouseClick(window->findChild<QPushButton *>("btn_start"), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(testsupport::shownInFull(window->findChild<QLabel *>("label_verdict"), "不通过"), 60000);
  QCOMPARE(step("picture")->text(1), QString("不通过"));
  QVERIFY2(step("picture")->text(4).contains("width 320 px 不满足 = 640"), qPrintable(step("picture")->text(4)));
  // The failure belongs to its own step; the heartbeat keeps its pass.
  QCOMPARE(step("heartbeat")->text(1), QString("通过"));
}

void ProductionTestTest::cancelStopsTheRun() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  // The stream is a temporary that ends with this statement, so the file is flushed and closed
  // before the window reads it. The door step waits for something that does not come, which keeps
  // the run going long enough to be stopped.
  std::ofstream("door.toml") << "name = \"门\"\n[[step]]\nkind = \"door\"\nwithin = 300\n[[step]]\nkind = \"heartbeat\"\n";
  QVERIFY(open("door.toml"));
  QTest::mouseClick(window->findChild<QPushButton *>("btn_start"), Qt::LeftButton);
  // Cancelling only once the step is under way tests a stop in the middle of a step. The null
  // check comes first because the steps may not be listed yet.
  QTRY_VERIFY(step("door") && step("door")->text(1) == "进行中…");
  QTest::mouseClick(window->findChild<QPushButton *>("btn_cancel"), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(testsupport::shownInFull(window->findChild<QLabel *>("label_verdict"), "不通过"), 30000);
  QCOMPARE(step("door")->text(4), QString("已停止"));
  // A step the run never reached is marked skipped, not failed, though the run as a whole does not
  // pass.
  QCOMPARE(step("heartbeat")->text(1), QString("跳过"));
}

void ProductionTestTest::thePlanAndTheOperatorAreRemembered() {
  QVERIFY(drive.startWindowWithDefaults());
  // No run is started with this plan, so the file need not exist; only the text of the field is
  // remembered.
  QVERIFY(open("line-a.toml"));
  window->findChild<QLineEdit *>("et_operator")->setText("李工");
  window->close();
  // The closed window is deleted later, by the event loop. Without this wait findChild could
  // return the old window, whose fields still hold the texts, and the case would prove nothing.
  QTRY_VERIFY(!drive.window->findChild<ProductionTest *>());
  drive.trigger("actionProductionTest");
  window = drive.window->findChild<ProductionTest *>();
  QVERIFY(window);
  QCOMPARE(window->findChild<QLineEdit *>("et_plan")->text(), QString("line-a.toml"));
  QCOMPARE(window->findChild<QLineEdit *>("et_operator")->text(), QString("李工"));
}

void ProductionTestTest::withoutAPortItSaysSo() {
  QVERIFY(drive.startWindowWithDefaults());
  QVERIFY(open(kSamplePlan));
  // startWindowWithDefaults leaves the port closed. The button has to stay enabled without a port,
  // or this click would do nothing and no hint would appear.
  QTest::mouseClick(window->findChild<QPushButton *>("btn_start"), Qt::LeftButton);
  QTRY_VERIFY(testsupport::shownInFull(window->findChild<QLabel *>("label_hint"), "串口未打开"));
}

CAMERA_QTEST_MAIN(ProductionTestTest)
#include "productiontest_test.moc"
