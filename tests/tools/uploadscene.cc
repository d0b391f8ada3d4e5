// upload-scene FILE: the main window, on the display of $DISPLAY, uploading
// FILE as system firmware to a simulated camera paced at 460800 baud after a
// heartbeat and a version query, with the traffic monitor opened once the
// file's bytes flow; for
// scripts that take a picture of the monitor during an upload
// (scripts/lib/screenshots.sh). The widgets are driven as the window tests
// drive them. Runs until SIGTERM or SIGINT, then stops the upload and the
// camera (which removes its virtual port) and exits.
#include <signal.h>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QTimer>
#include <atomic>
#include <cstdio>

#include "support/filedialoganswerer.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"

namespace {

std::atomic<bool> stopAsked{false};

void askStop(int) { stopAsked = true; }

// The virtual port of this scene's camera, apart from one that scripts/run
// started.
constexpr char kPortName[] = "camera-sim-upload";

bool fail(const char *what) {
  std::fprintf(stderr, "upload-scene: %s\n", what);
  return false;
}

bool startUpload(testsupport::MainWindowDriver &drive, testsupport::FileDialogAnswerer &files, const QString &file) {
  drive.startSim(sim::Model::pell, [](sim::CameraSim::Options &o) {
    o.baud = 460800;
    o.publishName = kPortName;
  });
  if (!drive.startWindowWithDefaults()) return fail("the protocol window did not open");
  auto *ports = drive.widget<QComboBox>("sel_ports");
  const int index = ports->findData(drive.portPath());
  if (index < 0) return fail("the camera's port is not listed");
  ports->setCurrentIndex(index);
  drive.click("btn_open");
  if (!drive.portOpen()) return fail("the port did not open");
  drive.press("btn_heartbeat");
  drive.press("btn_appversion");
  files.choose(file);
  drive.click("btn_firewarepath");
  drive.click("btn_firewareupdate");
  if (!drive.busy()) return fail("the upload did not start");
  // Opened once the raw data flows, as an operator may open it while busy.
  const bool flowing = QTest::qWaitFor(
      [&] { return drive.sim->withState([](sim::CameraState &s) { return s.uploads.firmware.received.size(); }) >= 65536; },
      20000);
  if (!flowing) return fail("the camera receives no data");
  drive.trigger("actionTrafficMonitor");
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: upload-scene FILE\n");
    return 2;
  }
  ::signal(SIGTERM, askStop);
  ::signal(SIGINT, askStop);
  QApplication app(argc, argv);
  testsupport::MessageBoxAnswerer boxes;
  testsupport::FileDialogAnswerer files;
  testsupport::MainWindowDriver drive;
  if (!startUpload(drive, files, QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath())) return 1;
  std::printf("upload-scene: uploading %s\n", argv[1]);
  std::fflush(stdout);
  QTimer stopWatch;
  QObject::connect(&stopWatch, &QTimer::timeout, &app, [] {
    if (stopAsked) QApplication::quit();
  });
  stopWatch.start(50);
  const int code = QApplication::exec();
  drive.reset();
  return code;
}
