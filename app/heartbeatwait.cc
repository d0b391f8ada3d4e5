/*
 * Alternates pause and heartbeat until one is answered; with zero tries it gives false without
 * using the camera.
 */
#include "app/heartbeatwait.h"

#include "camera/camerasp.h"

bool waitForHeartbeat(CameraSp &camera, const HeartbeatWait &wait, const HeartbeatPause &pause,
                      const HeartbeatTry &tried) {
  for (int i = 0; i < wait.tries; ++i) {
    if (!pause(wait.interval)) return false;
    tried(i + 1, wait.tries);
    if (camera.testHeartBeat()) return true;
  }
  return false;
}
