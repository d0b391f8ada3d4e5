// A 1 MB firmware upload at 460800 baud, the camera paced at that rate, with
// the traffic monitor open: the upload succeeds and the camera holds the
// exact file, the monitor shows the raw data as summary lines (a few rows,
// never megabytes of hex), and the interface thread never stalls. The line
// alone takes about 22 s, hence label "slow".
#include <QAbstractItemModel>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QtTest>
#include <algorithm>
#include <random>

#include "camera/heartbeatwait.h"
#include "camera/trafficlines.h"
#include "monitor/trafficmonitor.h"
#include "monitor/traffictap.h"
#include "sim/camerasim.h"
#include "support/filedialoganswerer.h"
#include "support/interfacegaps.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"
#include "support/qtestmain.h"
#include "support/testfiles.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kBaud = 460800;
constexpr size_t kFileSize = 1'000'000;
// The camera comes back within its short restart silence: tried often.
constexpr HeartbeatWait kQuickFirmwareWait{camera::OperationLimits{}.afterFirmware.tries, 50ms};

// Random bytes with frame starts (AA 5A) strewn in, which the monitor must
// still count as the upload's raw data.
std::vector<uint8_t> firmwareFile() {
  std::mt19937 random(17);
  std::vector<uint8_t> bytes(kFileSize);
  for (uint8_t &b : bytes) b = static_cast<uint8_t>(random());
  for (size_t at = 1000; at + 1 < bytes.size(); at += 4096) {
    bytes[at] = 0xAA;
    bytes[at + 1] = 0x5A;
  }
  return bytes;
}

}  // namespace

class TrafficMonitorSlowTest : public QObject {
  Q_OBJECT

 private slots:
  void aBigUploadIsAFewSummaryLinesAndTheWindowKeepsUp();
};

void TrafficMonitorSlowTest::aBigUploadIsAFewSummaryLinesAndTheWindowKeepsUp() {
  testsupport::MessageBoxAnswerer boxes;
  testsupport::FileDialogAnswerer files;
  testsupport::MainWindowDriver drive;
  drive.startSim(sim::Model::pell, [](sim::CameraSim::Options &o) { o.baud = kBaud; });
  QVERIFY(drive.startWindowAndOpen());
  drive.window->setHeartbeatWaits(kQuickFirmwareWait, camera::OperationLimits{}.afterApp);
  drive.trigger("actionTrafficMonitor");
  auto *monitor = drive.window->findChild<TrafficMonitor *>();
  QVERIFY(monitor && monitor->isVisible());
  const QAbstractItemModel *shown = monitor->findChild<QTableView *>("tv_traffic")->model();
  TrafficModel &lines = drive.window->findChild<TrafficTap *>()->model();

  const std::vector<uint8_t> file = firmwareFile();
  files.choose(QDir::current().absoluteFilePath(QString::fromStdString(testsupport::writeFile("firmware.bin", file))));
  drive.click("btn_firewarepath");

  int mostRows = 0;
  QTimer rowWatch;
  connect(&rowWatch, &QTimer::timeout, this, [&] { mostRows = std::max(mostRows, shown->rowCount()); });
  rowWatch.start(50);
  testsupport::InterfaceGaps gaps;
  QElapsedTimer elapsed;
  elapsed.start();
  drive.click("btn_firewareupdate");
  QVERIFY(drive.busy());
  QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(), QStringList{"升级已完成，结果:true"}, 90000);
  const double lineSeconds = double(kFileSize) * 10 / kBaud;
  qInfo("upload and restart wait: %.1f s for %.1f s of line time; longest interface gap %lld ms; at most %d rows",
        elapsed.elapsed() / 1000.0, lineSeconds, gaps.longestMs(), mostRows);
  QVERIFY2(gaps.longestMs() < 1000, qPrintable(QString::number(gaps.longestMs())));

  const std::vector<uint8_t> held =
      drive.sim->withState([](sim::CameraState &s) { return s.uploads.firmware.received; });
  QVERIFY(held == file);

  // The raw data is summary lines that add up to the file; every line shows
  // a few bytes of hex at most.
  // The camera's answer to the heartbeat after its restart ends the upload's lines.
  QTRY_VERIFY(!lines.allLines().empty() && lines.allLines().back()->command == "heartbeat");
  uint64_t rawBytes = 0;
  for (const camera::TrafficLine *line : lines.allLines()) {
    QVERIFY2(line->hex.size() <= 3 * camera::kHexShown + 4, line->hex.c_str());
    if (line->command != "raw") continue;
    QVERIFY(line->summary);
    QVERIFY(!line->error);
    rawBytes += line->length;
  }
  QCOMPARE(rawBytes, uint64_t{kFileSize});
  QVERIFY2(mostRows < 100 && shown->rowCount() < 100, qPrintable(QString::number(mostRows)));
  QVERIFY(elapsed.elapsed() < 2 * lineSeconds * 1000);
  drive.reset();
}

CAMERA_QTEST_MAIN(TrafficMonitorSlowTest)
#include "trafficmonitor_slow_test.moc"
