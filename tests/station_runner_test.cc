// The plan's runner on a simulated camera, opened through the serial layer:
// a whole plan passes on a sound camera and fills its record; each kind of
// fault fails or errs the step it concerns, naming the measurement; stop-on-
// fail, a lost link and the caller's stop skip the rest.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "camera/md5.h"
#include "camera/protocol.h"
#include "station/planrunner.h"
#include "support/eventually.h"
#include "support/shortlimits.h"
#include "support/simcamera.h"

namespace {

namespace fs = std::filesystem;
using station::StepStatus;
using namespace std::chrono_literals;

class PlanRunner : public testsupport::SimCameraTest {
 protected:
  station::Plan plan(const std::string &steps, const char *model = "pell") {
    std::ofstream(fs::current_path() / "fw.bin") << std::string(3000, 'f');
    const station::PlanRead read =
        station::parsePlan("name = \"检验\"\nmodel = \"" + std::string(model) + "\"\n" + steps,
                           (fs::current_path() / "plan.toml").string());
    EXPECT_TRUE(read.plan) << read.error;
    return read.plan.value_or(station::Plan{});
  }

  station::Record run(const station::Plan &p) {
    setting.port = sim->portPath();
    setting.address = 1;
    setting.folder = (fs::current_path() / "pictures").string();
    fs::create_directories(setting.folder);
    stop.hold(*cam);
    station::Record r = station::runPlan(*cam, p, setting, stop, observer);
    stop.letGo();
    return r;
  }

  static const station::StepRecord &step(const station::Record &r, const std::string &name) {
    for (const auto &s : r.steps)
      if (s.name == name) return s;
    static const station::StepRecord none;
    ADD_FAILURE() << "no step " << name;
    return none;
  }
  static const station::Measurement *measurement(const station::StepRecord &s, const std::string &name) {
    for (const auto &m : s.measurements)
      if (m.name == name) return &m;
    return nullptr;
  }

  station::RunSetting setting;
  camera::RunStop stop;
  station::RunObserver observer;
};

const char kWholePlan[] =
    "[[step]]\nkind = \"heartbeat\"\nstop-on-fail = true\n"
    "[[step]]\nkind = \"versions\"\napp = \">= 2.6\"\nsystem = \"~ ^SYS_V1\\\\.\"\nvt = \"= VT_APP_V1.8.3\"\n"
    "[[step]]\nkind = \"model-info\"\ncontains = \"shelf-det\"\n"
    "[[step]]\nkind = \"serial-number\"\npattern = \"~ ^[0-9a-f]{16}$\"\n"
    "[[step]]\nkind = \"property\"\nproperty = \"heater-duty\"\nrange = [30, 60]\n"
    "[[step]]\nkind = \"property\"\nname = \"compression\"\nproperty = \"compression-rate\"\nset = [70]\n"
    "[[step]]\nkind = \"location\"\npitch = [0, 30]\nroll = [-5, 5]\nacceleration = [900, 1100]\n"
    "[[step]]\nkind = \"picture\"\nwidth = 640\nheight = 480\nbrightness = [40, 200]\ncontrast = 30\nsharpness = 100\n"
    "[[step]]\nkind = \"reset\"\n";

TEST_F(PlanRunner, AWholePlanPassesAndFillsItsRecord) {
  std::vector<std::string> told;
  observer.stepStarted = [&](const station::PlanStep &s) { told.push_back("start " + s.name); };
  observer.measured = [&](const station::StepRecord &s, const station::Measurement &m) {
    told.push_back(s.name + " " + m.name);
  };
  observer.stepFinished = [&](const station::StepRecord &s) { told.push_back("end " + s.name); };
  setting.operatorName = "王工";
  const station::Plan p = plan(kWholePlan);
  const station::Record r = run(p);

  for (const auto &s : r.steps) EXPECT_EQ(s.status, StepStatus::pass) << s.name << ": " << s.detail;
  EXPECT_TRUE(r.passed);
  EXPECT_EQ(r.steps.size(), 9u);
  EXPECT_EQ(r.id.size(), 32u);
  EXPECT_EQ(r.serialNumber, "5be0c13a9d27f468");
  EXPECT_EQ(r.versionsBefore.app, "SDK_V2.6.14");
  EXPECT_EQ(r.versionsAfter.system, "SYS_V1.4.2_20231102");
  EXPECT_EQ(r.model, "pell");
  EXPECT_EQ(r.operatorName, "王工");
  EXPECT_EQ(r.planSha256, p.sha256);
  EXPECT_LT(r.startUtc, r.endUtc);
  // The compression rate was written, then read back (the reset at the end
  // put the camera's own back).
  const std::vector<sim::Request> writes = requestsFor(camera::command::kWriteItem);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].data, (std::vector<uint8_t>{camera::property::kCompressionRate, 70}));
  EXPECT_EQ(requestsFor(camera::command::kResetToFactory).size(), 1u);

  // The picture is kept beside the record with its digest, and judged.
  ASSERT_EQ(r.pictures.size(), 1u);
  const fs::path file = fs::path(setting.folder) / r.pictures[0].file;
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(r.pictures[0].md5, camera::md5Hex(bytes.data(), bytes.size()));
  const station::Measurement *brightness = measurement(step(r, "picture"), "meanBrightness");
  ASSERT_TRUE(brightness);
  EXPECT_EQ(*brightness->low, 40);
  EXPECT_EQ(*brightness->high, 200);
  EXPECT_EQ(step(r, "location").measurements.size(), 4u);

  // Each measurement was told as it came, inside its step.
  const std::vector<std::string> pictureTold(
      std::find(told.begin(), told.end(), "start picture"),
      std::find(told.begin(), told.end(), "end picture") + 1);
  EXPECT_EQ(pictureTold, (std::vector<std::string>{"start picture", "picture decoded", "picture width",
                                                    "picture height", "picture meanBrightness", "picture contrast",
                                                    "picture sharpness", "picture oneColour", "end picture"}));
}

// A failed measurement fails its step and the record, and the run goes on.
TEST_F(PlanRunner, AFailureNamesTheMeasurementAndTheRunGoesOn) {
  sim->withState([](sim::CameraState &s) {
    s.heaterDuty = 60;
    s.captureWidth = 320;
    s.captureHeight = 240;
  });
  const station::Record r = run(plan(
      "[[step]]\nkind = \"versions\"\napp = \"= SDK_V2.7.0\"\n"
      "[[step]]\nkind = \"property\"\nproperty = \"heater-duty\"\nrange = [30, 50]\n"
      "[[step]]\nkind = \"picture\"\nwidth = 640\n"
      "[[step]]\nkind = \"heartbeat\"\n"));
  EXPECT_FALSE(r.passed);
  EXPECT_EQ(step(r, "versions").status, StepStatus::fail);
  EXPECT_EQ(step(r, "versions").detail, "app \"SDK_V2.6.14\" 不满足 = SDK_V2.7.0");
  EXPECT_EQ(step(r, "property").detail, "heater-duty 60 不满足 30–50");
  EXPECT_EQ(step(r, "picture").status, StepStatus::fail);
  EXPECT_NE(step(r, "picture").detail.find("width 320 px 不满足 = 640"), std::string::npos) << step(r, "picture").detail;
  EXPECT_EQ(step(r, "heartbeat").status, StepStatus::pass);
}

TEST_F(PlanRunner, StopOnFailSkipsTheRest) {
  const station::Record r = run(plan(
      "[[step]]\nkind = \"model-info\"\ncontains = \"resnet\"\nstop-on-fail = true\n"
      "[[step]]\nkind = \"heartbeat\"\n[[step]]\nkind = \"reset\"\n"));
  EXPECT_EQ(r.steps[0].status, StepStatus::fail);
  EXPECT_EQ(r.steps[1].status, StepStatus::skipped);
  EXPECT_EQ(r.steps[2].status, StepStatus::skipped);
  EXPECT_TRUE(requestsFor(camera::command::kResetToFactory).empty());
  EXPECT_FALSE(r.passed);
}

// The camera's side: silence fails the heartbeat's measurement; a picture
// whose bytes differ from their digest errs the picture step; a camera gone
// errs the step under way and skips the rest.
TEST_F(PlanRunner, FaultsFromTheCamerasSide) {
  cam->setLimits(testsupport::shortLimits());
  sim->withState([](sim::CameraState &s) { s.flipPictureByte = true; });
  const station::Plan p = plan("[[step]]\nkind = \"picture\"\n[[step]]\nkind = \"heartbeat\"\n");
  station::Record r = run(p);
  EXPECT_EQ(r.steps[0].status, StepStatus::error);
  EXPECT_NE(r.steps[0].detail.find("图片校验失败"), std::string::npos) << r.steps[0].detail;
  EXPECT_TRUE(r.pictures.empty());
  EXPECT_EQ(r.steps[1].status, StepStatus::pass);

  sim->injectFault(sim::Fault::silence, -1);
  r = run(plan("[[step]]\nkind = \"heartbeat\"\nstop-on-fail = true\n[[step]]\nkind = \"versions\"\napp = \"x\"\n"));
  EXPECT_EQ(r.steps[0].status, StepStatus::fail);
  ASSERT_EQ(r.steps[0].measurements.size(), 1u);
  EXPECT_EQ(r.steps[0].measurements[0].value, "否");
  EXPECT_EQ(r.steps[1].status, StepStatus::skipped);
  sim->clearFaults();

  sim->hangUp();
  r = run(plan("[[step]]\nkind = \"versions\"\napp = \"x\"\n[[step]]\nkind = \"heartbeat\"\n"));
  EXPECT_EQ(r.steps[0].status, StepStatus::error);
  EXPECT_EQ(r.steps[1].status, StepStatus::skipped);
  EXPECT_FALSE(r.passed);
}

// The caller's stop ends the run within the step under way, long before its
// own wait would have.
TEST_F(PlanRunner, TheCallersStopEndsTheRun) {
  std::thread stopper([&] {
    sim->waitForRequests(3, 10s);
    stop.request();
  });
  const auto start = std::chrono::steady_clock::now();
  const station::Record r = run(plan("[[step]]\nkind = \"door\"\nwithin = 120\n[[step]]\nkind = \"heartbeat\"\n"));
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
  EXPECT_EQ(r.steps[0].status, StepStatus::error);
  EXPECT_EQ(r.steps[0].detail, "已停止");
  EXPECT_EQ(r.steps[1].status, StepStatus::skipped);
}

// The camera stores a picture after each door notice: found, the step
// passes with the time it took; not found within the plan's time, it fails.
TEST_F(PlanRunner, TheDoorStepWaitsForANewPicture) {
  const station::Plan p = plan("[[step]]\nkind = \"door\"\nwithin = 1.5\n");
  station::Record r = run(p);
  EXPECT_EQ(r.steps[0].status, StepStatus::fail);
  ASSERT_EQ(r.steps[0].measurements.size(), 2u);
  EXPECT_EQ(r.steps[0].measurements[0].value, "无新图片");
  EXPECT_EQ(r.steps[0].measurements[0].limit, "<= 1.5 s");

  // A camera that stores a picture 300 ms after each notice.
  sim->withState([](sim::CameraState &s) { s.doorPictureDelayMs = 300; });
  r = run(p);
  EXPECT_EQ(r.steps[0].status, StepStatus::pass) << r.steps[0].detail;
  ASSERT_EQ(r.steps[0].measurements.size(), 2u);
  EXPECT_EQ(r.steps[0].measurements[1].name, "closePicture");
  EXPECT_GE(*r.steps[0].measurements[1].number, 0.3);
  EXPECT_LE(*r.steps[0].measurements[1].number, 1.5);
}

// Flashed only when the camera's version differs, then verified: a camera
// that keeps its old version after the upload fails the step.
TEST_F(PlanRunner, FlashUploadsOnlyWhenTheVersionDiffersAndVerifies) {
  camera::OperationLimits limits = cam->getLimits();
  limits.afterFirmware = {20, 100ms};
  cam->setLimits(limits);
  station::Record r = run(plan("[[step]]\nkind = \"flash\"\nupload = \"firmware\"\nfile = \"fw.bin\"\n"
                               "version = \"SYS_V1.4.2_20231102\"\n"));
  EXPECT_EQ(r.steps[0].status, StepStatus::pass) << r.steps[0].detail;
  EXPECT_EQ(measurement(r.steps[0], "uploaded")->value, "否");
  EXPECT_TRUE(requestsFor(camera::command::kFirmwareQuery).empty());

  r = run(plan("[[step]]\nkind = \"flash\"\nupload = \"firmware\"\nfile = \"fw.bin\"\nversion = \"SYS_V1.5.0\"\n"));
  EXPECT_EQ(sim->withState([](sim::CameraState &s) { return s.uploads.firmware.received.size(); }), 3000u);
  EXPECT_EQ(measurement(r.steps[0], "uploaded")->value, "是");
  EXPECT_EQ(r.steps[0].status, StepStatus::fail);
  EXPECT_EQ(r.steps[0].detail, "version \"SYS_V1.4.2_20231102\" 不满足 = \"SYS_V1.5.0\"");

  // A camera that runs the plan's image reports its version once it is back.
  const std::string image(3000, 'g');
  std::ofstream(fs::current_path() / "fw2.bin") << image;
  sim->withState([&](sim::CameraState &s) {
    s.uploads.firmwareImage = {std::vector<uint8_t>(image.begin(), image.end()), "SYS_V1.5.0"};
  });
  r = run(plan("[[step]]\nkind = \"flash\"\nupload = \"firmware\"\nfile = \"fw2.bin\"\nversion = \"SYS_V1.5.0\"\n"));
  EXPECT_EQ(r.steps[0].status, StepStatus::pass) << r.steps[0].detail;
  EXPECT_EQ(r.versionsBefore.system, "SYS_V1.4.2_20231102");
  EXPECT_EQ(r.versionsAfter.system, "SYS_V1.5.0");
}

TEST_F(PlanRunner, AUniqueSerialNumberIsAskedOfTheResults) {
  const station::Plan p = plan("[[step]]\nkind = \"serial-number\"\nunique = true\n");
  station::Record r = run(p);
  EXPECT_EQ(r.steps[0].status, StepStatus::error);
  EXPECT_NE(r.steps[0].detail.find("数据库"), std::string::npos);

  std::string asked;
  setting.serialNumberTaken = [&](const std::string &sn) -> camera::Result<bool> {
    asked = sn;
    return true;
  };
  r = run(p);
  EXPECT_EQ(asked, "5be0c13a9d27f468");
  EXPECT_EQ(r.steps[0].status, StepStatus::fail);
  EXPECT_EQ(measurement(r.steps[0], "unique")->value, "否");
}

}  // namespace

namespace {

// The other families: the Kolva camera's own dialect (its version query as
// the heartbeat, its one version, its picture) and the V1 picture lists.
struct FamilyCase {
  sim::Model model;
  const char *word;
  int address;
  const char *steps;
};

class PlanRunnerFamilies : public testing::TestWithParam<FamilyCase> {};

TEST_P(PlanRunnerFamilies, APlanPassesOnEachFamily) {
  const FamilyCase &c = GetParam();
  testsupport::LogCapture log;
  sim::CameraSim camera(testsupport::fastOptions(c.model, c.address));
  camera.withState([](sim::CameraState &s) { s.doorPictureDelayMs = 200; });
  CameraSp cam(camera.portPath(), 460800);
  cam.setSlaveAddress(c.address);
  const station::PlanRead read =
      station::parsePlan("name = \"族\"\nmodel = \"" + std::string(c.word) + "\"\n" + c.steps,
                         (fs::current_path() / "family.toml").string());
  ASSERT_TRUE(read.plan) << read.error;
  station::RunSetting setting;
  setting.folder = (fs::current_path() / c.word).string();
  fs::create_directories(setting.folder);
  camera::RunStop stop;
  const station::Record r = station::runPlan(cam, *read.plan, setting, stop);
  for (const auto &s : r.steps) EXPECT_EQ(s.status, StepStatus::pass) << s.name << ": " << s.detail;
  EXPECT_TRUE(r.passed);
  ASSERT_EQ(r.pictures.size(), 1u);
  EXPECT_TRUE(fs::is_regular_file(fs::path(setting.folder) / r.pictures[0].file));
}

INSTANTIATE_TEST_SUITE_P(
    Models, PlanRunnerFamilies,
    testing::Values(FamilyCase{sim::Model::kolva, "kolva", 3,
                               "[[step]]\nkind = \"heartbeat\"\n[[step]]\nkind = \"versions\"\napp = \"~ .\"\n"
                               "[[step]]\nkind = \"picture\"\nwidth = 640\nbrightness = [40, 200]\n"},
                    FamilyCase{sim::Model::dongxiaoDynamic, "dx-dt", 2,
                               "[[step]]\nkind = \"heartbeat\"\n[[step]]\nkind = \"picture\"\nwidth = 640\n"
                               "[[step]]\nkind = \"door\"\nwithin = 3\n"}),
    [](const testing::TestParamInfo<FamilyCase> &info) {
      return std::string(info.param.model == sim::Model::kolva ? "kolva" : "dxdt");
    });

}  // namespace

// A run's folder is named so that every system takes it (no ':' for
// Windows) and no two runs share one.
TEST(RunFolderName, CompactUtcAndAFreshId) {
  const std::string first = station::newRunFolderName(), second = station::newRunFolderName();
  EXPECT_TRUE(std::regex_match(first, std::regex("[0-9]{8}T[0-9]{6}Z-[0-9a-f]{8}"))) << first;
  EXPECT_NE(first, second);
}
