// picture-scene [--lang zh|en]: the main window, on the display of $DISPLAY, after a
// heartbeat, taking a picture from a simulated camera paced at 9600 baud, so
// that the picture's transfer lasts with its status text and progress shown;
// for scripts that take a picture of the main window at work
// (scripts/lib/screenshots.sh). Prints "picture-scene: fetching" once the
// transfer shows. The widgets are driven as the window tests drive them. Runs
// until SIGTERM or SIGINT, then stops the run and the camera (which removes
// its virtual port) and exits.
#include <QApplication>
#include <QProgressBar>
#include <QtTest>
#include <cstdio>

#include "app/uilanguage.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"
#include "tools/scene.h"

namespace {

constexpr char kScene[] = "picture-scene";

bool startPictureRun(testsupport::MainWindowDriver &drive) {
  if (!scene::openCamera(drive, kScene, "camera-sim-picture", 9600)) return false;
  drive.press("btn_heartbeat");
  drive.click("btn_takepic");
  auto *bar = drive.widget<QProgressBar>("pb_transfer");
  if (!QTest::qWaitFor([bar] { return bar->isVisible() && bar->value() > 0; }, 20000))
    return scene::fail(kScene, "the picture's transfer does not show");
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  installLanguage(app, runLanguage(QApplication::arguments()));
  testsupport::MessageBoxAnswerer boxes;
  testsupport::MainWindowDriver drive;
  if (!startPictureRun(drive)) return 1;
  std::printf("picture-scene: fetching\n");
  std::fflush(stdout);
  return scene::runUntilStopped(drive);
}
