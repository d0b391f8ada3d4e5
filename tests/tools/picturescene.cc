// picture-scene: the main window, on the display of $DISPLAY, after a
// heartbeat, taking a picture from a simulated camera paced at 9600 baud, so
// that the picture's transfer lasts with its status text and progress shown;
// for scripts that take a picture of the main window at work
// (scripts/lib/screenshots.sh). Prints "picture-scene: fetching" once the
// transfer shows. The widgets are driven as the window tests drive them. Runs
// until SIGTERM or SIGINT, then stops the run and the camera (which removes
// its virtual port) and exits.
#include <signal.h>

#include <QApplication>
#include <QComboBox>
#include <QProgressBar>
#include <QTimer>
#include <atomic>
#include <cstdio>

#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"

namespace {

std::atomic<bool> stopAsked{false};

void askStop(int) { stopAsked = true; }

// The virtual port of this scene's camera, apart from one that scripts/run
// started.
constexpr char kPortName[] = "camera-sim-picture";

bool fail(const char *what) {
  std::fprintf(stderr, "picture-scene: %s\n", what);
  return false;
}

bool startPictureRun(testsupport::MainWindowDriver &drive) {
  drive.startSim(sim::Model::pell, [](sim::CameraSim::Options &o) {
    o.baud = 9600;
    o.publishName = kPortName;
  });
  if (!drive.startWindowWithDefaults()) return fail("the protocol window did not open");
  auto *ports = drive.widget<QComboBox>("sel_ports");
  const int index = ports->findData(drive.portPath());
  if (index < 0) return fail("the camera's port is not listed");
  ports->setCurrentIndex(index);
  drive.widget<QComboBox>("sel_baund")->setCurrentText("9600");
  drive.click("btn_open");
  if (!drive.portOpen()) return fail("the port did not open");
  drive.press("btn_heartbeat");
  drive.click("btn_takepic");
  auto *bar = drive.widget<QProgressBar>("pb_transfer");
  if (!QTest::qWaitFor([bar] { return bar->isVisible() && bar->value() > 0; }, 20000))
    return fail("the picture's transfer does not show");
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  ::signal(SIGTERM, askStop);
  ::signal(SIGINT, askStop);
  QApplication app(argc, argv);
  testsupport::MessageBoxAnswerer boxes;
  testsupport::MainWindowDriver drive;
  if (!startPictureRun(drive)) return 1;
  std::printf("picture-scene: fetching\n");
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
