// The camera link on a COM port: CameraSp opens the port through the serial
// layer and exchanges frames with the driver's simulated camera.
#include <gtest/gtest.h>

#include "camera/camerasp.h"
#include "wincase.h"

namespace {

using wincase::result;

// Arg 0: the slave address to set (default: none set, the camera's 1); arg 1:
// how many heartbeats (default 1), each printed as heartbeatN.
TEST(Wine, Heartbeat) {
  CameraSp cam(wincase::port(), 460800);
  int address = wincase::intArg(0, -1);
  if (address >= 0) cam.setSlaveAddress(address);
  int count = wincase::intArg(1, 1);
  for (int i = 1; i <= count; ++i) result("heartbeat" + std::to_string(i), cam.testHeartBeat().ok() ? 1 : 0);
}

}  // namespace
