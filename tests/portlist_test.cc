// The port listing against a fixture tree: no test lists this machine's ports.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "camera/camerasp.h"
#include "serial/serial.h"
#include "sim/camerasim.h"
#include "support/simcamera.h"

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path &p, const std::string &text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text << "\n";
}

class PortListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::current_path() / "fixture";
    sysfs = root / "sys/class/tty";
    virt = root / "ports";
    fs::create_directories(sysfs);
    fs::create_directories(virt);
    fs::permissions(virt, fs::perms::owner_all, fs::perm_options::replace);
  }
  void TearDown() override { serial::setListingRoots("", ""); }

  // A tty with a device behind it; type is the UART type file (empty: none).
  void addTty(const std::string &name, const std::string &type, const fs::path &device = {}) {
    fs::path dev = device.empty() ? root / "devices/platform" / name : device;
    fs::create_directories(dev);
    fs::create_directories(sysfs / name);
    fs::create_directory_symlink(dev, sysfs / name / "device");
    if (!type.empty()) writeFile(sysfs / name / "type", type);
  }

  std::vector<serial::SerialPortEntry> list() { return serial::listSerialPorts(sysfs.string(), virt.string()); }

  fs::path root, sysfs, virt;
};

TEST_F(PortListTest, VirtualPortsFirstThenDevicesSortedPlaceholdersLeftOut) {
  addTty("ttyS1", "4");
  addTty("ttyS0", "0");  // placeholder UART
  fs::create_directories(sysfs / "tty0");  // virtual console: no device
  fs::path usb = root / "devices/pci0000:00/usb1/1-1";
  writeFile(usb / "idVendor", "0403");
  writeFile(usb / "idProduct", "6001");
  writeFile(usb / "product", "FT232R USB UART");
  addTty("ttyUSB0", "", usb / "1-1:1.0/ttyUSB0");
  addTty("ttyLPT0", "");
  fs::create_symlink("/dev/null", virt / "camera-b");
  fs::create_symlink("/dev/null", virt / "camera-a");
  fs::create_symlink(root / "missing", virt / "stale");
  writeFile(virt / "plain-file", "x");

  auto ports = list();
  std::vector<std::string> names;
  for (const auto &p : ports) names.push_back(p.portName);
  EXPECT_EQ(names, (std::vector<std::string>{(virt / "camera-a").string(), (virt / "camera-b").string(), "ttyS1",
                                             "ttyUSB0"}));
  ASSERT_EQ(ports.size(), 4u);
  EXPECT_EQ(ports[3].friendlyName, "FT232R USB UART");
  EXPECT_EQ(ports[3].hardwareId, "0403:6001");
  EXPECT_EQ(ports[2].hardwareId, "");
}

TEST_F(PortListTest, AFolderOthersMayWriteIsIgnored) {
  fs::create_symlink("/dev/null", virt / "planted");
  fs::permissions(virt, fs::perms::owner_all | fs::perms::others_write, fs::perm_options::replace);
  EXPECT_TRUE(list().empty());
}

TEST_F(PortListTest, AutoDetectingConstructorsNeedExactlyOnePort) {
  serial::setListingRoots(sysfs.string(), virt.string());
  try {
    CameraSp cam;
    FAIL() << "opened without ports";
  } catch (const char *text) {
    EXPECT_STREQ(text, "serial unavailable");
  }

  sim::CameraSim camera(testsupport::fastOptions());
  fs::create_symlink(camera.slavePath(), virt / "camera");
  EXPECT_EQ(CameraSp::getPorts(), std::vector<std::string>{(virt / "camera").string()});
  {
    CameraSp cam(uint32_t{115200});
    EXPECT_TRUE(cam.testHeartBeat());
  }

  fs::create_symlink("/dev/null", virt / "other");
  try {
    CameraSp cam(uint32_t{9600});
    FAIL() << "opened one of two ports";
  } catch (const char *text) {
    EXPECT_STREQ(text, "serial port size>1");
  }
}

TEST(PortListDefault, SimulatorPublishesItsPortInTheRuntimeFolder) {
  sim::CameraSim::Options o = testsupport::fastOptions();
  o.publishFolder = serial::virtualPortDir();
  std::string link;
  {
    sim::CameraSim camera(o);
    link = camera.portPath();
    auto ports = serial::listSerialPorts(fs::current_path().string() + "/no-sysfs", serial::virtualPortDir());
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].portName, link);
    CameraSp cam(link, 460800);
    EXPECT_TRUE(cam.testHeartBeat());
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

}  // namespace
