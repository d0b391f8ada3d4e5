/*
 * Brings the main window up on a simulated camera, then keeps it running until a signal arrives.
 * openCamera starts the simulator first, then picks its port and baud rate in the window, giving
 * up at the first step that fails. The signal handler and runUntilStopped share one flag, which
 * ends the event loop.
 */
#include "tools/scene.h"

#include <signal.h>

#include <QComboBox>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstdio>

namespace scene {
namespace {

std::atomic<bool> stopAsked{false};

void askStop(int) { stopAsked = true; }

}  // namespace

bool fail(const char *scene, const char *what) {
  std::fprintf(stderr, "%s: %s\n", scene, what);
  return false;
}

bool openCamera(testsupport::MainWindowDriver &drive, const char *scene, const char *portName, uint32_t baud) {
  drive.startSim(sim::Model::pell, [&](sim::CameraSim::Options &o) {
    o.baud = baud;
    o.publishName = portName;
  });
  if (!drive.startWindowWithDefaults()) return fail(scene, "the protocol window did not open");
  auto *ports = drive.widget<QComboBox>("sel_ports");
  const int index = ports->findData(drive.portPath());
  if (index < 0) return fail(scene, "the camera's port is not listed");
  ports->setCurrentIndex(index);
  drive.widget<QComboBox>("sel_baund")->setCurrentText(QString::number(baud));
  drive.click("btn_open");
  if (!drive.portOpen()) return fail(scene, "the port did not open");
  return true;
}

int runUntilStopped(testsupport::MainWindowDriver &drive) {
  ::signal(SIGTERM, askStop);
  ::signal(SIGINT, askStop);
  // The flag is polled every 50 ms because a signal handler must not call into Qt; it can only
  // leave a mark.
  QTimer stopWatch;
  QObject::connect(&stopWatch, &QTimer::timeout, qApp, [] {
    if (stopAsked) QApplication::quit();
  });
  stopWatch.start(50);
  const int code = QApplication::exec();
  drive.reset();
  return code;
}

}  // namespace scene
