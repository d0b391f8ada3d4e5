// Picture operations against a camera that stays silent: each takes every
// attempt of its exchange, at the short read limits of the test table.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>

#include "camera/camerasp.h"
#include "sim/simmd5.h"
#include "sim/testcard.h"
#include "support/shortlimits.h"
#include "support/simcamera.h"

namespace {

using testsupport::Bytes;
using testsupport::joined;
using testsupport::littleEndian;
using Clock = std::chrono::steady_clock;

Bytes cameraReply(uint8_t command, const Bytes &data) { return sim::encodeFrame(0x01, command, data); }

class SilentPictureTest : public testsupport::SimCameraTest {
 protected:
  testsupport::ScopedLimits shortWaits;  // before the fixture's camera is made
};

TEST_F(SilentPictureTest, SilentCameraFailsEachOperationWithItsLine) {
  struct Case {
    const char *name;
    sim::Model model;
    std::function<bool(CameraSp &)> run;  // true: the operation reported success
    const char *line;
  };
  const Case cases[] = {
      {"origin capture", sim::Model::pell, [](CameraSp &c) { return c.originCapture().ok(); }, "error in originCapture"},
      {"origin list", sim::Model::pell, [](CameraSp &c) { return c.getOriginPicInfos().ok(); },
       "error in getOriginPicInfos cmd 0x07  0"},
      {"V1 list", sim::Model::dongxiaoDynamic, [](CameraSp &c) { return c.getPicInfosV1().ok(); },
       "error in getPicInfos cmd 0xc7  0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    cam.reset();
    sim.reset();
    startSim(testsupport::fastOptions(c.model));
    openCamera();
    log.clear();
    sim->injectFault(sim::Fault::silence);
    EXPECT_FALSE(c.run(*cam));
    EXPECT_TRUE(log.has(c.line));
  }
}

// takePic stops with false at the first step the camera leaves unanswered;
// the steps before it are scripted.
TEST_F(SilentPictureTest, TakePicStopsAtTheSilentStep) {
  const Bytes jpeg = sim::makeTestCard(5, 9);
  const uint32_t size = static_cast<uint32_t>(jpeg.size());
  auto md5 = sim::md5Of(jpeg);
  const std::vector<Bytes> steps = {
      cameraReply(0x08, {0}),
      cameraReply(0x06, {0, 5}),
      cameraReply(0x07, joined({{1, 5, 0, 0}, littleEndian(9, 4), littleEndian(size, 4), Bytes(md5.begin(), md5.end())})),
      cameraReply(0x09, joined({{0}, jpeg})),
  };
  struct Case {
    size_t answered;
    const char *line;
  };
  const Case cases[] = {
      {0, "error in takepic deletepic"},
      {1, "error in takepic cmd 0x06"},
      {2, "error in takepic cmd 0x07"},
      {4, "error in takepic deletepic"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line + std::string(" after ") + std::to_string(c.answered));
    log.clear();
    std::remove("a.jpg");
    sim->clearFaults();
    for (size_t i = 0; i < c.answered; ++i) sim->scriptReply(steps[i]);
    sim->injectFault(sim::Fault::silence, -1);
    EXPECT_FALSE(cam->takePic().ok());
    EXPECT_TRUE(log.has(c.line));
    EXPECT_EQ(std::ifstream("a.jpg").good(), c.answered == 4);
  }
}

// Orlo knows its picture commands only at 0x16 to 0x19; takePic sends the
// plain codes and so gets no answer from it.
TEST_F(SilentPictureTest, TakePicFindsNoAnswerFromOrlo) {
  cam.reset();
  sim.reset();
  startSim(testsupport::fastOptions(sim::Model::orlo));
  openCamera();
  cam->setOriginPicCmdExtraAdd(16);
  EXPECT_FALSE(cam->takePic().ok());
  EXPECT_TRUE(log.has("error in takepic deletepic"));
}

// The picture wait runs with a short read limit of its own (the portion's) and
// gives the port back with the timeouts it found: the silent delete after it
// still waits out its own limit on every attempt, not the portion's.
TEST_F(SilentPictureTest, PictureTransferLeavesTheTimeoutsItFound) {
  camera::OperationLimits limits = testsupport::shortLimits();
  limits.originCapture.readMs = limits.pictureDelete.readMs = 4 * uint32_t(limits.picturePortion.count());
  cam->setLimits(limits);
  ASSERT_TRUE(cam->originCapture().ok());
  OriginPicList list = cam->getOriginPicInfos().value();
  ASSERT_EQ(list.size(), 1u);
  ASSERT_TRUE(cam->originCapture().ok());
  cam->getOriginTargetPic((*list[0])[0], uint32_t((*list[0])[7]) | uint32_t((*list[0])[8]) << 8 |
                                             uint32_t((*list[0])[9]) << 16 | uint32_t((*list[0])[10]) << 24);
  ASSERT_TRUE(log.has("read over"));
  sim->injectFault(sim::Fault::silence);
  const auto start = Clock::now();
  EXPECT_FALSE(cam->delOriginPic(255).ok());
  // Every attempt at the portion's limit would take a quarter of this.
  EXPECT_GE(Clock::now() - start,
            std::chrono::milliseconds(limits.pictureDelete.attempts * limits.pictureDelete.readMs / 2));
}

}  // namespace
