// The serial layer on a real pseudo-terminal: the simulator holds the other end.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "serial/serial.h"
#include "sim/camerasim.h"
#include "support/simcamera.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::Bytes;

serial::PortTimeouts readLimit(uint32_t ms) { return serial::PortTimeouts(serial::PortTimeouts::max(), ms, 0, ms, 0); }

long msSince(Clock::time_point t) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

class SerialTest : public ::testing::Test {
 protected:
  SerialTest() : sim(testsupport::fastOptions()) {}
  std::unique_ptr<serial::Serial> open(serial::PortTimeouts t = readLimit(200)) {
    return std::make_unique<serial::Serial>(sim.portPath(), 115200, t);
  }
  sim::CameraSim sim;
};

// What a read returns, and when, under each kind of limit: generous bounds
// on one side only.
TEST_F(SerialTest, ReadsEndByTheirLimits) {
  struct Case {
    const char *name;
    serial::PortTimeouts timeouts;
    Bytes sent;
    size_t asked;
    long atLeastMs;  // -1: no lower bound
    long belowMs;    // -1: no upper bound
  };
  const Case cases[] = {
      {"the total limit passes with part of the count", readLimit(200), Bytes(11, 0x42), 100, 150, -1},
      {"nothing arrives: zero, no exception", readLimit(100), {}, 100, 80, -1},
      {"all bytes in: at once", readLimit(5000), Bytes(20, 0x11), 20, -1, 2500},
      {"an inter-byte gap ends the read", serial::PortTimeouts(50, 5000, 0, 5000, 0), {1, 2, 3}, 100, -1, 2500},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto port = open(c.timeouts);
    if (!c.sent.empty()) sim.sendRaw(c.sent);
    Bytes buf;
    auto start = Clock::now();
    EXPECT_EQ(port->read(buf, c.asked), c.sent.size());
    if (c.atLeastMs >= 0) EXPECT_GE(msSince(start), c.atLeastMs);
    if (c.belowMs >= 0) EXPECT_LT(msSince(start), c.belowMs);
    EXPECT_EQ(buf, c.sent);
  }
}

TEST_F(SerialTest, ReadsAppendInArrivalOrder) {
  auto port = open(readLimit(100));
  Bytes buf{0x01};
  sim.sendRaw({0x02, 0x03});
  port->read(buf, 2);
  sim.sendRaw({0x04});
  port->read(buf, 10);
  EXPECT_EQ(buf, (Bytes{0x01, 0x02, 0x03, 0x04}));
}

TEST_F(SerialTest, MaximumGapWithoutTotalsReturnsAtOnceWithWhatIsBuffered) {
  auto port = open(serial::PortTimeouts(serial::PortTimeouts::max(), 0, 0, 100, 0));
  Bytes buf;
  auto start = Clock::now();
  EXPECT_EQ(port->read(buf, 100), 0u);
  EXPECT_LT(msSince(start), 50);
  sim.sendRaw({7, 8});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(port->available(), 2u);
  EXPECT_EQ(port->read(buf, 100), 2u);
}

TEST_F(SerialTest, SecondOpenOfTheSameDeviceFails) {
  auto first = open();
  try {
    serial::Serial second(sim.portPath(), 9600, readLimit(50));
    FAIL() << "second open succeeded";
  } catch (const serial::IOException &e) {
    EXPECT_NE(std::string(e.what()).find("Unknown error opening the serial port: "), std::string::npos);
  }
}

TEST_F(SerialTest, PortOpensAgainAtOnceAfterClose) {
  open().reset();
  auto again = open();
  sim.sendRaw({0x55});
  Bytes buf;
  EXPECT_EQ(again->read(buf, 1), 1u);
}

TEST(SerialOpen, MissingDeviceNamesThePortAsGiven) {
  for (std::string name : {std::string("ttyNoSuchCameraPort"), std::string("/tmp/no-such-dir/port")}) {
    try {
      serial::Serial port(name, 9600, readLimit(50));
      FAIL() << name << " opened";
    } catch (const serial::IOException &e) {
      std::string expected = "IO Exception: Specified port, " + name + ", does not exist., file ";
      EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
      EXPECT_GT(e.getLine(), 0);
    }
  }
}

struct BadSetting {
  serial::ByteSize bytesize;
  serial::Parity parity;
  serial::StopBits stopbits;
  const char *message;
};

TEST_F(SerialTest, BadSettingCodesRaiseBeforeAnythingIsWritten) {
  const BadSetting cases[] = {
      {static_cast<serial::ByteSize>(9), serial::parity_none, serial::stopbits_one, "invalid char len"},
      {serial::eightbits, serial::parity_none, static_cast<serial::StopBits>(0), "invalid stop bit"},
      {serial::eightbits, static_cast<serial::Parity>(5), serial::stopbits_one, "invalid parity"},
  };
  for (const auto &c : cases) {
    try {
      serial::Serial port(sim.portPath(), 9600, readLimit(50), c.bytesize, c.parity, c.stopbits);
      FAIL() << c.message << " not raised";
    } catch (const std::invalid_argument &e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // The device was released each time: it opens again, and received nothing.
  open();
  EXPECT_EQ(sim.bytesReceived(), 0u);
}

TEST(SerialClosed, EveryOperationOnAClosedPortRaises) {
  serial::Serial port("", 9600, readLimit(50));
  EXPECT_FALSE(port.isOpen());
  Bytes buf;
  uint8_t byte = 0;
  auto expectNotOpen = [](auto &&op, const std::string &what) {
    try {
      op();
      FAIL() << what << " did not raise";
    } catch (const serial::PortNotOpenedException &e) {
      EXPECT_EQ(std::string(e.what()), "PortNotOpenedException " + what + " failed.");
    }
  };
  expectNotOpen([&] { port.read(buf, 1); }, "Serial::read");
  expectNotOpen([&] { port.write(&byte, 1); }, "Serial::write");
  expectNotOpen([&] { port.flush(); }, "Serial::flush");
  expectNotOpen([&] { port.flushInput(); }, "Serial::flushInput");
  EXPECT_TRUE(buf.empty());
}

TEST(SerialExceptions, MessagesAreBuiltAsDocumented) {
  EXPECT_STREQ(serial::SerialException("Serial port already open.").what(),
               "SerialException Serial port already open. failed.");
  serial::IOException io("spmodule/src/serial/impl/unix.cc", 42, "Error setting timeouts.");
  EXPECT_STREQ(io.what(), "IO Exception: Error setting timeouts., file spmodule/src/serial/impl/unix.cc, line 42.");
  EXPECT_EQ(io.getErrorNumber(), 0);
}

TEST_F(SerialTest, HangUpRaisesOnReadAndWrite) {
  auto port = open(readLimit(2000));
  sim.hangUp();
  Bytes buf;
  auto start = Clock::now();
  try {
    port->read(buf, 100);
    FAIL() << "read after hang-up returned";
  } catch (const serial::IOException &e) {
    EXPECT_NE(std::string(e.what()).find("Error while reading from the serial port: 5"), std::string::npos) << e.what();
  }
  EXPECT_LT(msSince(start), 1500);  // not mistaken for a quiet line
  EXPECT_TRUE(buf.empty());
  uint8_t byte = 0xAA;
  try {
    port->write(&byte, 1);
    FAIL() << "write after hang-up returned";
  } catch (const serial::IOException &e) {
    EXPECT_NE(std::string(e.what()).find("Error while writing to the serial port: 5"), std::string::npos) << e.what();
  }
}

TEST_F(SerialTest, WriteReportsTheBytesHandedOverWhenTheCameraStopsReading) {
  auto port = open(readLimit(200));
  sim.setReading(false);
  Bytes big(1 << 20, 0x33);
  auto start = Clock::now();
  size_t written = port->write(big.data(), big.size());
  EXPECT_LT(written, big.size());
  EXPECT_LT(msSince(start), 2000);
}

}  // namespace
