// The upload runner against the simulated camera, through the real serial
// layer: its steps, its stop between them, the wait for the camera to come
// back, and the reach it reports.
#include <gtest/gtest.h>

#include <chrono>

#include "camera/runstop.h"
#include "camera/uploadrun.h"
#include "support/eventually.h"
#include "support/uploadcamera.h"

namespace {

using camera::ResultKind;
using camera::UploadKind;
using testsupport::Bytes;
using testsupport::Kind;
using testsupport::testFile;
using testsupport::writeFile;
using namespace std::chrono_literals;

constexpr uint8_t kHeartbeat = 0x01;
constexpr int kWaitTries = 4;

// Short waits for the camera's restart: a handful of tries, soon after one another.
camera::OperationLimits shortRestartWaits() {
  camera::OperationLimits l = testsupport::shortLimits();
  l.afterFirmware = {kWaitTries, 100ms};
  l.afterApp = {kWaitTries, 100ms};
  return l;
}

UploadKind runKind(Kind kind) {
  switch (kind) {
    case Kind::firmware: return UploadKind::firmware;
    case Kind::app: return UploadKind::app;
    case Kind::model: return UploadKind::model;
    case Kind::appV1: return UploadKind::appV1;
  }
  return UploadKind::model;
}

class UploadRunTest : public testsupport::UploadCameraTest, public ::testing::WithParamInterface<Kind> {
 protected:
  testsupport::ScopedLimits waits{shortRestartWaits()};

  camera::UploadOrder orderFor(Kind kind, const std::string &path) {
    const char *name = kind == Kind::model ? testsupport::kModelName : testsupport::kV1FileName;
    return {runKind(kind), path, kind == Kind::model || kind == Kind::appV1 ? name : ""};
  }

  camera::RunStop stop;
};

// Asked once the data is sent, before the wait: the run ends there, stopped,
// and no heartbeat goes out.
TEST_P(UploadRunTest, AStopAfterTheDataEndsTheRunBeforeTheWait) {
  const Kind kind = GetParam();
  startFor(kind);
  const std::string path = writeFile("image.bin", testFile(3000));
  camera::UploadRunHooks hooks;
  hooks.uploaded = [&](const camera::Result<> &) { stop.request(); };
  int tries = 0;
  hooks.tried = [&](int, int) { ++tries; };
  const camera::UploadRunResult run = camera::runUpload(*cam, orderFor(kind, path), stop, hooks);
  EXPECT_TRUE(run.sent.ok()) << run.sent.detail();
  ASSERT_TRUE(run.reach);
  EXPECT_EQ(run.reach->reached, 3000u);
  if (camera::restartsAfterUpload(runKind(kind))) {
    EXPECT_EQ(run.ended.kind(), ResultKind::stopped);
  } else {
    // Nothing follows the upload: it ended as the camera said.
    EXPECT_TRUE(run.ended.ok());
  }
  EXPECT_FALSE(run.cameraBack);
  EXPECT_EQ(tries, 0);
  waitUntilQuiet();
  EXPECT_TRUE(requestsFor(kHeartbeat).empty());
}

// Stopped before it began: nothing is sent.
TEST_P(UploadRunTest, AStopBeforeTheRunSendsNothing) {
  const Kind kind = GetParam();
  startFor(kind);
  const std::string path = writeFile("image.bin", testFile(3000));
  stop.request();
  const camera::UploadRunResult run = camera::runUpload(*cam, orderFor(kind, path), stop);
  EXPECT_EQ(run.sent.kind(), ResultKind::stopped);
  EXPECT_EQ(run.ended.kind(), ResultKind::stopped);
  EXPECT_FALSE(run.reach);
  waitUntilQuiet();
  EXPECT_EQ(sim->bytesReceived(), 0u);
}

// Where the camera's data began and how far it came: from the offset it
// named, also when it held all of the file already.
TEST_P(UploadRunTest, AResumedUploadReportsWhereItResumedAndItsReach) {
  const Kind kind = GetParam();
  const Bytes file = testFile(5000, 3);
  for (const size_t heldBefore : {size_t{0}, size_t{2048}, file.size()}) {
    SCOPED_TRACE(heldBefore);
    startFor(kind);
    const std::string path = writeFile("image.bin", file);
    holdBefore(kind, file, heldBefore);
    // Holding all of it, the camera checks the file within the pause after the query.
    answers([](sim::UploadState &up) { up.checkMs = int(testsupport::kShortPause.count() / 4); });
    const camera::UploadRunResult run = camera::runUpload(*cam, orderFor(kind, path), stop);
    EXPECT_TRUE(run.sent.ok()) << run.sent.detail();
    ASSERT_TRUE(run.reach);
    EXPECT_EQ(run.reach->resumedAt, heldBefore);
    EXPECT_EQ(run.reach->reached, file.size());
    EXPECT_EQ(held(kind), file);
  }
}

// A line cut during the data: the reach is what went out before it.
TEST_P(UploadRunTest, ALostLinkEndsTheRunWithItsReach) {
  const Kind kind = GetParam();
  startFor(kind);
  const Bytes file = testFile(256 * 1024, 7);
  const std::string path = writeFile("big.bin", file);
  sim->hangUpAfterReceiving(40000);
  const camera::UploadRunResult run = camera::runUpload(*cam, orderFor(kind, path), stop);
  EXPECT_EQ(run.ended.kind(), ResultKind::linkLost);
  EXPECT_EQ(run.sent.kind(), ResultKind::linkLost);
  EXPECT_FALSE(run.cameraBack);
  ASSERT_TRUE(run.reach);
  EXPECT_EQ(run.reach->resumedAt, 0u);
  EXPECT_GT(run.reach->reached, 0u);
  EXPECT_LT(run.reach->reached, file.size());
  EXPECT_LE(held(kind).size(), run.reach->reached);
}

INSTANTIATE_TEST_SUITE_P(Uploads, UploadRunTest,
                         ::testing::Values(Kind::firmware, Kind::app, Kind::model, Kind::appV1),
                         [](const ::testing::TestParamInfo<Kind> &info) { return testsupport::kindName(info.param); });

// The camera restarts after a system or an application image: the run waits
// for its heartbeat, as the limits table paces it.
class UploadRunRestartTest : public UploadRunTest {};

TEST_P(UploadRunRestartTest, WaitsUntilTheCameraAnswersAgain) {
  const Kind kind = GetParam();
  auto options = testsupport::fastOptions();
  options.restartSilenceMs = 250;
  startFor(kind, options);
  const std::string path = writeFile("image.bin", testFile(1500));
  std::vector<int> tries;
  camera::UploadRunHooks hooks;
  hooks.tried = [&](int attempt, int of) {
    EXPECT_EQ(of, kWaitTries);
    tries.push_back(attempt);
  };
  const camera::UploadRunResult run = camera::runUpload(*cam, orderFor(kind, path), stop, hooks);
  EXPECT_TRUE(run.ended.ok()) << run.ended.detail();
  ASSERT_TRUE(run.cameraBack);
  EXPECT_TRUE(*run.cameraBack);
  ASSERT_FALSE(tries.empty());
  EXPECT_EQ(tries.front(), 1);
  EXPECT_GE(tries.size(), 2u);  // silent at the first try, 100 ms after the upload
}

TEST_P(UploadRunRestartTest, ACameraThatDoesNotComeBackEndsTheRunUnanswered) {
  const Kind kind = GetParam();
  auto options = testsupport::fastOptions();
  options.restartSilenceMs = 60000;
  startFor(kind, options);
  const std::string path = writeFile("image.bin", testFile(1500));
  int tries = 0;
  camera::UploadRunHooks hooks;
  hooks.tried = [&](int, int) { ++tries; };
  const camera::UploadRunResult run = camera::runUpload(*cam, orderFor(kind, path), stop, hooks);
  EXPECT_TRUE(run.sent.ok()) << run.sent.detail();
  EXPECT_EQ(run.ended.kind(), ResultKind::noAnswer);
  EXPECT_EQ(run.ended.failure().reason, "摄像头重启后未恢复应答");
  ASSERT_TRUE(run.cameraBack);
  EXPECT_FALSE(*run.cameraBack);
  EXPECT_EQ(tries, kWaitTries);
  EXPECT_TRUE(testsupport::eventually([&] { return requestsFor(kHeartbeat).size() == size_t(kWaitTries); }));
}

// A stop during the wait ends it at its next pause: no further heartbeat.
TEST_P(UploadRunRestartTest, AStopDuringTheWaitEndsIt) {
  const Kind kind = GetParam();
  auto options = testsupport::fastOptions();
  options.restartSilenceMs = 60000;
  startFor(kind, options);
  const std::string path = writeFile("image.bin", testFile(1500));
  camera::UploadRunHooks hooks;
  hooks.tried = [&](int attempt, int) {
    if (attempt == 2) stop.request();
  };
  const camera::UploadRunResult run = camera::runUpload(*cam, orderFor(kind, path), stop, hooks);
  EXPECT_EQ(run.ended.kind(), ResultKind::stopped);
  EXPECT_FALSE(run.cameraBack);
  waitUntilQuiet();
  EXPECT_EQ(requestsFor(kHeartbeat).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Uploads, UploadRunRestartTest, ::testing::Values(Kind::firmware, Kind::app),
                         [](const ::testing::TestParamInfo<Kind> &info) { return testsupport::kindName(info.param); });

}  // namespace
