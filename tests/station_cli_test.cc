// camera-cli test against simulated cameras: the repository's sample plan
// passes on a sound camera, a camera whose picture is wrong fails naming the
// step, the measurement and its limit; the record, its picture and the JUnit
// XML are written; every bad plan is refused before any port opens.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "sim/testcard.h"

#include "support/clirun.h"

namespace {

using namespace std::chrono_literals;
using testsupport::CliProcess;
using testsupport::CliTest;
using testsupport::json;
using testsupport::readText;
using testsupport::Result;
namespace fs = std::filesystem;

const std::string kSamplePlan = std::string(CAMERA_SOURCE_DIR) + "/station/plans/sample.toml";

// The folders of the records below the port's folder.
std::vector<fs::path> recordFolders(const fs::path &portFolder) {
  std::vector<fs::path> folders;
  if (!fs::is_directory(portFolder)) return folders;
  for (const auto &entry : fs::directory_iterator(portFolder))
    if (entry.is_directory()) folders.push_back(entry.path());
  return folders;
}

class StationCli : public CliTest {};

size_t count(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(StationCli, TheSamplePlanPassesOnASoundCamera) {
  startSim("cam");
  const Result r = run({"-p", port("cam"), "-o", "out", "test", "--plan", kSamplePlan, "--junit", "junit.xml",
                        "--operator", "李工"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(cam  PASS 5be0c13a9d27f468 \(8 步, [0-9.]+ s\)\n)"))) << r.out;
  // Each step told on standard error as it ended.
  EXPECT_NE(r.err.find(": picture pass"), std::string::npos) << r.err;

  const std::vector<fs::path> records = recordFolders(fs::path("out") / "cam");
  ASSERT_EQ(records.size(), 1u);
  const json record = json::parse(readText((records[0] / "record.json").string()));
  EXPECT_EQ(record["passed"], true);
  EXPECT_EQ(record["operator"], "李工");
  EXPECT_EQ(record["serialNumber"], "5be0c13a9d27f468");
  ASSERT_EQ(record["pictures"].size(), 1u);
  EXPECT_TRUE(fs::is_regular_file(records[0] / record["pictures"][0]["file"].get<std::string>()));

  const std::string junit = readText("junit.xml");
  EXPECT_EQ(count(junit, "<testcase "), 8u) << junit;
  EXPECT_NE(junit.find("failures=\"0\" errors=\"0\" skipped=\"0\""), std::string::npos) << junit;
  EXPECT_NE(junit.find("<property name=\"operator\" value=\"李工\"/>"), std::string::npos);
}

// The pictures of a faulty camera: the run fails at the picture step, naming
// the measurement and its limit, and the other steps still pass.
TEST_F(StationCli, AFaultyPictureFailsThePictureStep) {
  const std::pair<std::function<void(sim::CameraState &)>, const char *> rows[] = {
      {[](sim::CameraState &s) { s.captureFault = sim::PictureFault::dark; },
       R"(FAIL 5be0c13a9d27f468 picture: meanBrightness [0-9.]+ 不满足 40–200)"},
      {[](sim::CameraState &s) { s.captureFault = sim::PictureFault::blurred; }, R"(picture: sharpness [0-9.]+ 不满足 >= 100)"},
      {[](sim::CameraState &s) { s.captureFault = sim::PictureFault::uniform; }, R"(oneColour "是" 不满足 = 否)"},
      {[](sim::CameraState &s) { s.captureFault = sim::PictureFault::cut; }, R"(picture: 图片无法解码)"},
      {[](sim::CameraState &s) {
         s.captureWidth = 320;
         s.captureHeight = 240;
       },
       R"(picture: width 320 px 不满足 = 640)"},
  };
  for (const auto &[fault, says] : rows) {
    sims.clear();
    startSim("cam").withState(fault);
    const Result r = run({"-p", port("cam"), "-o", "out", "--json", "test", "--plan", kSamplePlan});
    EXPECT_EQ(r.code, 1) << r.err;
    const std::vector<json> lines = testsupport::jsonLines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_EQ(lines[0]["ok"], false);
    EXPECT_TRUE(std::regex_search(lines[0]["error"].get<std::string>(), std::regex(says))) << lines[0]["error"];
    const json &steps = lines[0]["result"]["steps"];
    ASSERT_EQ(steps.size(), 8u);
    for (const json &step : steps) EXPECT_EQ(step["status"], step["name"] == "picture" ? "fail" : "pass") << step;
  }
}

// Every record goes into the results database of the output folder; a plan
// that wants the serial number unique fails a second camera that carries
// the number of one that passed.
TEST_F(StationCli, RecordsGoToTheDatabaseAndASerialNumberIsOneCameras) {
  startSim("cam");
  std::ofstream("unique.toml") << "name = \"唯一\"\n[[step]]\nkind = \"serial-number\"\nunique = true\n";
  const Result first = run({"-p", port("cam"), "-o", "unique-out", "test", "--plan", "unique.toml"});
  EXPECT_EQ(first.code, 0) << first.out << first.err;
  const Result second = run({"-p", port("cam"), "-o", "unique-out", "test", "--plan", "unique.toml"});
  EXPECT_EQ(second.code, 1) << second.err;
  EXPECT_NE(second.out.find("serial-number: unique \"否\" 不满足 = 是"), std::string::npos) << second.out;
  const Result listed = run({"-o", "unique-out", "--json", "results", "--sn", "5be0c13a9d27f468"});
  EXPECT_EQ(listed.code, 0) << listed.err;
  const std::vector<json> records = testsupport::jsonLines(listed.out);
  ASSERT_EQ(records.size(), 2u) << listed.out;
  // Oldest first: the camera that passed, then the one refused for its number.
  EXPECT_EQ(records[0]["passed"], true);
  EXPECT_EQ(records[1]["passed"], false);
}

TEST_F(StationCli, AllPortsGiveALineAndASuiteEach) {
  startSim("a");
  startSim("b");
  const Result r = run({"--all-ports", "-o", "out", "test", "--plan", kSamplePlan, "--junit", "all.xml"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(count(r.out, "PASS 5be0c13a9d27f468"), 2u) << r.out;
  EXPECT_EQ(count(readText("all.xml"), "<testsuite "), 2u);
}

// The hub station: plug, test, the line, unplug; each plug's record in a
// folder of its own, and a camera that fails makes the hub end with 1.
TEST_F(StationCli, WatchTestsEachCameraPlugged) {
  CliProcess hub({"--watch", "-o", "hub", "test", "--plan", kSamplePlan}, environment());
  ASSERT_TRUE(hub.errHas("等待摄像头接入")) << hub.err();
  startSim("good");
  ASSERT_TRUE(hub.outHas("good  PASS 5be0c13a9d27f468")) << hub.out() << hub.err();
  startSim("dark").withState([](sim::CameraState &s) { s.captureFault = sim::PictureFault::dark; });
  ASSERT_TRUE(hub.outHas("dark  FAIL 5be0c13a9d27f468 picture: meanBrightness")) << hub.out() << hub.err();
  hub.signal(SIGINT);
  EXPECT_EQ(hub.wait(20s), 1) << hub.err();
  EXPECT_EQ(count(hub.out(), "PASS"), 1u) << hub.out();
  EXPECT_EQ(count(hub.out(), "FAIL"), 1u) << hub.out();
}

// Refused before any port opens: the camera hears nothing.
TEST_F(StationCli, BadPlansAreUsageErrors) {
  startSim("cam");
  std::ofstream("unknown.toml") << "name = \"x\"\n[[step]]\nkind = \"heartbeat\"\n[[step]]\nkind = \"hartbeat\"\n";
  std::ofstream("kolva.toml") << "name = \"x\"\nmodel = \"kolva\"\n[[step]]\nkind = \"heartbeat\"\n";
  struct Row {
    std::vector<std::string> args;
    const char *says;
  };
  const std::vector<Row> rows = {
      {{"test", "--plan", "unknown.toml"}, "unknown.toml:5: 未知的步骤 \"hartbeat\""},
      {{"test", "--plan", "missing.toml"}, "无法读取计划文件 missing.toml"},
      {{"test"}, "需要 --plan"},
      {{"-m", "pell", "test", "--plan", "kolva.toml"}, "型号 kolva"},
      {{"--watch", "test", "--plan", kSamplePlan, "--junit", "j.xml"}, "--junit 不能与 --watch"},
  };
  for (const Row &row : rows) {
    std::vector<std::string> args = row.args;
    if (args.front() != "--watch") args.insert(args.begin(), {"-p", port("cam")});
    const Result r = run(args);
    EXPECT_EQ(r.code, 2) << row.says << "\n" << r.err;
    EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
  }
  EXPECT_EQ(requestsSeen(), 0u);
}

}  // namespace
