// camera-wine-port COMn...: registers each COMn in the prefix as a USB serial
// adapter (an FTDI FT232R), in the order given, and leaves them there, so that
// every later program lists the ports the simulated cameras are mapped to, as
// Windows lists plugged-in adapters.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "portdevice.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: camera-wine-port COMn...\n");
    return 2;
  }
  // The texts outlive the registration: PortDevice points into them.
  std::vector<std::string> friendly, instance;
  for (int i = 1; i < argc; ++i) {
    friendly.push_back("USB Serial Port (" + std::string(argv[i]) + ")");
    instance.push_back("USB\\VID_0403&PID_6001\\CAMWINE" + std::string(argv[i]));
  }
  std::vector<wincase::PortDevice> devices;
  for (int i = 1; i < argc; ++i)
    devices.push_back({argv[i], friendly[i - 1].c_str(), "FTDIBUS\\COMPORT&VID_0403&PID_6001",
                       instance[i - 1].c_str(), "FTDI", "FT232R USB UART"});
  try {
    wincase::RegisteredPorts registered(devices, true);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
