// The simulator's own timing faults and settable delays, seen from the tool's
// end of the pty through the serial layer: a late reply lands in the next
// exchange, trailing bytes come after their pause, a late first byte waits
// for a picture reply, the V1 camera's answer delay, and the end of a raw
// receive after its idle time. Bounds are generous and mostly lower bounds.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "serial/serial.h"
#include "sim/camerasim.h"
#include "sim/simmd5.h"
#include "support/bytes.h"
#include "support/simcamera.h"

namespace {

using testsupport::Bytes;
using Clock = std::chrono::steady_clock;
using ms = std::chrono::milliseconds;

const Bytes kHeartbeatReply = sim::encodeFrame(0x01, 0x01, Bytes{0x01});

long msSince(Clock::time_point t) {
  return static_cast<long>(std::chrono::duration_cast<ms>(Clock::now() - t).count());
}

class SimFaultTest : public ::testing::Test {
 protected:
  void start(sim::CameraSim::Options options) {
    camera = std::make_unique<sim::CameraSim>(options);
    port = std::make_unique<serial::Serial>(camera->portPath(), 115200, limit(100));
  }
  static serial::PortTimeouts limit(uint32_t totalMs) {
    return serial::PortTimeouts(serial::PortTimeouts::max(), totalMs, 0, totalMs, 0);
  }
  void ask(uint8_t command, const Bytes &data) {
    const Bytes frame = sim::encodeFrame(0x01, command, data);
    port->write(frame.data(), frame.size());
  }
  void heartbeat() { ask(0x01, Bytes{0x00}); }
  // Up to count bytes within totalMs.
  Bytes readWithin(uint32_t totalMs, size_t count) {
    port->setTimeouts(limit(totalMs));
    Bytes got;
    port->read(got, count);
    return got;
  }

  std::unique_ptr<sim::CameraSim> camera;
  std::unique_ptr<serial::Serial> port;
};

TEST_F(SimFaultTest, ALateReplyLandsInTheNextExchange) {
  sim::CameraSim::Options o = testsupport::fastOptions();
  o.lateReplyMs = 600;
  start(o);
  camera->injectFault(sim::Fault::lateReply);
  const auto asked = Clock::now();
  heartbeat();
  EXPECT_TRUE(readWithin(200, kHeartbeatReply.size()).empty());
  // The tool gave up and asks again: the late reply comes first, then its own.
  heartbeat();
  EXPECT_EQ(readWithin(5000, 2 * kHeartbeatReply.size()), testsupport::joined(kHeartbeatReply, kHeartbeatReply));
  EXPECT_GE(msSince(asked), 550);
}

TEST_F(SimFaultTest, TrailingBytesComeAfterTheirPause) {
  sim::CameraSim::Options o = testsupport::fastOptions();
  o.trailingPauseMs = 600;
  start(o);
  camera->injectFault(sim::Fault::trailingAfterPause);
  const auto asked = Clock::now();
  heartbeat();
  EXPECT_EQ(readWithin(1000, kHeartbeatReply.size()), kHeartbeatReply);
  EXPECT_TRUE(readWithin(100, 3).empty());
  EXPECT_EQ(readWithin(5000, 3), (Bytes{0x00, 0xEE, 0x11}));
  EXPECT_GE(msSince(asked), 550);
}

TEST_F(SimFaultTest, ALateFirstByteWaitsForThePictureReply) {
  sim::CameraSim::Options o = testsupport::fastOptions();
  o.firstByteDelayMs = 1500;
  start(o);
  const Bytes jpeg{0xFF, 0xD8, 0x01, 0x02, 0xFF, 0xD9};
  camera->withState([&](sim::CameraState &s) {
    sim::OriginPicture p;
    p.id = 7;
    p.jpeg = jpeg;
    s.originPictures.push_back(p);
  });
  camera->injectFault(sim::Fault::lateFirstByte);
  heartbeat();
  EXPECT_EQ(readWithin(1000, kHeartbeatReply.size()), kHeartbeatReply);

  const Bytes expected = sim::encodeFrame(0x01, 0x09, testsupport::joined(Bytes{0x00}, jpeg));
  const auto asked = Clock::now();
  ask(0x09, testsupport::joined({Bytes{7}, testsupport::littleEndian(0, 4), testsupport::littleEndian(jpeg.size(), 4)}));
  EXPECT_TRUE(readWithin(500, expected.size()).empty());
  EXPECT_EQ(readWithin(5000, expected.size()), expected);
  EXPECT_GE(msSince(asked), 1400);
}

// The V1 update query: type 01, size, MD5, name. The camera answers 01,
// status, bytes held.
TEST_F(SimFaultTest, TheV1AnswerDelayIsSettable) {
  struct Case {
    int delayMs;
    bool inTheFirst300Ms;
  };
  for (const Case &c : {Case{800, false}, Case{0, true}}) {
    SCOPED_TRACE(c.delayMs);
    start(testsupport::fastOptions(sim::Model::dongxiaoDynamic));
    camera->withState([&](sim::CameraState &s) { s.uploads.v1ReplyDelayMs = c.delayMs; });
    const Bytes file(100, 0x33);
    const sim::Md5Digest md5 = sim::md5Of(file);
    ask(0x1D, testsupport::joined({Bytes{0x01}, testsupport::littleEndian(file.size(), 4), Bytes(md5.begin(), md5.end()),
                                   testsupport::bytesOf("app.bin")}));
    const Bytes expected = sim::encodeFrame(0x01, 0x1D, Bytes{0x01, 0x00, 0, 0, 0, 0});
    const Bytes first = readWithin(300, expected.size());
    EXPECT_EQ(first.empty(), !c.inTheFirst300Ms);
    EXPECT_EQ(testsupport::joined(first, readWithin(5000, expected.size() - first.size())), expected);
  }
}

// The firmware query: size, MD5; the camera answers status, bytes held, and
// takes what follows as file data until its line is idle for its idle time.
// After that, bytes are frames again.
TEST_F(SimFaultTest, ARawReceiveEndsAfterItsIdleTime) {
  start(testsupport::fastOptions());
  camera->withState([](sim::CameraState &s) { s.uploads.rawIdleMs = 300; });
  const Bytes file = testsupport::littleEndian(0x0123456789ull, 5);
  const sim::Md5Digest md5 = sim::md5Of(file);
  ask(0x0B, testsupport::joined(testsupport::littleEndian(file.size(), 4), Bytes(md5.begin(), md5.end())));
  const Bytes answer = sim::encodeFrame(0x01, 0x0B, Bytes{0x00, 0, 0, 0, 0});
  EXPECT_EQ(readWithin(1000, answer.size()), answer);
  port->write(file.data(), 2);
  ASSERT_TRUE(camera->waitForRequests(1, ms(1000)));
  const auto until = Clock::now() + ms(2000);
  const size_t queryBytes = 8 + 20 + 2;
  while (camera->bytesReceived() < queryBytes + 2 && Clock::now() < until) std::this_thread::sleep_for(ms(5));
  std::this_thread::sleep_for(ms(500));

  heartbeat();
  EXPECT_EQ(readWithin(1000, kHeartbeatReply.size()), kHeartbeatReply);
  const size_t held = camera->withState([](sim::CameraState &s) { return s.uploads.firmware.received.size(); });
  EXPECT_EQ(held, 2u);
}

}  // namespace
