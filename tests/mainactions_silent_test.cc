// Taking a picture while the camera leaves its first list request
// unanswered: only silence gets there (the list takes every attempt, at the
// short read limits of the test table).
#include <QLabel>
#include <QtTest>
#include <memory>

#include "sim/camerasim.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"
#include "support/qtestmain.h"
#include "support/shortlimits.h"

class MainActionsSilentTest : public QObject {
  Q_OBJECT

 private slots:
  void aListLeftUnansweredIsAskedAgainAndItsPictureShown();
};

void MainActionsSilentTest::aListLeftUnansweredIsAskedAgainAndItsPictureShown() {
  const testsupport::ScopedLimits shortWaits;
  testsupport::MessageBoxAnswerer boxes;
  testsupport::MainWindowDriver drive;
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());

  // The clear and the capture are answered; the first list request is not.
  // The run, which holds the camera throughout, asks the list again and
  // fetches the picture it names.
  drive.sim->injectFault(sim::Fault::none, 2);
  drive.sim->injectFault(sim::Fault::silence);
  drive.click("btn_takepic");
  QTRY_VERIFY_WITH_TIMEOUT(drive.requestsFor(0x07).size() == 2, 30000);
  QTRY_VERIFY_WITH_TIMEOUT(drive.enabled("btn_takepic"), 15000);

  QCOMPARE(drive.requestsFor(0x09).size(), size_t{1});
  QVERIFY(!drive.widget<QLabel>("label")->pixmap().isNull());
  QVERIFY(boxes.texts().isEmpty());
  drive.reset();
}

CAMERA_QTEST_MAIN(MainActionsSilentTest)
#include "mainactions_silent_test.moc"
