// upload-scene FILE [--lang zh|en]: the main window, on the display of $DISPLAY, uploading
// FILE as system firmware to a simulated camera paced at 460800 baud after a
// heartbeat and a version query, with the traffic monitor opened once the
// file's bytes flow; for
// scripts that take a picture of the monitor during an upload
// (scripts/lib/screenshots.sh). The widgets are driven as the window tests
// drive them. Runs until SIGTERM or SIGINT, then stops the upload and the
// camera (which removes its virtual port) and exits.
#include <QApplication>
#include <QFileInfo>
#include <QtTest>
#include <cstdio>
#include <string>

#include "support/filedialoganswerer.h"
#include "app/uilanguage.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"
#include "tools/scene.h"

namespace {

constexpr char kScene[] = "upload-scene";

bool startUpload(testsupport::MainWindowDriver &drive, testsupport::FileDialogAnswerer &files, const QString &file) {
  if (!scene::openCamera(drive, kScene, "camera-sim-upload", 460800)) return false;
  drive.press("btn_heartbeat");
  drive.press("btn_appversion");
  files.choose(file);
  drive.click("btn_firewarepath");
  drive.click("btn_firewareupdate");
  if (!drive.busy()) return scene::fail(kScene, "the upload did not start");
  // Opened once the raw data flows, as an operator may open it while busy.
  const bool flowing = QTest::qWaitFor(
      [&] { return drive.sim->withState([](sim::CameraState &s) { return s.uploads.firmware.received.size(); }) >= 65536; },
      20000);
  if (!flowing) return scene::fail(kScene, "the camera receives no data");
  drive.trigger("actionTrafficMonitor");
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--lang")) {
    std::fprintf(stderr, "usage: upload-scene FILE [--lang zh|en]\n");
    return 2;
  }
  QApplication app(argc, argv);
  installLanguage(app, runLanguage(QApplication::arguments()));
  testsupport::MessageBoxAnswerer boxes;
  testsupport::FileDialogAnswerer files;
  testsupport::MainWindowDriver drive;
  if (!startUpload(drive, files, QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath())) return 1;
  std::printf("upload-scene: uploading %s\n", argv[1]);
  std::fflush(stdout);
  return scene::runUntilStopped(drive);
}
