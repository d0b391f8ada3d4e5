// Camera frames, reply collection over a scripted byte source, and the
// heartbeat against the simulator.
#include <gtest/gtest.h>

#include <chrono>

#include "camera/buffersource.h"
#include "camera/cameraframe.h"
#include "camera/replycollector.h"
#include "camera/camerasp.h"
#include "support/bytes.h"
#include "support/resultof.h"
#include "support/simcamera.h"

namespace {

using testsupport::Bytes;
using testsupport::LogCapture;

// Needs at least two bytes, since the unsigned subtraction would wrap around for a shorter buffer.
Bytes withoutCrc(Bytes b) {
  b.resize(b.size() - 2);
  return b;
}

TEST(CameraFrame, HeartbeatRequestBytes) {
  uint8_t data = 0x00;
  // The arguments are command, data length, data and address, but in the frame the address stands
  // before the command. The checksum 0xFA5E goes out low byte first, as 5E FA.
  EXPECT_EQ(camera::buildFrame(0x01, 1, &data, 0x01), (Bytes{0xAA, 0x5A, 0x01, 0x01, 0x01, 0, 0, 0, 0x00, 0x5E, 0xFA}));
}

TEST(CameraFrame, FrameWithoutDataIsTenBytesChecksummingTheHeader) {
  Bytes f = camera::buildFrame(0x05, 0, nullptr, 0x07);
  ASSERT_EQ(f.size(), 10u);
  uint16_t crc = camera::crc16Xmodem(f.data(), 8);
  EXPECT_EQ(f[8], crc & 0xFF);
  EXPECT_EQ(f[9], crc >> 8);
  // CRC-16/XMODEM check value.
  const char *check = "123456789";
  EXPECT_EQ(camera::crc16Xmodem(reinterpret_cast<const uint8_t *>(check), 9), 0x31C3);
}

Bytes reply(std::initializer_list<uint8_t> data, uint8_t address = 0x01, uint8_t command = 0x02) {
  return camera::buildFrame(command, static_cast<uint32_t>(data.size()), data.begin(), address);
}

using std::chrono::microseconds;
using std::chrono::milliseconds;

// The collection of a property read (100 bytes, 10 attempts, 50 ms reads at
// 9600 baud) over scripted arrivals, in both modes.
class ReplyCollectorTest : public ::testing::TestWithParam<camera::ReplyCollection> {
 protected:
  static constexpr microseconds kReadLimit = milliseconds(50);
  const microseconds quietGap = camera::ReplyCollector::quietGapAt(9600);

  // Each call makes a new collector, but source keeps its clock and its unread bytes between
  // calls, so a test that has to start again at time 0 assigns a new source first.
  bool collect(Bytes &buffer) {
    camera::ReplyCollector collector(source, GetParam(), quietGap);
    return collector.collect(buffer, 100, 10, camera::kCameraFrame);
  }
  bool frameAware() const { return GetParam() == camera::ReplyCollection::frameAware; }

  camera::BufferSource source{kReadLimit};
};

struct Arrival {
  microseconds after;
  Bytes bytes;
};

enum class Outcome { refused, accepted, acceptedFrameAwareOnly };

struct ReplyShape {
  const char *name;
  std::vector<Bytes> pieces;        // one read limit apart: one per attempt
  std::vector<Arrival> afterwards;  // then these, each after its pause
  Outcome outcome;
  size_t checkDataLines;
};

TEST_P(ReplyCollectorTest, ShapesOfReplies) {
  const Bytes good = reply({0x0F, 0x00, 0x32});
  Bytes badCrc = good;
  badCrc.back() ^= 0xFF;
  // good has 8 header, 3 data and 2 checksum bytes, so one byte at a time makes 13 pieces, more
  // than the 10 attempts can gather.
  std::vector<Bytes> bytewise;
  for (uint8_t b : good) bytewise.push_back({b});
  using O = Outcome;
  // Only AA followed by 5A starts a frame, so AA 00 costs two dropped bytes just as 00 13 does.
  // Checksum, address and command do not decide whether a reply is accepted. The two huge lengths
  // guard the size sum: with the 10 bytes around the data, 0xFFFFFFF7 would wrap to 1 and
  // 0xFFFFFFFF to 9 in 32 bits. Nine is just the number of bytes that arrive, so a wrapped sum
  // would pass for a complete frame.
  const ReplyShape shapes[] = {
      {"whole", {good}, {}, O::accepted, 0},
      {"pieces across attempts", {Bytes(good.begin(), good.begin() + 5), Bytes(good.begin() + 5, good.end())}, {}, O::accepted, 0},
      {"header split after 8 bytes", {Bytes(good.begin(), good.begin() + 8), Bytes(good.begin() + 8, good.end())}, {}, O::accepted, 0},
      {"more pieces than attempts", bytewise, {}, O::refused, 0},
      {"leading noise", {testsupport::joined({0x00, 0x13}, good)}, {}, O::accepted, 2},
      {"lone AA then other byte", {testsupport::joined({0xAA, 0x00}, good)}, {}, O::accepted, 2},
      {"trailing bytes", {testsupport::joined(good, {0x00, 0x01})}, {}, O::refused, 0},
      {"trailing bytes in a later read", {good, Bytes{0x00}}, {}, O::accepted, 0},
      {"trailing bytes within the quiet gap", {good}, {{microseconds(500), {0x00}}}, O::refused, 0},
      // The modes part here: frame-aware ends the frame at the quiet gap, a
      // plain read takes what comes within its limit.
      {"trailing bytes after the quiet gap, within the read", {good}, {{milliseconds(20), {0x00}}}, O::acceptedFrameAwareOnly, 0},
      {"wrong checksum", {badCrc}, {}, O::accepted, 0},
      {"other address and command", {reply({0x0F, 0x00}, 0x09, 0x77)}, {}, O::accepted, 0},
      {"length near 0xFFFFFFFF", {Bytes{0xAA, 0x5A, 0x01, 0x02, 0xF7, 0xFF, 0xFF, 0xFF, 0x00}}, {}, O::refused, 0},
      {"length 0xFFFFFFFF", {Bytes{0xAA, 0x5A, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}}, {}, O::refused, 0},
      {"truncated", {withoutCrc(good)}, {}, O::refused, 0},
      {"nothing", {}, {}, O::refused, 0},
  };
  for (const auto &shape : shapes) {
    SCOPED_TRACE(shape.name);
    LogCapture log;
    source = camera::BufferSource(kReadLimit);
    source.arriveInReads(shape.pieces);
    for (const Arrival &a : shape.afterwards) source.arrive(a.after, a.bytes);
    Bytes buffer;
    bool accepted = collect(buffer);
    EXPECT_EQ(accepted, shape.outcome == O::accepted || (shape.outcome == O::acceptedFrameAwareOnly && frameAware()));
    size_t dropped = 0;
    for (const auto &line : log.lines()) dropped += line.rfind("check data", 0) == 0;
    EXPECT_EQ(dropped, shape.checkDataLines);
    if (accepted) {
      EXPECT_EQ(buffer[0], 0xAA);
      // Whatever came before or after it, an accepted buffer holds exactly one frame: noise in
      // front has been cut off and nothing follows the checksum.
      EXPECT_EQ(buffer.size(), camera::cameraFrameSize(buffer));
    }
  }
}

// What the exchange costs: frame-aware takes a reply that is in after one
// quiet gap, a plain read waits out its limit; silence lasts every attempt.
TEST_P(ReplyCollectorTest, TimeTakenByAReplyAndBySilence) {
  source.arrive(microseconds(0), reply({0x0F, 0x00, 0x32}));
  Bytes buffer;
  EXPECT_TRUE(collect(buffer));
  EXPECT_EQ(source.now(), frameAware() ? quietGap : kReadLimit);

  source = camera::BufferSource(kReadLimit);
  buffer.clear();
  EXPECT_FALSE(collect(buffer));
  // Ten reads of 50 ms each run to their limit, 500 ms in all, in both modes.
  EXPECT_EQ(source.now(), 10 * kReadLimit);
}

// A reply that lands later within a read is taken when it lands, and what
// follows it is left for the next exchange.
TEST_P(ReplyCollectorTest, LeavesWhatFollowsTheReplyInTheSource) {
  const Bytes good = reply({0x01});
  // Arrival times add up, so the reply lands at 120 ms and the two bytes behind it at 320 ms.
  // Reads start at 0, 50 and 100 ms. The third gets the reply and ends at 150 ms in plain mode,
  // but one quiet gap after the landing in frame-aware mode.
  source.arrive(milliseconds(120), good);
  source.arrive(milliseconds(200), {0x00, 0x01});
  Bytes buffer;
  EXPECT_TRUE(collect(buffer));
  EXPECT_EQ(buffer, good);
  EXPECT_EQ(source.unread(), 2u);
  EXPECT_EQ(source.now(), frameAware() ? milliseconds(120) + quietGap : milliseconds(150));
}

INSTANTIATE_TEST_SUITE_P(BothModes, ReplyCollectorTest,
                         ::testing::Values(camera::ReplyCollection::frameAware, camera::ReplyCollection::plain),
                         [](const auto &info) {
                           // The returned text becomes part of the test name, so it must differ
                           // between the modes and hold only letters, digits and underscores.
                           return info.param == camera::ReplyCollection::plain ? "plain" : "frameAware";
                         });

// The scripted source: reads wait for what lands before their deadline, bytes
// landing at the deadline come after it, pauses move the clock.
TEST(BufferSource, ReadsWaitForLandingsWithinTheirLimit) {
  camera::BufferSource source(milliseconds(50));
  // Each time counts from the landing before it, so the bytes come in at 0, 10 and 60 ms.
  source.arrive(microseconds(0), {1, 2});
  source.arrive(milliseconds(10), {3});
  source.arrive(milliseconds(50), {4});
  EXPECT_EQ(source.available(), 2u);
  Bytes got;
  EXPECT_EQ(source.read(got, 1), 1u);  // there already: no wait
  EXPECT_EQ(source.now(), microseconds(0));
  EXPECT_EQ(source.read(got, 2), 2u);  // waits for the byte at 10 ms
  EXPECT_EQ(source.now(), milliseconds(10));
  // This read starts at 10 ms, so its deadline is 60 ms. The byte landing then is left for the
  // next read, though it counts as available at once.
  EXPECT_EQ(source.read(got, 5), 0u);  // the byte at 60 ms lands at this read's deadline
  EXPECT_EQ(source.now(), milliseconds(60));
  EXPECT_EQ(source.available(), 1u);
  source.pause(milliseconds(5));
  // The pause moved the clock to 65 ms. One of the five bytes wanted is there, so the read goes on
  // waiting for the others until 115 ms and then returns the one.
  EXPECT_EQ(source.read(got, 5), 1u);
  EXPECT_EQ(source.now(), milliseconds(115));
  EXPECT_EQ(got, (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(source.unread(), 0u);
}

TEST(ReplyCollection, NoiseLinesNameEachDroppedByte) {
  LogCapture log;
  Bytes buffer = testsupport::joined({0x00, 0x13}, reply({0x01}));
  EXPECT_TRUE(camera::resyncAndCheck(buffer, camera::kCameraFrame));
  // Dropped bytes are named in decimal, so 0x13 shows as 19. The size logged last is that of the
  // frame that remains, 10 bytes around one byte of data.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"check data0", "check data19", "recv size:11"}));
}

class HeartbeatTest : public testsupport::SimCameraTest {};

TEST_F(HeartbeatTest, RequestAndRepliesOfTheHeartbeat) {
  struct Case {
    const char *name;
    Bytes scripted;  // empty: the simulator's own answer
    sim::Fault fault;
    bool useFault;
    bool expected;
  };
  const Case cases[] = {
      {"camera answers", {}, sim::Fault::silence, false, true},
      {"any address and checksum", {0xAA, 0x5A, 0x07, 0x01, 0x01, 0, 0, 0, 0x01, 0x12, 0x34}, sim::Fault::silence, false, true},
      {"data 0x00 refused", {0xAA, 0x5A, 0x01, 0x01, 0x01, 0, 0, 0, 0x00, 0x12, 0x34}, sim::Fault::silence, false, false},
      // Ten bytes, command 0x11 and length 0x01000000: its unpadded text is the answer's.
      {"another command and length", {0xAA, 0x5A, 0x01, 0x11, 0, 0, 0, 0x01, 0x12, 0x34}, sim::Fault::silence, false, false},
      {"command 0x02", {0xAA, 0x5A, 0x01, 0x02, 0x01, 0, 0, 0, 0x01, 0x12, 0x34}, sim::Fault::silence, false, false},
      {"silence", {}, sim::Fault::silence, true, false},
      {"trailing bytes", {}, sim::Fault::trailing, true, false},
      {"leading noise", {}, sim::Fault::noise, true, false},
      {"split within the read", {}, sim::Fault::split, true, true},
      {"truncated", {}, sim::Fault::truncate, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    sim->clearRequests();
    if (!c.scripted.empty()) sim->scriptReply(c.scripted);
    if (c.useFault) sim->injectFault(c.fault);
    EXPECT_EQ(cam->testHeartBeat().ok(), c.expected);
    auto sent = requestsFor(0x01);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].raw, (Bytes{0xAA, 0x5A, 0x01, 0x01, 0x01, 0, 0, 0, 0x00, 0x5E, 0xFA}));
  }
}

TEST_F(HeartbeatTest, LogsEachByteAndTheText) {
  ASSERT_TRUE(cam->testHeartBeat().ok());
  auto lines = log.lines();
  std::vector<std::string> expected = {"datas:170", "datas:90", "datas:1", "datas:1", "datas:0",
                                       "datas:0",   "datas:0",  "datas:1", "hex str:AA5A110001"};
  EXPECT_EQ(lines, expected);
}

TEST_F(HeartbeatTest, SlaveAddressChangesByteTwoOnlyAndTheCameraAnswersItsOwn) {
  sim.reset();
  startSim(testsupport::fastOptions(sim::Model::pell, 5));
  openCamera();
  EXPECT_FALSE(cam->testHeartBeat().ok());
  cam->setSlaveAddress(5);
  EXPECT_EQ(cam->getSlaveAddress(), 5);
  EXPECT_TRUE(cam->testHeartBeat().ok());
  auto sent = requestsFor(0x01);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].raw[2], 5);
  Bytes a = withoutCrc(sent[0].raw), b = withoutCrc(sent[1].raw);
  a[2] = b[2] = 0;
  EXPECT_EQ(a, b);
}

TEST_F(HeartbeatTest, LostLinkIsTheHeartbeatsResult) {
  sim->hangUp();
  EXPECT_EQ(cam->testHeartBeat().kind(), camera::ResultKind::linkLost);
}

TEST_F(HeartbeatTest, DestructorClosesThePortAndSaysSo) {
  cam.reset();
  EXPECT_TRUE(log.has("in ~CameraSp"));
  openCamera();  // the device is free again at once
  EXPECT_TRUE(cam->testHeartBeat().ok());
}

TEST(CameraOpen, MissingPortRaisesTheSerialLayersException) {
  EXPECT_THROW(CameraSp("ttyNoSuchCameraPort", 9600), serial::IOException);
}

}  // namespace

// Both ways of collecting a reply accept and refuse the same shapes, through
// a real exchange (a property read answers 0F 00 32).
class ReplyCollectionModeTest : public testsupport::SimCameraTest,
                                public ::testing::WithParamInterface<CameraSp::ReplyCollection> {};

TEST_P(ReplyCollectionModeTest, ReplyShapesKeepTheirOutcome) {
  cam->setReplyCollection(GetParam());
  sim->withState([](sim::CameraState &s) { s.heaterDuty = 0x32; });
  struct Case {
    const char *name;
    sim::Fault fault;
    bool accepted;
  };
  const Case cases[] = {
      {"pieces across attempts", sim::Fault::split, true},
      {"leading noise", sim::Fault::noise, true},
      {"wrong checksum", sim::Fault::badChecksum, true},
      {"other address", sim::Fault::wrongAddress, true},
      {"trailing bytes in the same burst", sim::Fault::trailing, false},
      {"truncated", sim::Fault::truncate, false},
      {"silence", sim::Fault::silence, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    sim->injectFault(c.fault);
    EXPECT_EQ(valueOf(cam->getCommonProperty(0x0F, 0x02)), c.accepted ? std::optional<Bytes>(Bytes{0x32}) : std::nullopt);
    // The next exchange resynchronises on whatever was left behind.
    EXPECT_EQ(valueOf(cam->getCommonProperty(0x0F, 0x02)), Bytes{0x32});
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, ReplyCollectionModeTest,
                         ::testing::Values(CameraSp::ReplyCollection::frameAware, CameraSp::ReplyCollection::plain),
                         [](const auto &info) {
                           return info.param == CameraSp::ReplyCollection::plain ? "plain" : "frameAware";
                         });
