// Taking a picture while the camera's list answer takes longer than the
// worker waits for it: only silence gets there (the list waits out 200 reads).
#include <QLabel>
#include <QtTest>
#include <memory>

#include "sim/camerasim.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"
#include "support/qtestmain.h"
#include "support/qtlogcapture.h"

class MainActionsSlowTest : public QObject {
  Q_OBJECT

 private slots:
  void aWorkerThatGaveUpWaitingEndsTheRunWithoutFetching();
};

void MainActionsSlowTest::aWorkerThatGaveUpWaitingEndsTheRunWithoutFetching() {
  testsupport::MessageBoxAnswerer boxes;
  testsupport::QtLogCapture log;
  testsupport::MainWindowDriver drive;
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());

  drive.click("btn_takepic");
  // The first list request goes unanswered; the second, 10 s later, lists
  // the picture after the worker has ended its passes.
  // Polled on the interface thread, which runs the capture: its reply is in.
  QTRY_COMPARE(drive.sim->requests().size(), size_t{2});
  drive.sim->injectFault(sim::Fault::silence);
  QTRY_VERIFY_WITH_TIMEOUT(drive.requestsFor(0x07).size() == 2, 30000);
  QTRY_VERIFY_WITH_TIMEOUT(drive.enabled("btn_takepic"), 5000);

  QTest::qWait(500);
  QVERIFY(drive.requestsFor(0x09).empty());
  QVERIFY(!log.has("in timer"));
  QCOMPARE(drive.widget<QLabel>("label")->text(), QString("图片显示区"));
  QVERIFY(boxes.texts().isEmpty());
  drive.reset();
}

CAMERA_QTEST_MAIN(MainActionsSlowTest)
#include "mainactions_slow_test.moc"
