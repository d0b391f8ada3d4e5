// The window cases under Wine (Windows side: winwindows.cc): the tool's
// windows built for Windows, on the prefix's COM port, listed as a USB
// adapter. Each case runs the window cases executable with one case, then
// judges what it printed with what the camera received and holds and the
// files in its working folder.
#include <filesystem>
#include <sstream>

#include "sim/testcard.h"
#include "winedriver.h"

namespace winedriver {

namespace {

struct WindowCase {
  std::string label;
  std::string winCase;  // the slot of WindowCases
  std::vector<std::string> args;
  sim::CameraSim::Options options;
  std::function<void(CaseRun &)> setup;  // may be empty
  std::function<void(const CaseRun &)> check;
};

void PrintTo(const WindowCase &c, std::ostream *out) { *out << c.label; }

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// The picture files a case names ("a.jpg|b.jpg"), each a JPEG in its folder.
void expectJpegs(const CaseRun &run, size_t count) {
  std::vector<std::string> names;
  std::stringstream list(run.result("files"));
  for (std::string name; std::getline(list, name, '|');) names.push_back(name);
  ASSERT_EQ(names.size(), count) << run.result("files");
  for (const std::string &name : names) {
    const Bytes file = readFile(run.dir + "/" + name);
    ASSERT_GT(file.size(), 2u) << name;
    EXPECT_EQ(file[0], 0xFF) << name;
    EXPECT_EQ(file[1], 0xD8) << name;
  }
}

// Bytes as the traffic lines write them: "AA 5A 01".
std::string spacedHex(const Bytes &bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) out += (i ? " " : "") + hex(Bytes{bytes[i]});
  return out;
}

// The Linux path of a folder of the prefix's C: drive.
std::string inPrefix(std::string windowsPath) {
  const char *prefix = std::getenv("WINEPREFIX");
  EXPECT_EQ(windowsPath.rfind("C:\\", 0), 0u) << windowsPath;
  windowsPath = windowsPath.substr(3);
  for (char &c : windowsPath)
    if (c == '\\') c = '/';
  return std::string(prefix ? prefix : "") + "/drive_c/" + windowsPath;
}

constexpr size_t kUploadSize = 192 * 1024;
const std::string kUploadFolder = "固件";

const WindowCase kWindowCases[] = {
    {"MainWindowOnTheListedPort", "mainWindow", {}, camera(),
     changeState([](sim::CameraState &s) { s.appVersion = "SDK_V2.7.0_货架"; }),
     [](const CaseRun &run) {
       const std::string &com = wineSettings().com;
       const std::string listed = run.result("listed");
       EXPECT_TRUE(contains(listed, com + " ")) << listed;
       EXPECT_TRUE(contains(listed, "FT232R USB UART, FTDI, 0403:6001")) << listed;
       EXPECT_EQ(run.result("heartbeat"), "green");
       EXPECT_FALSE(run.requestsFor(0x01).empty());
       EXPECT_EQ(run.result("versions"), "SDK版本:SDK_V2.7.0_货架|系统版本:SYS_V1.4.2_20231102|VT-APP版本:VT_APP_V1.8.3");
       EXPECT_EQ(run.result("versionsShown"), "yes");
       const std::string picture = run.result("picture");
       EXPECT_NE(picture, "hidden");
       EXPECT_NE(picture, "0x0");
       expectJpegs(run, 1);
       EXPECT_GE(run.number("monitorHeartbeats"), 1);
       // The session log of the run, under the user's local application data:
       // the port opening and the heartbeat's bytes.
       const std::string logFolder = run.result("logFolder");
       EXPECT_TRUE(contains(logFolder, "\\AppData\\Local\\Vontrel\\camera-tool")) << logFolder;
       std::vector<std::filesystem::path> logs;
       for (const auto &entry : std::filesystem::directory_iterator(inPrefix(logFolder)))
         if (entry.path().extension() == ".log") logs.push_back(entry.path());
       ASSERT_EQ(logs.size(), 1u) << "session logs in " << inPrefix(logFolder);
       const Bytes log = readFile(logs[0].string());
       const std::string text(log.begin(), log.end());
       EXPECT_TRUE(contains(text, "串口已打开 " + com)) << text.substr(0, 2000);
       EXPECT_TRUE(contains(text, spacedHex(kHeartbeatRequest))) << text.substr(0, 2000);
       EXPECT_EQ(run.result("boxes"), "");
     }},
    // Paced, so that 取消 comes part-way. The camera's raw receive gives up
    // after 2.5 s of quiet: longer than the 2 s the window waits between the
    // query and the data, and, with what the pseudo-terminal still held after
    // the stop (about 17 KB, 0.4 s at 460800 baud), well within the 5.2 s the
    // window keeps the line quiet before it is idle again.
    {"UploadStoppedAndResumed", "uploadResumes", {kUploadFolder + "\\固件包.bin"},
     [] {
       sim::CameraSim::Options o = camera();
       o.baud = 460800;
       return o;
     }(),
     [](CaseRun &run) {
       run.sim->withState([](sim::CameraState &s) { s.uploads.rawIdleMs = 2500; });
       std::filesystem::create_directories(run.dir + "/" + kUploadFolder);
       writeFile(run.dir + "/" + kUploadFolder + "/固件包.bin", binaryPattern(kUploadSize));
     },
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("cancelled"), "");
       EXPECT_EQ(run.result("status"), "升级已取消，下次升级从已传部分继续");
       EXPECT_EQ(run.result("boxes"), "升级已完成，结果:true");
       const Bytes held = run.sim->withState([](sim::CameraState &s) { return s.uploads.firmware.received; });
       expectSameBytes(held, binaryPattern(kUploadSize), "the camera's firmware");
       // Frames aside, every byte of the file crossed the line once: the
       // second upload went on from the camera's offset.
       EXPECT_LT(run.sim->bytesReceived(), kUploadSize + 2000);
     }},
    {"PictureListFetch", "pictureList", {}, camera(),
     changeState([](sim::CameraState &s) {
       s.originPictures = {sim::OriginPicture{7, 2, 45, 1700000000, sim::makeTestCard(7, 1700000000)}};
     }),
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("rows"), "1");
       const std::string viewer = run.result("viewer");
       EXPECT_NE(viewer, "hidden");
       EXPECT_NE(viewer, "0x0");
       EXPECT_EQ(run.result("files"), "7.jpg");
       expectSameBytes(readFile(run.dir + "/7.jpg"), sim::makeTestCard(7, 1700000000), "7.jpg");
       EXPECT_EQ(run.result("boxes"), "");
     }},
    {"SettingsWindowReads", "settingsWindow", {}, camera(), changeState([](sim::CameraState &s) {
       s.captureAngleA = 35;
       s.captureAngleB = 70;
     }),
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("shown"), "当前陀螺仪抓图角度:35,70");
       EXPECT_EQ(run.result("shownReadable"), "yes");
     }},
};

class WineWindowsTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WineWindowsTest, Case) {
  const WindowCase &c = GetParam();
  ASSERT_NO_FATAL_FAILURE(expectWineRun());
  CaseCamera camera(c.label, c.options);
  CaseRun &run = camera.run;
  if (c.setup) c.setup(run);
  ASSERT_FALSE(HasFatalFailure());
  // Qt's minimal platform with the Windows font database: no display, and
  // Qt's own file dialogs (Wine passes no QT_ variable on to the program).
  std::vector<std::string> program = {wineSettings().windowsExe, "-platform", "minimal:enable_fonts", c.winCase,
                                      wineSettings().com};
  program.insert(program.end(), c.args.begin(), c.args.end());
  camera.runProgram(program);
  SCOPED_TRACE("Windows side of " + c.label + ":\n" + run.output);
  ASSERT_EQ(run.exitCode, 0) << (run.exitCode == -1 ? "stopped or killed" : "failed");
  ASSERT_TRUE(contains(run.output, "PASS   : WindowCases::" + c.winCase + "()")) << "the case did not run";
  c.check(run);
}

INSTANTIATE_TEST_SUITE_P(Windows, WineWindowsTest, ::testing::ValuesIn(kWindowCases),
                         [](const ::testing::TestParamInfo<WindowCase> &info) { return info.param.label; });

}  // namespace

}  // namespace winedriver
