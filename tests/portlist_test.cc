// The port listing against a fixture tree: no test lists this machine's ports.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>

#include "camera/camerasp.h"
#include "serial/impl/usbinstanceid.h"
#include "serial/serial.h"
#include "sim/camerasim.h"
#include "support/fixtureports.h"
#include "support/simcamera.h"

namespace fs = std::filesystem;

namespace {

// Each case builds its own machine out of files and links below the working directory and lists
// that. The three references are bound to paths held by machine, so machine has to stay declared
// before them: members are initialised in the order of their declaration.
class PortListTest : public ::testing::Test {
 protected:
  // The roots are set by a free function and outlive the fixture object, so they are set anew
  // after each case; a folder chosen by one case would otherwise carry over to the next in the
  // same run.
  void TearDown() override { serial::setListingRoots("", ""); }

  std::vector<serial::SerialPortEntry> list() const { return machine.list(); }

  // One run of the executable runs every case in this folder.
  testsupport::FixturePorts machine{fs::current_path() / "fixture"};
  const fs::path &root = machine.root();
  const fs::path &sysfs = machine.sysfs();
  const fs::path &virt = machine.virt();
};

// The expected order is by full path among the links, then by plain name among the devices, so
// ttyFIXTURES0 stands before ttyFIXTUREUSB0 here. Putting the on-board port last is the
// drop-down's doing, not the listing's.
TEST_F(PortListTest, VirtualPortsFirstThenDevicesSortedPlaceholdersLeftOut) {
  machine.addFixtureMachine();
  machine.addTty("ttyFIXTURELPT0", "");
  // Made in reverse order, so that camera-a can come first only by sorting.
  fs::create_symlink("/dev/null", virt / "camera-b");
  fs::create_symlink("/dev/null", virt / "camera-a");
  // A link whose target does not exist, as one left behind by a simulator that ended.
  fs::create_symlink(root / "missing", virt / "stale");
  fs::create_symlink("/dev/null", virt / ".camera-c.new");  // a simulator's link before its rename
  testsupport::FixturePorts::writeFile(virt / "plain-file", "x");

  std::vector<std::string> names;
  for (const auto &p : list()) names.push_back(p.portName);
  EXPECT_EQ(names, (std::vector<std::string>{(virt / "camera-a").string(), (virt / "camera-b").string(),
                                             "ttyFIXTUREACM0", "ttyFIXTURES0", "ttyFIXTUREUSB0", "ttyFIXTUREUSB1"}));
}

// The simulator makes its link under a hidden name and renames it into place,
// also when it republishes over a new pseudo-terminal: at no moment does the
// folder hold a listable name that is not the port's own.
TEST_F(PortListTest, SimulatorLinkAppearsOnlyUnderItsOwnName) {
  // The kernel queues the events, so the simulator can live and end first and be judged
  // afterwards. Non-blocking, because the reading loop below ends when the queue is empty; a
  // blocking read would wait there forever.
  const int events = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(events, 0);
  // IN_CREATE gives the name a link is made under, IN_MOVED_TO the name a rename ends at. The
  // watch has to stand before the simulator is built, or its first link goes unseen.
  ASSERT_GE(inotify_add_watch(events, virt.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  {
    sim::CameraSim::Options o = testsupport::fastOptions();
    o.publishFolder = virt.string();
    o.publishName = "camera";
    sim::CameraSim camera(o);
    // Hanging up and reopening makes the simulator publish a second time, hence two creations and
    // two renames below.
    camera.hangUp();
    camera.reopen();
  }
  std::vector<std::string> created, renamedTo;
  // The bytes are read in place as inotify_event, so the buffer needs that type's alignment.
  alignas(inotify_event) char buffer[4096];
  for (ssize_t got; (got = read(events, buffer, sizeof buffer)) > 0;)
    for (char *at = buffer; at < buffer + got;) {
      const auto *event = reinterpret_cast<const inotify_event *>(at);
      (event->mask & IN_CREATE ? created : renamedTo).push_back(event->name);
      // Events vary in length: len counts the name with its padding. For "camera" the header takes
      // 16 bytes and the padded name 16, so the next event starts 32 bytes on.
      at += sizeof(inotify_event) + event->len;
    }
  close(events);
  EXPECT_EQ(renamedTo, (std::vector<std::string>{"camera", "camera"}));
  ASSERT_EQ(created.size(), 2u);
  // The listing leaves out names that begin with a dot, so one that runs between the creation and
  // the rename does not show the unfinished link.
  for (const std::string &name : created) EXPECT_EQ(name[0], '.') << name;
}

// One expected row: the fields of the entry as listed, and in description the text that
// describePort makes from them.
struct ListedPort {
  std::string portName;
  serial::PortKind kind;
  std::string product, manufacturer, vidPid, serialNumber;
  std::string friendlyName, hardwareId;
  std::string description;
};

TEST_F(PortListTest, EachPortSaysWhatItIs) {
  machine.addFixtureMachine();
  fs::create_symlink("/dev/null", virt / "camera");
  using serial::PortKind;
  // Rows stand in listing order, since they are compared by index. A USB adapter's friendly name
  // is its product and its hardware id repeats vidPid; the on-board port has only its driver's
  // name. The QinHeng adapter has no serial number, and its description drops that part instead of
  // showing an empty one.
  const ListedPort expected[] = {
      {(virt / "camera").string(), PortKind::simulatedCamera, "", "", "", "", "Camera simulator (camera)", "",
       "模拟摄像头"},
      {"ttyFIXTUREACM0", PortKind::usbAdapter, "STM32 Virtual ComPort", "STMicroelectronics", "0483:5740",
       "205E3372", "STM32 Virtual ComPort", "0483:5740",
       "STM32 Virtual ComPort, STMicroelectronics, 0483:5740, 序列号 205E3372"},
      {"ttyFIXTURES0", PortKind::other, "", "", "", "", "serial", "", "serial"},
      {"ttyFIXTUREUSB0", PortKind::usbAdapter, "FT232R USB UART", "FTDI", "0403:6001", "A50285BI",
       "FT232R USB UART", "0403:6001", "FT232R USB UART, FTDI, 0403:6001, 序列号 A50285BI"},
      {"ttyFIXTUREUSB1", PortKind::usbAdapter, "USB Serial", "QinHeng Electronics", "1a86:7523", "", "USB Serial",
       "1a86:7523", "USB Serial, QinHeng Electronics, 1a86:7523"},
  };
  auto ports = list();
  // Must stop the case on a mismatch: the loop runs over the listed ports, and one too many would
  // read past the end of expected.
  ASSERT_EQ(ports.size(), std::size(expected));
  for (size_t i = 0; i < ports.size(); ++i) {
    const serial::SerialPortEntry &got = ports[i];
    const ListedPort &want = expected[i];
    SCOPED_TRACE(want.portName);
    EXPECT_EQ(got.portName, want.portName);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.product, want.product);
    EXPECT_EQ(got.manufacturer, want.manufacturer);
    EXPECT_EQ(got.vidPid, want.vidPid);
    EXPECT_EQ(got.serialNumber, want.serialNumber);
    EXPECT_EQ(got.friendlyName, want.friendlyName);
    EXPECT_EQ(got.hardwareId, want.hardwareId);
    EXPECT_EQ(serial::describePort(got), want.description);
  }
}

// A listed name without a '/' opens as /dev/NAME: the fixture's names are
// nowhere there, so each open fails as a port that does not exist, by its name.
TEST_F(PortListTest, AListedFixturePortOpensByItsNameAndDoesNotExist) {
  machine.addFixtureMachine();
  auto ports = list();
  ASSERT_FALSE(ports.empty());
  for (const serial::SerialPortEntry &entry : ports) {
    // Makes sure that no real device has a fixture's name, because the next step would open it.
    ASSERT_FALSE(fs::exists(fs::symlink_status("/dev/" + entry.portName))) << entry.portName;
    try {
      serial::Serial port(entry.portName, 9600, serial::PortTimeouts(serial::PortTimeouts::max(), 50, 0, 50, 0));
      ADD_FAILURE() << entry.portName << " opened";
    } catch (const serial::IOException &e) {
      // rfind with position 0 matches only at the start, so this is a prefix test and whatever
      // follows in the message is free.
      EXPECT_EQ(std::string(e.what()).rfind("IO Exception: Specified port, " + entry.portName + ", does not exist.", 0),
                0u)
          << e.what();
      EXPECT_EQ(serial::openFailureOf(e), serial::OpenFailure::noSuchPort);
    }
  }
}

TEST_F(PortListTest, AFolderOthersMayWriteIsIgnored) {
  fs::create_symlink("/dev/null", virt / "planted");
  // Replaces the whole mode, giving 0702. The link inside is of the kind listed in the other
  // cases, so the empty list comes from the folder's mode alone.
  fs::permissions(virt, fs::perms::owner_all | fs::perms::others_write, fs::perm_options::replace);
  EXPECT_TRUE(list().empty());
}

TEST_F(PortListTest, AutoDetectingConstructorsNeedExactlyOnePort) {
  // The constructors under test are given no folder, so they find their ports through these roots.
  serial::setListingRoots(sysfs.string(), virt.string());
  try {
    CameraSp cam;
    FAIL() << "opened without ports";
  } catch (const char *text) {
    // The constructor throws a bare C string, which a handler for std::exception would not catch.
    EXPECT_STREQ(text, "serial unavailable");
  }

  sim::CameraSim camera(testsupport::fastOptions());
  // Puts the simulator's pseudo-terminal among the listed ports, as the only one.
  fs::create_symlink(camera.slavePath(), virt / "camera");
  EXPECT_EQ(CameraSp::getPorts(), std::vector<std::string>{(virt / "camera").string()});
  {
    // The explicit type picks the constructor that takes a number and no port name. The block ends
    // this camera before the next constructor is tried.
    CameraSp cam(uint32_t{115200});
    EXPECT_TRUE(cam.testHeartBeat().ok());
  }

  // With two ports listed the constructor refuses and does not pick one, even though the first
  // still leads to a working camera.
  fs::create_symlink("/dev/null", virt / "other");
  try {
    CameraSp cam(uint32_t{9600});
    FAIL() << "opened one of two ports";
  } catch (const char *text) {
    EXPECT_STREQ(text, "serial port size>1");
  }
}

// What the Windows listing reads from a device instance id (or, lacking one
// of the USB bus, from the parent device's or the hardware id).
TEST(UsbInstanceId, UsbBusSerialNumbersAndGeneratedIds) {
  struct Row {
    const char *id;
    bool usb;
    const char *vidPid, *serialNumber;
  };
  // The ids become lower-case hex joined by a colon, so VID_10C4&PID_EA60 gives 10c4:ea60. The
  // last part is the serial number unless Windows generated it, as in 5&2C3A4E1&0&2. The parts are
  // judged separately: 04G3 is not hex and leaves vidPid empty, yet the serial number X is still
  // read.
  const Row rows[] = {
      {"USB\\VID_0403&PID_6001\\A50285BI", true, "0403:6001", "A50285BI"},
      {"USB\\VID_10C4&PID_EA60\\0001", true, "10c4:ea60", "0001"},
      {"USB\\VID_1A86&PID_7523\\5&2C3A4E1&0&2", true, "1a86:7523", ""},         // generated: no serial number
      {"USB\\VID_2341&PID_8036&MI_00\\6&1A2B3C&0&0000", true, "2341:8036", ""},  // one function of a composite
      {"usb\\vid_0483&pid_5740\\205E3372", true, "0483:5740", "205E3372"},
      {"USB\\VID_0403&PID_6001&REV_0600", true, "0403:6001", ""},                   // a hardware id
      {"USB\\VID_04G3&PID_6001\\X", true, "", "X"},                               // not hex
      {"FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000", false, "", ""},               // its parent is the USB device
      {"ACPI\\PNP0501\\1", false, "", ""},
      {"", false, "", ""},
  };
  for (const Row &r : rows) {
    serial::detail::UsbInstanceId got = serial::detail::parseUsbInstanceId(r.id);
    EXPECT_EQ(got.usb, r.usb) << r.id;
    EXPECT_EQ(got.vidPid, r.vidPid) << r.id;
    EXPECT_EQ(got.serialNumber, r.serialNumber) << r.id;
  }
}

TEST(PortListDefault, SimulatorPublishesItsPortInTheRuntimeFolder) {
  sim::CameraSim::Options o = testsupport::fastOptions();
  o.publishFolder = serial::virtualPortDir();
  std::string link;
  {
    sim::CameraSim camera(o);
    link = camera.portPath();
    // The sysfs folder named here is not there, so no device of this machine is listed and the
    // simulator's link has to be the only entry.
    auto ports = serial::listSerialPorts(fs::current_path().string() + "/no-sysfs", serial::virtualPortDir());
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].portName, link);
    EXPECT_EQ(ports[0].kind, serial::PortKind::simulatedCamera);
    EXPECT_EQ(serial::describePort(ports[0]), "模拟摄像头");
    CameraSp cam(link, 460800);
    EXPECT_TRUE(cam.testHeartBeat().ok());
  }
  // symlink_status looks at the link itself. Plain exists would follow it and also report false
  // for a link left dangling.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

}  // namespace
