// The table of every wait and limit: its defaults are the camera's own values,
// pinned here once; a camera made after the table was changed starts with the
// changed one.
#include <gtest/gtest.h>

#include <tuple>

#include "camera/camerasp.h"
#include "camera/operationlimits.h"
#include "support/simcamera.h"

namespace {

using std::chrono::milliseconds;

// Turns the limits into a tuple so that one EXPECT_EQ compares all four values. The order here is
// the order of the numbers in the rows below. A field added to ExchangeLimits goes unchecked until
// it is added here too.
auto fields(const camera::ExchangeLimits &e) { return std::make_tuple(e.readMs, e.writeMs, e.readSize, e.attempts); }

TEST(OperationLimitsTest, TheDefaultsAreTheCamerasOwn) {
  const camera::OperationLimits l;
  struct Row {
    const char *name;
    // Refers into `l`, which has to outlive the rows; the numbers are read when fields() is called
    // in the loop.
    const camera::ExchangeLimits &exchange;
    std::tuple<uint32_t, uint32_t, int32_t, int32_t> expected;
  };
  // Each row gives read wait, write wait, read size and attempts: {50, 50, 15, 4} is 50 ms to
  // read, 50 ms to write, a size of 15 and 4 attempts. Nothing walks the struct by itself, so a
  // new exchange needs its own row.
  const Row rows[] = {
      {"heartbeat", l.heartbeat, {200, 200, 100, 1}},
      {"version read", l.versionRead, {50, 50, 15, 4}},
      {"VT version", l.vtVersion, {50, 50, 15, 5}},
      {"model information", l.modelInfo, {50, 50, 15, 10}},
      {"item read", l.itemRead, {50, 50, 100, 10}},
      {"item write", l.itemWrite, {50, 50, 100, 10}},
      {"reboot and reset", l.restart, {50, 50, 100, 10}},
      {"door", l.door, {50, 50, 0, 0}},
      {"origin capture", l.originCapture, {1000, 1000, 512, 10}},
      {"origin list", l.originList, {50, 50, 1024, 200}},
      {"picture delete", l.pictureDelete, {1000, 1000, 512, 10}},
      {"V1 capture", l.v1Capture, {1000, 1000, 512, 10}},
      {"V1 list", l.v1List, {1000, 1000, 1024, 50}},
      {"takePic delete and fetch", l.takePicStep, {1000, 1000, 512, 10}},
      {"takePic capture", l.takePicCapture, {1000, 1000, 100, 10}},
      {"takePic list", l.takePicList, {1000, 1000, 1024, 10}},
      {"Kolva property", l.kolvaProperty, {50, 50, 1000, 10}},
      {"Kolva picture", l.kolvaPicture, {50, 50, 1000, 1}},
      {"upload query", l.uploadQuery, {1000, 1000, 15, 10}},
      {"V1 upload query", l.v1UploadQuery, {1000, 1000, 15, 10}},
      {"V1 upload data", l.v1UploadData, {200, 2000, 15, 10}},
  };
  for (const Row &r : rows) EXPECT_EQ(fields(r.exchange), r.expected) << r.name;

  // The first duration comes from the table, the second is the pinned value. For the three waits
  // with tries only the interval stands here; their counts are checked at the end of the test.
  const std::pair<const char *, std::pair<milliseconds, milliseconds>> waits[] = {
      {"pause before a version read", {l.versionReadPause, milliseconds(100)}},
      {"V1 capture time", {l.v1CaptureTime, milliseconds(500)}},
      {"takePic pause", {l.takePicPause, milliseconds(1000)}},
      {"first picture byte", {l.transfer.firstByte, milliseconds(10000)}},
      {"picture silence", {l.transfer.silence, milliseconds(2000)}},
      {"picture portion", {l.picturePortion, milliseconds(50)}},
      {"capture after the clear", {l.captureAfterClear, milliseconds(100)}},
      {"list after the clear", {l.listAfterClear, milliseconds(800)}},
      {"fetch pass", {l.fetchPass, milliseconds(500)}},
      {"fetch into its pass", {l.fetchAfterPass, milliseconds(100)}},
      {"Kolva piece pause", {l.kolvaPiecePause, milliseconds(30)}},
      {"upload prepare", {l.uploadPrepare, milliseconds(2000)}},
      {"raw chunk pause", {l.rawChunkPause, milliseconds(1)}},
      {"raw receive idle", {l.rawReceiveIdle, milliseconds(5000)}},
      {"V1 query pass pause", {l.v1QueryPassPause, milliseconds(50)}},
      {"after the V1 query", {l.v1AfterQuery, milliseconds(1000)}},
      {"before the first V1 chunk", {l.v1BeforeFirstChunk, milliseconds(30)}},
      {"after firmware, each try", {l.afterFirmware.interval, milliseconds(3000)}},
      {"after an application, each try", {l.afterApp.interval, milliseconds(2000)}},
      {"after a reboot, each try", {l.afterReboot.interval, milliseconds(2000)}},
      {"quiet line", {l.quietLine, milliseconds(200)}},
      {"drain margin", {l.drainMargin, milliseconds(2000)}},
  };
  // Comparing count() makes a failure print plain milliseconds.
  for (const auto &[name, pair] : waits) EXPECT_EQ(pair.first.count(), pair.second.count()) << name;

  EXPECT_EQ(l.pictureSizeLimit, 16u * 1024 * 1024);
  EXPECT_EQ(l.appEndAttempts, 10);
  EXPECT_EQ(l.modelEndAttempts, 30);
  EXPECT_EQ(l.v1QueryPasses, 5);
  EXPECT_EQ(l.v1EndPasses, 11);
  EXPECT_EQ(l.v1EndAttempts, 30);
  // With the intervals above, the tries add up to 40 x 3 s = 120 s after firmware, 8 x 2 s = 16 s
  // after an application and 30 x 2 s = 60 s after a reboot.
  EXPECT_EQ(l.afterFirmware.tries, 40);
  EXPECT_EQ(l.afterApp.tries, 8);
  EXPECT_EQ(l.afterReboot.tries, 30);
}

// A suite of its own, because GoogleTest does not let TEST and TEST_F share one suite name, and
// OperationLimitsTest is already used with plain TEST.
class OperationLimitsCameraTest : public testsupport::SimCameraTest {};

// A shortened table reaches the cameras made after it, and their exchanges:
// one attempt of 20 ms against a silent camera.
TEST_F(OperationLimitsCameraTest, ACameraStartsWithTheTableOfItsTime) {
  // A copy, taken before the change, so that the table can be put back exactly as it was.
  const camera::OperationLimits before = camera::operationLimits();
  camera::OperationLimits shortened = before;
  shortened.itemRead = {20, 20, 100, 1};
  camera::setOperationLimits(shortened);
  // The camera at hand started with the old table, so it is dropped and a new one opened while the
  // shortened table is in force.
  cam.reset();
  openCamera();
  // The table is shared by the whole process, so it is put back as soon as the camera is open.
  // That also proves something: the check on the next line passes only if the camera kept its own
  // limits and does not look at the table again.
  camera::setOperationLimits(before);
  EXPECT_EQ(fields(cam->getLimits().itemRead), fields(shortened.itemRead));

  // Silenced after the opening, so that the fault and the measured time concern the property read
  // and not the opening.
  sim->injectFault(sim::Fault::silence);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(cam->getCommonProperty(0x0F, 0x02).kind(), camera::ResultKind::noAnswer);
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(400));  // ten attempts of 50 ms would be 500

  // The other direction: a camera opened after the table was put back must have the former limits,
  // with nothing left over from the shortened camera.
  cam.reset();
  openCamera();
  EXPECT_EQ(fields(cam->getLimits().itemRead), fields(before.itemRead));
}

}  // namespace
