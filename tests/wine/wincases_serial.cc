// The serial layer on a COM port: reads and their time limits, purge, writes,
// open failures, line settings. The driver's simulated camera answers the
// heartbeat request written here, so every read has a known reply to collect.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

#include "serial/serial.h"
#include "wincase.h"

#include "serial/windowsapi.h"

namespace {

using Bytes = std::vector<uint8_t>;
using wincase::result;

const Bytes kHeartbeat = {0xAA, 0x5A, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x5E, 0xFA};

serial::PortTimeouts readLimit(uint32_t ms) { return serial::PortTimeouts(serial::PortTimeouts::max(), ms, 0, ms, 0); }

std::unique_ptr<serial::Serial> open(serial::PortTimeouts timeouts, const std::string &name = wincase::port()) {
  return std::make_unique<serial::Serial>(name, 115200, timeouts);
}

void askHeartbeat(serial::Serial &port) { ASSERT_EQ(port.write(kHeartbeat.data(), kHeartbeat.size()), kHeartbeat.size()); }

// One read of n bytes: its count and duration as results KEY and KEY_ms.
size_t timedRead(serial::Serial &port, Bytes &buffer, size_t n, const std::string &key) {
  long long start = wincase::nowMs();
  size_t got = port.read(buffer, n);
  result(key, static_cast<long long>(got));
  result(key + "_ms", wincase::nowMs() - start);
  return got;
}

TEST(Wine, ReadOfNothing) {
  auto port = open(readLimit(wincase::intArg(0, 200)));
  Bytes buffer;
  timedRead(*port, buffer, 100, "read");
}

// First read: arg 0 bytes; second read: 100 bytes, appended.
TEST(Wine, ReadsAppend) {
  auto port = open(readLimit(wincase::intArg(1, 300)));
  askHeartbeat(*port);
  Bytes buffer;
  timedRead(*port, buffer, static_cast<size_t>(wincase::intArg(0, 4)), "first");
  timedRead(*port, buffer, 100, "second");
  result("buffer", wincase::hex(buffer));
}

// A read of exactly the reply's size under a long limit.
TEST(Wine, ReadOfAWholeReply) {
  auto port = open(readLimit(5000));
  askHeartbeat(*port);
  Bytes buffer;
  timedRead(*port, buffer, kHeartbeat.size(), "read");
}

// Arg 0: the inter-byte gap in ms; the total limit is long.
TEST(Wine, InterByteGap) {
  auto port = open(serial::PortTimeouts(static_cast<uint32_t>(wincase::intArg(0, 100)), 5000, 0, 5000, 0));
  askHeartbeat(*port);
  Bytes buffer;
  timedRead(*port, buffer, 100, "read");
}

// A read of exactly the reply's size while the camera sends it in pieces:
// the read goes on until it has them all.
TEST(Wine, ReadOfASplitReply) {
  auto port = open(readLimit(5000));
  askHeartbeat(*port);
  Bytes buffer;
  timedRead(*port, buffer, kHeartbeat.size(), "read");
  result("buffer", wincase::hex(buffer));
}

// Another thread interrupts a read that waits up to 1000 ms after 100 ms;
// once cleared, a read waits out its limit again.
TEST(Wine, InterruptedRead) {
  auto port = open(readLimit(1000));
  std::thread stopper([&] {
    Sleep(100);
    port->interruptWaits();
  });
  Bytes buffer;
  timedRead(*port, buffer, 100, "read");
  stopper.join();
  timedRead(*port, buffer, 100, "still");
  port->clearInterrupt();
  timedRead(*port, buffer, 100, "cleared");
}

// The maximum gap with both read totals zero: reads return at once.
TEST(Wine, ReadReturnsAtOnce) {
  auto port = open(serial::PortTimeouts(serial::PortTimeouts::max(), 0, 0, 1000, 0));
  Bytes buffer;
  timedRead(*port, buffer, 100, "empty");
  askHeartbeat(*port);
  Sleep(500);
  result("available", static_cast<long long>(port->available()));
  timedRead(*port, buffer, 100, "buffered");
}

// Arg 0: "flush" purges the input, "discard" takes it out and counts it.
TEST(Wine, DropInput) {
  auto port = open(readLimit(200));
  askHeartbeat(*port);
  Sleep(500);
  result("before", static_cast<long long>(port->available()));
  if (wincase::arg(0) == "discard")
    result("discarded", static_cast<long long>(port->discardInput()));
  else
    port->flushInput();
  result("after", static_cast<long long>(port->available()));
  Bytes buffer;
  timedRead(*port, buffer, 100, "read");
}

TEST(Wine, FlushDrainsTheRequest) {
  auto port = open(readLimit(300));
  askHeartbeat(*port);
  port->flush();
  Bytes buffer;
  timedRead(*port, buffer, 100, "read");
}

// The port name with the device prefix already in front.
TEST(Wine, PrefixedName) {
  auto port = open(readLimit(300), "\\\\.\\" + wincase::port());
  askHeartbeat(*port);
  Bytes buffer;
  timedRead(*port, buffer, 100, "read");
}

// Arg 0: a port name that is mapped to nothing.
TEST(Wine, MissingPort) {
  for (const std::string &name : {wincase::arg(0), "\\\\.\\" + wincase::arg(0)}) {
    try {
      open(readLimit(50), name);
      result("opened", name);
    } catch (const serial::IOException &e) {
      result("message", e.what());
      result("file", e.getFile());
      result("line", e.getLine());
      result("error", e.getErrorNumber());
      result("failure", static_cast<int>(serial::openFailureOf(e)));
    }
  }
}

// The kind of open failure each system code reads as: "kind" CODE:KIND for
// the codes the driver gives as arguments.
TEST(Wine, OpenFailureKinds) {
  for (size_t i = 0; !wincase::arg(i).empty(); ++i) {
    int code = wincase::intArg(i, 0);
    result("kind", std::to_string(code) + ":" + std::to_string(static_cast<int>(serial::openFailureOf(code))));
  }
}

TEST(Wine, BadSettingCodes) {
  struct Bad {
    serial::ByteSize bytesize;
    serial::Parity parity;
    serial::StopBits stopbits;
  };
  const Bad cases[] = {
      {static_cast<serial::ByteSize>(9), serial::parity_none, serial::stopbits_one},
      {serial::eightbits, serial::parity_none, static_cast<serial::StopBits>(0)},
      {serial::eightbits, static_cast<serial::Parity>(5), serial::stopbits_one},
  };
  for (const Bad &c : cases) {
    try {
      serial::Serial port(wincase::port(), 9600, readLimit(50), c.bytesize, c.parity, c.stopbits);
      result("opened", "1");
    } catch (const std::invalid_argument &e) {
      result("refused", e.what());
    }
  }
  // Each refusal released the device: it opens again.
  open(readLimit(50));
  result("reopened", "1");
}

TEST(Wine, ClosedPort) {
  serial::Serial port("", 9600, readLimit(50));
  result("open", port.isOpen() ? 1 : 0);
  Bytes buffer;
  uint8_t byte = 0;
  auto attempt = [](auto &&operation) {
    try {
      operation();
      result("done", "no exception");
    } catch (const serial::PortNotOpenedException &e) {
      result("refused", e.what());
    }
  };
  attempt([&] { port.read(buffer, 1); });
  attempt([&] { port.write(&byte, 1); });
  attempt([&] { port.flush(); });
  attempt([&] { port.flushInput(); });
  attempt([&] { port.discardInput(); });
  result("buffer", static_cast<long long>(buffer.size()));
}

// Args: baud rate, data bits, parity, stop bits, flow control codes. The
// driver reads the line settings off the pseudo-terminal afterwards.
TEST(Wine, LineSettings) {
  try {
    serial::Serial port(wincase::port(), static_cast<uint32_t>(wincase::intArg(0, 9600)), readLimit(50),
                        static_cast<serial::ByteSize>(wincase::intArg(1, 8)),
                        static_cast<serial::Parity>(wincase::intArg(2, 0)),
                        static_cast<serial::StopBits>(wincase::intArg(3, 1)),
                        static_cast<serial::FlowControl>(wincase::intArg(4, 0)));
    // setTimeouts on the open port applies every setting once more.
    port.setTimeouts(readLimit(100));
    result("open", port.isOpen() ? 1 : 0);
  } catch (const serial::IOException &e) {
    result("refused", e.what());
  }
}

// The camera has stopped reading: a write of 1 MiB ends at its limit (arg 0, ms).
TEST(Wine, WriteLimit) {
  uint32_t limit = static_cast<uint32_t>(wincase::intArg(0, 300));
  auto port = open(serial::PortTimeouts(serial::PortTimeouts::max(), 100, 0, limit, 0));
  Bytes big(1 << 20, 0x33);
  long long start = wincase::nowMs();
  result("written", static_cast<long long>(port->write(big.data(), big.size())));
  result("written_ms", wincase::nowMs() - start);
}

}  // namespace
