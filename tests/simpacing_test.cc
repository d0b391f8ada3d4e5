// The simulator paces the line as a real one: neither its replies nor its
// reading of the tool's bytes go faster than the baud rate (10 bit times a
// byte), and a set latency holds each reply back. Bounds are lower bounds
// only, so a loaded machine cannot fail them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "serial/serial.h"
#include "sim/camerasim.h"
#include "support/eventually.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kBaud = 19200;
constexpr size_t kBytes = 1920;  // one second of line time at kBaud

std::unique_ptr<sim::CameraSim> pacedSim(int latencyMs = 0) {
  sim::CameraSim::Options o;
  o.baud = kBaud;
  o.latencyMs = latencyMs;
  return std::make_unique<sim::CameraSim>(o);
}

serial::Serial openTool(const sim::CameraSim &camera) {
  return serial::Serial(camera.portPath(), kBaud, serial::PortTimeouts(serial::PortTimeouts::max(), 5000, 0, 5000, 0));
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(SimPacing, RepliesTakeTheirLineTime) {
  auto camera = pacedSim();
  serial::Serial tool = openTool(*camera);
  const auto start = Clock::now();
  camera->sendRaw(Bytes(kBytes, 0x55));
  Bytes got;
  while (got.size() < kBytes && tool.read(got, kBytes - got.size()) > 0) {
  }
  ASSERT_EQ(got.size(), kBytes);
  EXPECT_GE(secondsSince(start), 0.9);
  // The camera counts a write once it returns, which may be after the tool
  // has read its bytes.
  EXPECT_TRUE(testsupport::eventually([&] { return camera->bytesSent() == kBytes; })) << camera->bytesSent();
}

TEST(SimPacing, TheToolsBytesAreTakenAtLineRate) {
  auto camera = pacedSim();
  serial::Serial tool = openTool(*camera);
  const Bytes data(kBytes, 0x55);  // no frame start: the camera only counts them
  const auto start = Clock::now();
  ASSERT_EQ(tool.write(data.data(), data.size()), kBytes);
  ASSERT_TRUE(testsupport::eventually([&] { return camera->bytesReceived() == kBytes; })) << camera->bytesReceived();
  EXPECT_GE(secondsSince(start), 0.9);
}

TEST(SimPacing, LatencyHoldsEachReplyBack) {
  auto camera = pacedSim(300);
  serial::Serial tool = openTool(*camera);
  const auto start = Clock::now();
  camera->sendRaw(Bytes{0x01});
  Bytes got;
  ASSERT_EQ(tool.read(got, 1), 1u);
  EXPECT_GE(secondsSince(start), 0.28);
}

}  // namespace
