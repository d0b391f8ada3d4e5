// What the scene programs (picture-scene, upload-scene) share: a simulated
// camera on a virtual port of the scene's own, the main window opened on it as
// the window tests open it, and a run until SIGTERM or SIGINT.
#pragma once

#include <QApplication>

#include <cstdint>

#include "support/mainwindowdriver.h"

namespace scene {

// Says on standard error what went wrong in the scene; always false.
bool fail(const char *scene, const char *what);

// Starts a Pell camera paced at baud on the virtual port portName (apart from
// one that scripts/run started), opens the main window and that port at baud;
// false (said) when a step fails.
bool openCamera(testsupport::MainWindowDriver &drive, const char *scene, const char *portName, uint32_t baud);

// Runs the event loop until SIGTERM or SIGINT, then stops the camera work and
// the camera (which removes its virtual port); the loop's exit code.
int runUntilStopped(testsupport::MainWindowDriver &drive);

}  // namespace scene
