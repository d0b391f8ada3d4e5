// The main window as a technician at the bench sees it, against the simulated
// camera: every status text readable beside the progress bar while work runs
// and after it.
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>
#include <memory>

#include "camera/protocol.h"
#include "sim/camerasim.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"
#include "support/qtestmain.h"
#include "support/visibletext.h"

namespace {

using testsupport::shownInFull;

}  // namespace

class BenchWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { boxes = std::make_unique<testsupport::MessageBoxAnswerer>(QMessageBox::Yes); }
  void cleanup() {
    drive.reset();
    boxes.reset();
  }

  void statusTextShowsBesideTheProgressBar();
  void statusTextStaysReadableAfterTheWork();

 private:
  QLabel *status() const { return drive.widget<QLabel>("label_status"); }
  // A camera paced at 9600 baud, so that a picture's transfer lasts.
  bool openPaced(sim::Model model) {
    drive.startSim(model, [](sim::CameraSim::Options &o) { o.baud = 9600; });
    drive.sim->withState([](sim::CameraState &s) {
      s.captureWidth = 160;
      s.captureHeight = 120;
    });
    return drive.startWindowAndOpen(model,
                                    [this] { drive.widget<QComboBox>("sel_baund")->setCurrentText("9600"); });
  }

  testsupport::MainWindowDriver drive;
  std::unique_ptr<testsupport::MessageBoxAnswerer> boxes;
};

void BenchWindowTest::statusTextShowsBesideTheProgressBar() {
  QVERIFY(openPaced(sim::Model::pell));
  drive.click("btn_takepic");
  // Each step of the run is told while it runs.
  QTRY_VERIFY(shownInFull(status(), QStringLiteral("拍照…")));
  QTRY_VERIFY(shownInFull(status(), QStringLiteral("读取图片列表…")));
  auto *bar = drive.widget<QProgressBar>("pb_transfer");
  QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 10000);
  QVERIFY2(status()->text().startsWith(QStringLiteral("获取图片 ")), qPrintable(status()->text()));
  QVERIFY(shownInFull(status(), status()->text()));
  QVERIFY(bar->width() >= testsupport::textWidth(bar, bar->text()));
  QVERIFY(drive.settled());
  QVERIFY(status()->text().isEmpty());
}

void BenchWindowTest::statusTextStaysReadableAfterTheWork() {
  drive.startSim(sim::Model::pell);
  drive.sim->withState([](sim::CameraState &s) { s.pictureRefusals[camera::command::kOriginCapture] = 1; });
  QVERIFY(drive.startWindowAndOpen());
  drive.press("btn_takepic");
  QTRY_VERIFY(shownInFull(status(), QStringLiteral("拍照失败")));
}

CAMERA_QTEST_MAIN(BenchWindowTest)
#include "benchwindow_test.moc"
