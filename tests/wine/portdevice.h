// Port devices registered in a Wine prefix's device-setup set, in the ports
// class, with the values a port driver leaves there: Wine has none of its
// own, so no COM port is listed until one is registered.
#pragma once

#include "serial/windowsapi.h"
#include <setupapi.h>

#include <string>
#include <vector>

namespace wincase {

// A value left out (nullptr) is not written at all. A device without an
// instance id gets one generated (ROOT\PORTS\0000); the others are USB
// adapters as their drivers register them.
struct PortDevice {
  const char *portName;
  const char *friendlyName;
  const char *hardwareId;
  const char *instanceId = nullptr;
  const char *maker = nullptr;
  const char *description = nullptr;
};

// Registers the devices, in order; throws std::runtime_error when one cannot
// be. They are removed again with the object unless kept, which leaves them
// in the prefix for every later program.
class RegisteredPorts {
 public:
  explicit RegisteredPorts(const std::vector<PortDevice> &devices, bool keep = false);
  ~RegisteredPorts();
  RegisteredPorts(const RegisteredPorts &) = delete;
  RegisteredPorts &operator=(const RegisteredPorts &) = delete;

 private:
  void add(const PortDevice &port);
  void setProperty(SP_DEVINFO_DATA &device, DWORD property, const std::string &value);

  HDEVINFO set_;
  bool keep_;
  std::vector<SP_DEVINFO_DATA> devices_;
};

}  // namespace wincase
