// Device information, control and property commands on a COM port: CameraSp
// asks, the driver's camera answers and keeps what the commands change.
#include <gtest/gtest.h>

#include <ctime>

#include "camera/camerasp.h"
#include "wincase.h"

namespace {

using wincase::result;

// The identity reads in turn; model information in hexadecimal (it holds
// zero bytes).
TEST(Wine, DeviceReads) {
  CameraSp cam(wincase::port(), 460800);
  result("app", cam.getAppVersion());
  result("system", cam.getSystemVersion());
  result("vt", cam.getVtVersion());
  result("model", wincase::hex(cam.getModelInfo()));
  result("sn", cam.getSn());
}

// Arg 0: the serial number to write; it is read back afterwards.
TEST(Wine, SetSn) {
  CameraSp cam(wincase::port(), 460800);
  result("set", cam.setSn(wincase::arg(0)).ok() ? 1 : 0);
  result("sn", cam.getSn());
}

// The door opened, then closed, between two readings of the clock.
TEST(Wine, Door) {
  CameraSp cam(wincase::port(), 460800);
  result("before", static_cast<long long>(std::time(nullptr)));
  cam.opDoor(true);
  cam.opDoor(false);
  result("after", static_cast<long long>(std::time(nullptr)));
}

// Arg 0: "reset" for the factory reset, else the reboot.
TEST(Wine, Restart) {
  CameraSp cam(wincase::port(), 460800);
  bool done = wincase::arg(0) == "reset" ? cam.resetToFactory().ok() : cam.rebootCamera().ok();
  result("done", done ? 1 : 0);
}

// Arg 0: the property id; arg 1: how many reads (default 1), printed as
// value1, value2, ... in hexadecimal.
TEST(Wine, ReadProperty) {
  CameraSp cam(wincase::port(), 460800);
  const uint8_t id = static_cast<uint8_t>(wincase::intArg(0, 0));
  const int count = wincase::intArg(1, 1);
  for (int i = 1; i <= count; ++i) result("value" + std::to_string(i), wincase::hex(cam.getCommonProperty(id, 0x02)));
}

// Arg 0: the property id; arg 1: the value in hexadecimal.
TEST(Wine, WriteProperty) {
  CameraSp cam(wincase::port(), 460800);
  const uint8_t id = static_cast<uint8_t>(wincase::intArg(0, 0));
  result("written", cam.setCommonProperty(id, wincase::bytesArg(1), 0x03).ok() ? 1 : 0);
}

}  // namespace
