// A machine's serial devices as sysfs shows them, in a folder of the test's
// own, and a virtual-port folder beside it: what the port listing reads in
// the tests instead of this machine's ports. No name can be under /dev.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "serial/serial.h"

namespace testsupport {

// A USB adapter's device as sysfs shows it: the tty's device link points at
// iface below the USB device folder usb, which holds the device's strings.
struct FixtureUsb {
  const char *tty;
  const char *usb;
  const char *iface;
  const char *vid, *pid, *product, *manufacturer;
  const char *serial;  // nullptr: the device has no serial number
};

// Three adapters of different makers; two of them have a serial number. The
// CDC-ACM one has its tty on the interface itself, the others one folder below.
inline const FixtureUsb kFixtureAdapters[] = {
    {"ttyFIXTUREUSB0", "usb1/1-1", "1-1:1.0/ttyFIXTUREUSB0", "0403", "6001", "FT232R USB UART", "FTDI", "A50285BI"},
    {"ttyFIXTUREUSB1", "usb1/1-3", "1-3:1.0/ttyFIXTUREUSB1", "1a86", "7523", "USB Serial", "QinHeng Electronics",
     nullptr},
    {"ttyFIXTUREACM0", "usb2/2-1", "2-1:1.0", "0483", "5740", "STM32 Virtual ComPort", "STMicroelectronics",
     "205E3372"},
};

class FixturePorts {
 public:
  // Starts empty: whatever an earlier case left in root goes.
  explicit FixturePorts(std::filesystem::path root)
      : root_(std::move(root)), sysfs_(root_ / "sys/class/tty"), virt_(root_ / "ports") {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(sysfs_);
    std::filesystem::create_directories(virt_);
    std::filesystem::permissions(virt_, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  }

  const std::filesystem::path &root() const { return root_; }
  const std::filesystem::path &sysfs() const { return sysfs_; }
  const std::filesystem::path &virt() const { return virt_; }

  // A tty with a device behind it; type is the UART type file (empty: none).
  void addTty(const std::string &name, const std::string &type, const std::filesystem::path &device = {}) const {
    const std::filesystem::path dev = device.empty() ? root_ / "devices/platform" / name : device;
    std::filesystem::create_directories(dev);
    std::filesystem::create_directories(sysfs_ / name);
    std::filesystem::create_directory_symlink(dev, sysfs_ / name / "device");
    if (!type.empty()) writeFile(sysfs_ / name / "type", type);
  }
  // The tty goes, as when its adapter is unplugged.
  void removeTty(const std::string &name) const { std::filesystem::remove_all(sysfs_ / name); }

  void addAdapter(const FixtureUsb &a) const {
    const std::filesystem::path usb = root_ / "devices/pci0000:00" / a.usb;
    writeFile(usb / "idVendor", a.vid);
    writeFile(usb / "idProduct", a.pid);
    writeFile(usb / "product", a.product);
    writeFile(usb / "manufacturer", a.manufacturer);
    if (a.serial) writeFile(usb / "serial", a.serial);
    addTty(a.tty, "", usb / a.iface);
  }

  // The adapters, an on-board UART (listed, with its driver's name), a
  // placeholder UART and a virtual console (left out).
  void addFixtureMachine() const {
    for (const FixtureUsb &a : kFixtureAdapters) addAdapter(a);
    addTty("ttyFIXTURES0", "4", root_ / "devices/pnp0/00:04");
    std::filesystem::create_directories(root_ / "bus/pnp/drivers/serial");
    std::filesystem::create_directory_symlink(root_ / "bus/pnp/drivers/serial", root_ / "devices/pnp0/00:04/driver");
    addTty("ttyFIXTURES1", "0");
    std::filesystem::create_directories(sysfs_ / "tty0");
  }

  std::vector<serial::SerialPortEntry> list() const { return serial::listSerialPorts(sysfs_.string(), virt_.string()); }

  static void writeFile(const std::filesystem::path &p, const std::string &text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text << "\n";
  }

 private:
  std::filesystem::path root_, sysfs_, virt_;
};

}  // namespace testsupport
