// camera-wine-port COMn: registers COMn in the prefix as a USB serial
// adapter (an FTDI FT232R) and leaves it there, so that every later program
// lists the port the simulated camera is mapped to, as Windows lists a
// plugged-in adapter.
#include <cstdio>
#include <exception>
#include <string>

#include "portdevice.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: camera-wine-port COMn\n");
    return 2;
  }
  const std::string port = argv[1];
  const std::string friendly = "USB Serial Port (" + port + ")";
  const std::string instance = "USB\\VID_0403&PID_6001\\CAMWINE" + port;
  try {
    wincase::RegisteredPorts registered({{port.c_str(), friendly.c_str(), "FTDIBUS\\COMPORT&VID_0403&PID_6001",
                                          instance.c_str(), "FTDI", "FT232R USB UART"}},
                                        true);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
