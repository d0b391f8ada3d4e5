// The serial layer on a real pseudo-terminal: the simulator holds the other end.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>

#include "serial/impl/dcbfields.h"
#include "serial/serial.h"
#include "serial/trafficqueue.h"
#include "sim/camerasim.h"
#include "support/eventually.h"
#include "support/simcamera.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::Bytes;

// Checks serial::Serial from outside, with CameraSim on the other end of the line, and the
// TrafficQueue and dcbFields beside it, which need no line. In the line tests a port is opened
// with chosen limits, the simulator sends bytes or goes quiet, and the result and the elapsed time
// are compared with wide bounds. Where timing or grouping matters, `eventually` first waits until
// the bytes have been sent or are available, so that only the port's own behaviour is measured.
// readLimit sets the gap between bytes to its maximum, which turns it off, so the total of `ms`
// alone ends a read or a write.
serial::PortTimeouts readLimit(uint32_t ms) { return serial::PortTimeouts(serial::PortTimeouts::max(), ms, 0, ms, 0); }

// Fractions of a millisecond are cut off, so a wait may show slightly short; the lower bounds in
// the tests leave room for that.
long msSince(Clock::time_point t) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// The simulator is a member, so it is there before a test opens a port and outlives the ports held
// in the test body.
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
  // A row is traced like this: 11 bytes are sent and 100 asked for, so the read waits out its 200
  // ms, returns 11, and must have taken at least 150. In the last row the 50 ms gap has to end the
  // read long before its 5000 ms total.
  const Case cases[] = {
      {"the total limit passes with part of the count", readLimit(200), Bytes(11, 0x42), 100, 150, -1},
      {"nothing arrives: zero, no exception", readLimit(100), {}, 100, 80, -1},
      {"all bytes in: at once", readLimit(5000), Bytes(20, 0x11), 20, -1, 2500},
      {"an inter-byte gap ends the read", serial::PortTimeouts(50, 5000, 0, 5000, 0), {1, 2, 3}, 100, -1, 2500},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto port = open(c.timeouts);
    // One simulator serves all rows and its count keeps running, so the wait below compares with
    // the count from before this row. A row that sends nothing passes that wait at once.
    const size_t sentBefore = sim.bytesSent();
    if (!c.sent.empty()) sim.sendRaw(c.sent);
    // On the line before the read starts, so that the limit alone ends it.
    ASSERT_TRUE(testsupport::eventually([&] { return sim.bytesSent() == sentBefore + c.sent.size(); }));
    Bytes buf;
    auto start = Clock::now();
    EXPECT_EQ(port->read(buf, c.asked), c.sent.size());
    if (c.atLeastMs >= 0) { EXPECT_GE(msSince(start), c.atLeastMs); }
    if (c.belowMs >= 0) { EXPECT_LT(msSince(start), c.belowMs); }
    EXPECT_EQ(buf, c.sent);
  }
}

TEST_F(SerialTest, ReadsAppendInArrivalOrder) {
  auto port = open(readLimit(100));
  // The byte already in the buffer must survive, since read appends and does not clear. The second
  // read asks for 10, gets one byte when its limit passes, and puts it behind the others.
  Bytes buf{0x01};
  sim.sendRaw({0x02, 0x03});
  port->read(buf, 2);
  sim.sendRaw({0x04});
  port->read(buf, 10);
  EXPECT_EQ(buf, (Bytes{0x01, 0x02, 0x03, 0x04}));
}

TEST_F(SerialTest, MaximumGapWithoutTotalsReturnsAtOnceWithWhatIsBuffered) {
  // The read totals are both 0 here, and together with the maximum gap that means "do not wait",
  // not "no limit". The 100 applies to writes.
  auto port = open(serial::PortTimeouts(serial::PortTimeouts::max(), 0, 0, 100, 0));
  Bytes buf;
  auto start = Clock::now();
  EXPECT_EQ(port->read(buf, 100), 0u);
  EXPECT_LT(msSince(start), 2000);  // where a wait would never end
  sim.sendRaw({7, 8});
  EXPECT_TRUE(testsupport::eventually([&] { return port->available() == 2u; }));
  EXPECT_EQ(port->read(buf, 100), 2u);
}

// How an open failed, as the system reported it: the code of the exception
// and what openFailureOf reads from it. `failed` is false when the port opened.
struct OpenOutcome {
  bool failed = false;
  int errorNumber = 0;
  serial::OpenFailure failure = serial::OpenFailure::other;
  std::string message;
};

// Turns the exception into values the tests can compare. Only IOException is caught, so any other
// type still fails the test. A port that does open is closed again before the return.
OpenOutcome tryOpen(const std::string &name) {
  OpenOutcome out;
  try {
    serial::Serial port(name, 9600, readLimit(50));
  } catch (const serial::IOException &e) {
    out = {true, e.getErrorNumber(), serial::openFailureOf(e), e.what()};
  }
  return out;
}

// Root opens whatever the file modes say: the open is tried in a child that
// runs as nobody and sends back the exception's code as its exit status (0:
// opened). Returns false when the child cannot become nobody.
bool tryOpenAsNobody(const std::string &name, OpenOutcome &out) {
  // An exit status has 8 bits. 0 means opened, 255 is kept for a child that could not become
  // nobody, and 1 to 254 are left for error codes.
  const int cannotDrop = 255;
  pid_t child = fork();
  if (child == 0) {
    // The groups go first and the user last: once the user id has changed, the process no longer
    // has the right to change its groups.
    if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
      _exit(cannotDrop);
    OpenOutcome o = tryOpen(name);
    // EACCES, 13 on Linux, travels as 13. A failure with code 0 or one too large for the range
    // becomes 254, because 0 would read as opened. _exit ends the child without running the test
    // program's exit handlers or flushing its copied output buffers.
    _exit(o.failed ? (o.errorNumber > 0 && o.errorNumber < cannotDrop ? o.errorNumber : cannotDrop - 1) : 0);
  }
  int status = 0;
  // A failed fork is tested first, since waitpid with -1 would wait for any child. A child ended
  // by a signal also counts as not tried.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == cannotDrop)
    return false;
  out.errorNumber = WEXITSTATUS(status);
  out.failed = out.errorNumber != 0;
  // Only the number crosses from the child, so the kind is worked out again here and `message`
  // stays empty.
  out.failure = serial::openFailureOf(out.errorNumber);
  return true;
}

TEST(SerialOpen, FailuresCarryTheSystemsCodeAndTheirKind) {
  // A device file nobody may open: a fifo of mode 000, in a folder anyone may
  // pass (the test's own folder may be closed to others).
  char folderName[] = "/tmp/serial-test-XXXXXX";
  ASSERT_NE(::mkdtemp(folderName), nullptr);
  // Owns no memory: the pointer is used for its deleter, which removes the folder even when an
  // ASSERT ends the test early.
  std::unique_ptr<char, void (*)(char *)> removeFolder(folderName, [](char *f) { std::filesystem::remove_all(f); });
  // mkdtemp makes the folder with mode 0700. Without this, nobody would be stopped at the folder,
  // and the refusal would say nothing about the fifo.
  ASSERT_EQ(::chmod(folderName, 0711), 0);
  std::string fifo = std::string(folderName) + "/port";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0), 0);
  ASSERT_EQ(::chmod(fifo.c_str(), 0), 0);

  OpenOutcome missing = tryOpen("ttyFIXTURE0");
  EXPECT_TRUE(missing.failed);
  EXPECT_EQ(missing.errorNumber, ENOENT);
  EXPECT_EQ(missing.failure, serial::OpenFailure::noSuchPort);
  // rfind with position 0 gives 0 only if the message begins with this text. The file and line
  // that follow are left unchecked, as they change with the source.
  EXPECT_EQ(missing.message.rfind("IO Exception: Specified port, ttyFIXTURE0, does not exist.", 0), 0u);

  OpenOutcome denied;
  bool deniedTried = true;
  if (geteuid() != 0) {
    denied = tryOpen(fifo);
    // Checked only on this path, because the child sends back a number and no message.
    EXPECT_EQ(denied.message.rfind("IO Exception: Unknown error opening the serial port: " +
                                       std::to_string(EACCES) + ",", 0),
              0u)
        << denied.message;
  } else {
    deniedTried = tryOpenAsNobody(fifo, denied);
  }
  if (deniedTried) {
    EXPECT_TRUE(denied.failed);
    EXPECT_EQ(denied.errorNumber, EACCES);
    EXPECT_EQ(denied.failure, serial::OpenFailure::permissionDenied);
  } else {
    std::cout << "running as root, who ignores file modes, and cannot become nobody: "
                 "the permission-denied open is not tried\n";
  }

  // Held by a first open: TIOCEXCL refuses others with EBUSY, and our lock
  // refuses root, whom TIOCEXCL lets through, with the same code.
  sim::CameraSim camera(testsupport::fastOptions());
  // Has to stay in scope while the second open is tried; its destructor would close the port and
  // leave nothing to be busy.
  serial::Serial first(camera.portPath(), 9600, readLimit(50));
  OpenOutcome busy = tryOpen(camera.portPath());
  EXPECT_TRUE(busy.failed);
  EXPECT_EQ(busy.errorNumber, EBUSY);
  EXPECT_EQ(busy.failure, serial::OpenFailure::busy);
  EXPECT_EQ(busy.message.rfind("IO Exception: Unknown error opening the serial port: " + std::to_string(EBUSY) + ",", 0),
            0u)
      << busy.message;
}

TEST(SerialOpen, EveryCodeHasItsKind) {
  // Code 0, which an IOException has when none was given, falls under `other`, and so does EIO: it
  // is a failure, but none of the three named kinds.
  const std::pair<int, serial::OpenFailure> rows[] = {
      {ENOENT, serial::OpenFailure::noSuchPort},     {ENODEV, serial::OpenFailure::noSuchPort},
      {ENXIO, serial::OpenFailure::noSuchPort},      {EACCES, serial::OpenFailure::permissionDenied},
      {EPERM, serial::OpenFailure::permissionDenied}, {EBUSY, serial::OpenFailure::busy},
      {EIO, serial::OpenFailure::other},             {0, serial::OpenFailure::other},
  };
  for (const auto &[code, kind] : rows) {
    EXPECT_EQ(serial::openFailureOf(code), kind) << code;
    // The overload taking an exception must give the same answer as the one taking a number, for
    // every row.
    EXPECT_EQ(serial::openFailureOf(serial::IOException("f", 1, "d", code)), kind) << code;
  }
}

TEST_F(SerialTest, PortOpensAgainAtOnceAfterClose) {
  // The port closes here and is opened again with no pause. If the close left its lock or
  // exclusive mode behind, the next open would raise.
  open().reset();
  auto again = open();
  sim.sendRaw({0x55});
  Bytes buf;
  EXPECT_EQ(again->read(buf, 1), 1u);
}

TEST(SerialOpen, MissingDeviceNamesThePortAsGiven) {
  // One bare name and one full path into a folder that does not exist. Both must appear in the
  // message exactly as passed, with no device folder put in front.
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

// Each row has one value outside its enumeration and two valid ones, so the message shows which
// setting was refused.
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
      // When a constructor throws, the object's own destructor does not run, so whatever was
      // opened by then has to be released on the way out. The open after the loop depends on it.
      serial::Serial port(sim.portPath(), 9600, readLimit(50), c.bytesize, c.parity, c.stopbits);
      FAIL() << c.message << " not raised";
    } catch (const std::invalid_argument &e) {
      // A bad setting is a caller's mistake and raises invalid_argument, not the IOException of a
      // failed open.
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // The device was released each time: it opens again, and received nothing.
  open();
  EXPECT_EQ(sim.bytesReceived(), 0u);
}

TEST(SerialClosed, EveryOperationOnAClosedPortRaises) {
  // An empty name gives a port object that is not open, and raises nothing by itself.
  serial::Serial port("", 9600, readLimit(50));
  EXPECT_FALSE(port.isOpen());
  Bytes buf;
  uint8_t byte = 0;
  // Takes any callable and the operation's name. Another exception type is not caught and fails
  // the test; the name has to match the message word for word.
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
  expectNotOpen([&] { port.discardInput(); }, "Serial::discardInput");
  // The refused read must not have grown the caller's buffer.
  EXPECT_TRUE(buf.empty());
}

TEST(SerialExceptions, MessagesAreBuiltAsDocumented) {
  EXPECT_STREQ(serial::SerialException("Serial port already open.").what(),
               "SerialException Serial port already open. failed.");
  serial::IOException io("spmodule/src/serial/impl/unix.cc", 42, "Error setting timeouts.");
  EXPECT_STREQ(io.what(), "IO Exception: Error setting timeouts., file spmodule/src/serial/impl/unix.cc, line 42.");
  EXPECT_EQ(io.getErrorNumber(), 0);
  // The code is a separate last argument and is not added to the text: the "5" in the message is
  // there because the caller wrote it.
  serial::IOException coded("spmodule/src/serial/impl/unix.cc", 7, "Error while writing to the serial port: 5", 5);
  EXPECT_STREQ(coded.what(),
               "IO Exception: Error while writing to the serial port: 5, file spmodule/src/serial/impl/unix.cc, line 7.");
  EXPECT_EQ(coded.getErrorNumber(), 5);
}

TEST_F(SerialTest, HangUpRaisesOnReadAndWrite) {
  // The limit is twice the 5000 ms bound below, so a read that merely ran out of time cannot pass
  // for one that noticed the hang-up.
  auto port = open(readLimit(10000));
  sim.hangUp();
  Bytes buf;
  auto start = Clock::now();
  try {
    port->read(buf, 100);
    FAIL() << "read after hang-up returned";
  } catch (const serial::IOException &e) {
    // The 5 is EIO on Linux. The message and getErrorNumber must agree on it.
    EXPECT_NE(std::string(e.what()).find("Error while reading from the serial port: 5"), std::string::npos) << e.what();
    EXPECT_EQ(e.getErrorNumber(), EIO);
  }
  EXPECT_LT(msSince(start), 5000);  // not mistaken for a quiet line
  EXPECT_TRUE(buf.empty());
  uint8_t byte = 0xAA;
  try {
    port->write(&byte, 1);
    FAIL() << "write after hang-up returned";
  } catch (const serial::IOException &e) {
    EXPECT_NE(std::string(e.what()).find("Error while writing to the serial port: 5"), std::string::npos) << e.what();
    EXPECT_EQ(e.getErrorNumber(), EIO);
  }
}

TEST_F(SerialTest, WriteReportsTheBytesHandedOverWhenTheCameraStopsReading) {
  auto port = open(readLimit(200));
  sim.setReading(false);
  // One MiB is more than the terminal's buffers take while nobody reads. The write then stops at
  // its 200 ms limit and returns the count so far instead of raising.
  Bytes big(1 << 20, 0x33);
  auto start = Clock::now();
  size_t written = port->write(big.data(), big.size());
  EXPECT_LT(written, big.size());
  EXPECT_LT(msSince(start), 2000);
}

// The simulator answers this frame, which gives the observer tests a reply to read after each
// write.
const Bytes kHeartbeat = {0xAA, 0x5A, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x5E, 0xFA};

// Long enough that a wait ended early is told from one that ran out on a
// loaded machine.
constexpr uint32_t kInterruptedLimitMs = 3000;

TEST_F(SerialTest, InterruptEndsEveryWaitUntilCleared) {
  auto port = open(readLimit(kInterruptedLimitMs));
  port->interruptWaits();
  EXPECT_TRUE(port->interrupted());
  Bytes buf;
  // Two reads, because the interrupt is a state and not a single wake-up: the first read must not
  // use it up.
  for (int i = 0; i < 2; ++i) {
    auto start = Clock::now();
    EXPECT_EQ(port->read(buf, 100), 0u);
    EXPECT_LT(msSince(start), kInterruptedLimitMs / 2) << "read " << i;
  }
  // What is already buffered still comes, and writes go out whole.
  sim.sendRaw({1, 2, 3});
  ASSERT_TRUE(testsupport::eventually([&] { return port->available() == 3u; }));
  auto start = Clock::now();
  // Three of the 100 bytes are there. They are handed over, and the wait for the rest is skipped.
  EXPECT_EQ(port->read(buf, 100), 3u);
  EXPECT_LT(msSince(start), kInterruptedLimitMs / 2);
  // Must draw no reply from the simulator, or the read after clearInterrupt would return bytes and
  // end before its limit.
  const Bytes noise(64, 0x00);
  EXPECT_EQ(port->write(noise.data(), noise.size()), noise.size());

  port->clearInterrupt();
  EXPECT_FALSE(port->interrupted());
  start = Clock::now();
  EXPECT_EQ(port->read(buf, 100), 0u);
  // At least 2700 of the 3000 ms must pass, which shows that the wait is back to its full length.
  EXPECT_GE(msSince(start), kInterruptedLimitMs * 9 / 10);
}

TEST_F(SerialTest, InterruptFromAnotherThreadWakesAWaitingRead) {
  auto port = open(readLimit(kInterruptedLimitMs));
  for (int round = 0; round < 3; ++round) {
    std::thread stopper([&] {
      // Gives the read time to be waiting already. Should the interrupt come first after all, the
      // read still ends early, since the state holds until it is cleared.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      port->interruptWaits();
    });
    Bytes buf;
    auto start = Clock::now();
    EXPECT_EQ(port->read(buf, 100), 0u);
    EXPECT_LT(msSince(start), kInterruptedLimitMs / 2) << "round " << round;
    // Joined before the clear, so that the stopper has finished with the port before the next
    // round begins. Without the clear, that round's read would end without ever waiting.
    stopper.join();
    port->clearInterrupt();
  }
}

TEST_F(SerialTest, ObserverSeesWrittenReadAndDiscardedBytesInOrder) {
  auto port = open(readLimit(300));
  auto queue = std::make_shared<serial::TrafficQueue>();
  port->setTrafficObserver(queue);
  // The name goes with the runs that follow it, here the write and the read, until it is replaced;
  // nullptr leaves later runs without a name.
  port->setOperationName("heartbeat");
  port->write(kHeartbeat.data(), kHeartbeat.size());
  Bytes reply;
  ASSERT_GT(port->read(reply, 100), 0u);
  port->setOperationName(nullptr);
  sim.sendRaw({0x21, 0x22, 0x23});
  // With all three bytes in before the discard, it reports them as one run and not as several.
  ASSERT_TRUE(testsupport::eventually([&] { return port->available() == 3u; }));
  EXPECT_EQ(port->discardInput(), 3u);
  // A purge reads nothing, so it reports nothing.
  sim.sendRaw({0x31});
  ASSERT_TRUE(testsupport::eventually([&] { return port->available() == 1u; }));
  port->flushInput();

  auto batch = queue->take();
  EXPECT_EQ(batch.lost, 0u);
  // The write, the reply and the discard make three entries. The byte purged by flushInput would
  // have been a fourth.
  ASSERT_EQ(batch.entries.size(), 3u);
  const serial::TrafficDirection order[] = {serial::TrafficDirection::written, serial::TrafficDirection::read,
                                            serial::TrafficDirection::discarded};
  const char *names[] = {"heartbeat", "heartbeat", nullptr};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(batch.entries[i].direction, order[i]) << i;
    EXPECT_EQ(batch.entries[i].operation, names[i]) << i;
    if (i > 0) { EXPECT_GE(batch.entries[i].timestampUs, batch.entries[i - 1].timestampUs) << i; }
  }
  EXPECT_EQ(batch.entries[0].bytes, kHeartbeat);
  EXPECT_EQ(batch.entries[1].bytes, reply);
  EXPECT_EQ(batch.entries[2].bytes, (Bytes{0x21, 0x22, 0x23}));

  // Removed, the observer hears nothing more; the port works as before.
  port->setTrafficObserver(nullptr);
  EXPECT_EQ(port->write(kHeartbeat.data(), kHeartbeat.size()), kHeartbeat.size());
  Bytes again;
  EXPECT_GT(port->read(again, 100), 0u);
  // The earlier take emptied the queue, so anything found here would have been reported after the
  // observer was removed.
  EXPECT_TRUE(queue->take().entries.empty());
}

TEST_F(SerialTest, DiscardInputOfAnEmptyLineReturnsAtOnce) {
  auto port = open(readLimit(kInterruptedLimitMs));
  auto start = Clock::now();
  EXPECT_EQ(port->discardInput(), 0u);
  // Discarding takes what is there and must not sit through the port's 3000 ms read limit waiting
  // for more.
  EXPECT_LT(msSince(start), kInterruptedLimitMs / 2);
}

// A queue's two limits, the runs offered to it and the number that should remain. The rest must
// show up in `lost`.
struct QueueBound {
  const char *name;
  size_t maxEntries;
  size_t maxBytes;
  size_t runs;  // of 4 bytes each
  size_t kept;
};

TEST(TrafficQueue, AFullQueueLosesRunsAndCountsThem) {
  // Under the byte bound of 10, two runs make 8 bytes and a third would make 12, so 2 stay and 3
  // are lost. Under the entry bound, 3 stay whatever their size.
  const QueueBound cases[] = {
      {"within both bounds", 8, 64, 5, 5},
      {"entry bound", 3, 64, 5, 3},
      {"byte bound", 8, 10, 5, 2},
  };
  for (const auto &c : cases) {
    serial::TrafficQueue queue(c.maxEntries, c.maxBytes);
    for (size_t i = 0; i < c.runs; ++i) {
      // This array ends with each pass of the loop, while the run only points to it. The contents
      // checked after the take must therefore be the queue's own copy.
      const uint8_t bytes[4] = {uint8_t(i), 0, 0, 0};
      queue.onTraffic(serial::TrafficRun{serial::TrafficDirection::read, int64_t(i), bytes, sizeof bytes, "op"});
    }
    auto batch = queue.take();
    ASSERT_EQ(batch.entries.size(), c.kept) << c.name;
    EXPECT_EQ(batch.lost, c.runs - c.kept) << c.name;
    // Runs 0, 1, 2 and so on are the ones kept: a full queue turns away the new run and does not
    // drop an older one.
    for (size_t i = 0; i < c.kept; ++i) EXPECT_EQ(batch.entries[i].bytes[0], uint8_t(i)) << c.name;
    // A take empties the queue and restarts the count.
    auto next = queue.take();
    EXPECT_TRUE(next.entries.empty()) << c.name;
    EXPECT_EQ(next.lost, 0u) << c.name;
  }
}

// A consumer taking entries while the port writes: every run is either
// delivered, in order, or counted as lost.
TEST_F(SerialTest, AContendedQueueDeliversOrCountsEveryRun) {
  auto port = open(readLimit(100));
  // Room for only 16 entries, so that runs can be lost when the consumer falls behind. Whether
  // that happens depends on timing, and the checks hold either way.
  auto queue = std::make_shared<serial::TrafficQueue>(16);
  port->setTrafficObserver(queue);
  // Kept below 256, so that the one byte in each run numbers it without wrapping and the order can
  // be checked from the bytes alone.
  const size_t runs = 250;
  std::atomic<bool> done{false};
  std::vector<serial::TrafficQueue::Entry> seen;
  uint64_t lost = 0;
  // Between its start and the join, only this thread touches `seen` and `lost`, so neither needs a
  // lock.
  std::thread consumer([&] {
    while (!done.load()) {
      auto batch = queue->take();
      lost += batch.lost;
      for (auto &e : batch.entries) seen.push_back(std::move(e));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  for (size_t i = 0; i < runs; ++i) {
    uint8_t b = uint8_t(i);
    ASSERT_EQ(port->write(&b, 1), 1u);
  }
  done = true;
  consumer.join();
  // Runs written after the consumer's last take are still in the queue. They are collected here,
  // after the join, or the sum below would come out short.
  auto rest = queue->take();
  lost += rest.lost;
  for (auto &e : rest.entries) seen.push_back(std::move(e));
  EXPECT_EQ(seen.size() + lost, runs);
  for (size_t i = 1; i < seen.size(); ++i) {
    // Strictly rising numbers allow gaps for lost runs but no repeat and no change of order.
    EXPECT_LT(seen[i - 1].bytes[0], seen[i].bytes[0]) << i;
    EXPECT_LE(seen[i - 1].timestampUs, seen[i].timestampUs) << i;
  }
}

// The observer may be replaced while the exchange thread reads and writes.
TEST_F(SerialTest, ObserverCanBeSwappedWhileTheLineRuns) {
  auto port = open(readLimit(20));
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    while (!done.load()) {
      // The test keeps no pointer to this queue, so replacing the observer may release the last
      // reference held outside the port's current report. The exchange must get through that
      // unharmed.
      port->setTrafficObserver(std::make_shared<serial::TrafficQueue>());
      port->setOperationName("swap");
      port->setTrafficObserver(nullptr);
    }
  });
  Bytes buf;
  for (int i = 0; i < 20; ++i) {
    port->write(kHeartbeat.data(), kHeartbeat.size());
    port->read(buf, 100);
  }
  done = true;
  swapper.join();
  // Shows that replies kept coming in during the swapping; what the observers recorded is not
  // looked at.
  EXPECT_FALSE(buf.empty());
}

// The whole device control block comes from our settings. Every row names
// what the flow-control and parity codes must give; the fields no setting
// changes are the same in every row.
struct DcbRow {
  // The flow control and the parity are what goes in; the four values after them are what
  // dcbFields must give back.
  serial::FlowControl flow;
  serial::Parity parity;
  bool parityCheck;
  bool ctsFlow;
  serial::detail::DcbRtsControl rts;
  bool xonXoff;
};

// dcbFields works the fields out from its arguments alone, so the settings for Windows' device
// control block can be checked here without a Windows port.
TEST(DcbFields, EveryFieldComesFromTheSettings) {
  using namespace serial;
  using detail::rtsControlDisable;
  using detail::rtsControlHandshake;
  // 3 is the one value outside the named codes that the enumeration can hold.
  const auto unknownFlow = static_cast<FlowControl>(3);
  const DcbRow rows[] = {
      {flowcontrol_none, parity_none, false, false, rtsControlDisable, false},
      {flowcontrol_none, parity_odd, true, false, rtsControlDisable, false},
      {flowcontrol_none, parity_even, true, false, rtsControlDisable, false},
      {flowcontrol_none, parity_mark, true, false, rtsControlDisable, false},
      {flowcontrol_none, parity_space, true, false, rtsControlDisable, false},
      {flowcontrol_software, parity_none, false, false, rtsControlDisable, true},
      {flowcontrol_software, parity_odd, true, false, rtsControlDisable, true},
      {flowcontrol_software, parity_even, true, false, rtsControlDisable, true},
      {flowcontrol_software, parity_mark, true, false, rtsControlDisable, true},
      {flowcontrol_software, parity_space, true, false, rtsControlDisable, true},
      {flowcontrol_hardware, parity_none, false, true, rtsControlHandshake, false},
      {flowcontrol_hardware, parity_odd, true, true, rtsControlHandshake, false},
      {flowcontrol_hardware, parity_even, true, true, rtsControlHandshake, false},
      {flowcontrol_hardware, parity_mark, true, true, rtsControlHandshake, false},
      {flowcontrol_hardware, parity_space, true, true, rtsControlHandshake, false},
      // A code outside the table gets no flow control, not the device's.
      {unknownFlow, parity_none, false, false, rtsControlDisable, false},
      {unknownFlow, parity_even, true, false, rtsControlDisable, false},
  };
  for (const DcbRow &row : rows) {
    SCOPED_TRACE("flow " + std::to_string(row.flow) + ", parity " + std::to_string(row.parity));
    // The baud rate, data bits and stop bits are the same in every row; the checks further down
    // expect them back.
    auto f = detail::dcbFields(57600, sevenbits, row.parity, stopbits_two, row.flow);
    EXPECT_EQ(f.parityCheck, row.parityCheck);
    EXPECT_EQ(f.parity, static_cast<uint8_t>(row.parity));  // NOPARITY .. SPACEPARITY are 0 .. 4
    EXPECT_EQ(f.outxCtsFlow, row.ctsFlow);
    EXPECT_EQ(f.rtsControl, row.rts);
    // One expected value serves both directions: software flow control is switched on or off for
    // sending and receiving together.
    EXPECT_EQ(f.outX, row.xonXoff);
    EXPECT_EQ(f.inX, row.xonXoff);

    EXPECT_EQ(f.baudRate, 57600u);
    EXPECT_EQ(f.byteSize, 7);
    EXPECT_EQ(f.stopBits, detail::twoStopBits);
    EXPECT_TRUE(f.binary);
    EXPECT_FALSE(f.outxDsrFlow);
    EXPECT_FALSE(f.dsrSensitivity);
    EXPECT_EQ(f.dtrControl, detail::dtrControlEnable);
    EXPECT_TRUE(f.txContinueOnXoff);
    EXPECT_FALSE(f.errorCharReplace);
    EXPECT_FALSE(f.nullStrip);
    EXPECT_FALSE(f.abortOnError);
    // The XON and XOFF characters and their limits are filled in for every row, also where
    // software flow control is off.
    EXPECT_EQ(f.xonChar, 0x11);
    EXPECT_EQ(f.xoffChar, 0x13);
    EXPECT_EQ(f.xonLim, 2048);
    EXPECT_EQ(f.xoffLim, 512);
    EXPECT_EQ(f.errorChar, 0);
    EXPECT_EQ(f.eofChar, 0);
    EXPECT_EQ(f.evtChar, 0);
  }
}

TEST(DcbFields, StopBitsAndDataBits) {
  using namespace serial;
  // Stop bits go through a mapping between two enumerations, so each pair is listed.
  const std::pair<StopBits, detail::DcbStopBits> stops[] = {
      {stopbits_one, detail::oneStopBit}, {stopbits_one_point_five, detail::one5StopBits}, {stopbits_two, detail::twoStopBits}};
  for (const auto &s : stops)
    EXPECT_EQ(detail::dcbFields(9600, eightbits, parity_none, s.first, flowcontrol_none).stopBits, s.second) << s.first;
  // Data bits pass through as a number: `fivebits` must give 5, and so on up to 8.
  for (ByteSize b : {fivebits, sixbits, sevenbits, eightbits})
    EXPECT_EQ(detail::dcbFields(9600, b, parity_none, stopbits_one, flowcontrol_none).byteSize, b);
}

}  // namespace
