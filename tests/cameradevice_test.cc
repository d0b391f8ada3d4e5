// Device information and control commands against the simulated camera:
// versions, model information, serial number, door, reboot, factory reset;
// and, for every operation of the device and property families, the
// operation lock and a lost link.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <set>
#include <thread>

#include "sim/commands.h"
#include "support/cameraanswer.h"
#include "support/resultof.h"
#include "support/simcamera.h"

namespace {

using namespace std::string_literals;
using testsupport::Bytes;
using testsupport::bytesOf;
using testsupport::CameraAnswer;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Fixture for the information and control commands. A test calls cam, then judges the result
// together with what the simulated camera received or stored and with the lines in log.
class DeviceTest : public testsupport::SimCameraTest {
 protected:
  // Looks for each line anywhere in the log, in no particular order, and lets other lines pass.
  // EXPECT is used so that one run names all the missing lines.
  void expectLines(const std::vector<std::string> &lines) {
    for (const auto &line : lines) EXPECT_TRUE(log.has(line)) << "missing line: " << line;
  }
  // The door events the camera has recorded, once there are count of them
  // (the camera answers none, so there is no reply to wait for).
  std::vector<sim::DoorEvent> doorEvents(size_t count) {
    // Gives up after five seconds and returns what is there, so callers must check the size before
    // they index.
    Clock::time_point until = Clock::now() + std::chrono::seconds(5);
    for (;;) {
      // The list is copied inside withState, and the copy is what gets examined and returned; the
      // camera may go on recording meanwhile.
      auto events = sim->withState([](sim::CameraState &s) { return s.doorEvents; });
      if (events.size() >= count || Clock::now() > until) return events;
      std::this_thread::sleep_for(milliseconds(5));
    }
  }
  // Waits out the camera's restart after a reboot or a factory reset.
  void waitForRestart() { std::this_thread::sleep_for(milliseconds(sim->options().rebootSilenceMs + 100)); }
};

TEST_F(DeviceTest, RequestBytesOfEachOperation) {
  // Refused, so that the camera answers without restarting between cases.
  sim->withState([](sim::CameraState &s) { s.refusedCommands = {0x04, 0x05}; });
  // op throws the result away, because this test is about the bytes sent and not about the answer.
  struct Case {
    const char *name;
    std::function<void(CameraSp &)> op;
    uint8_t command;
    Bytes data;
  };
  const Case cases[] = {
      {"getAppVersion", [](CameraSp &c) { c.getAppVersion(); }, 0x02, {0x02}},
      {"getSystemVersion", [](CameraSp &c) { c.getSystemVersion(); }, 0x02, {0x15}},
      {"getVtVersion", [](CameraSp &c) { c.getVtVersion(); }, 0xC2, {0xD4}},
      {"getModelInfo", [](CameraSp &c) { c.getModelInfo(); }, 0xC2, {0xCC}},
      {"getSn", [](CameraSp &c) { c.getSn(); }, 0x02, {0x03}},
      {"setSn", [](CameraSp &c) { c.setSn("5be0"); }, 0x03, {0x03, '5', 'b', 'e', '0', 0x00}},
      {"setSn empty", [](CameraSp &c) { c.setSn(""); }, 0x03, {0x03, 0x00}},
      {"getCommonProperty", [](CameraSp &c) { c.getCommonProperty(0x10, 0x02); }, 0x02, {0x10}},
      {"setCommonProperty angles", [](CameraSp &c) { c.setCommonProperty(0x0A, {30, 60}, 0x03); }, 0x03,
       {0x0A, 0x1E, 0x3C}},
      {"setCommonProperty duty", [](CameraSp &c) { c.setCommonProperty(0x0F, {60}, 0x03); }, 0x03, {0x0F, 0x3C}},
      {"rebootCamera", [](CameraSp &c) { c.rebootCamera(); }, 0x05, {}},
      {"resetToFactory", [](CameraSp &c) { c.resetToFactory(); }, 0x04, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that the single request expected below belongs to this operation.
    sim->clearRequests();
    c.op(*cam);
    auto sent = sim->requests();
    ASSERT_EQ(sent.size(), 1u);
    const sim::Request &r = sent[0];
    // Eight header bytes and two checksum bytes surround the data. setSn("5be0") has 6 data bytes,
    // the item, four characters and the closing zero, so its frame is 16 bytes long.
    ASSERT_EQ(r.raw.size(), c.data.size() + 10);
    // Byte 4 holds the data length and the three after it are zero, as the data in these cases
    // stays far below 256 bytes.
    EXPECT_EQ(Bytes(r.raw.begin(), r.raw.begin() + 8),
              (Bytes{0xAA, 0x5A, 0x01, c.command, uint8_t(c.data.size()), 0, 0, 0}));
    EXPECT_EQ(r.data, c.data);
    EXPECT_TRUE(r.crcOk);
  }
}

TEST_F(DeviceTest, TextReadsAndTheirReplies) {
  using Read = camera::Result<std::string> (CameraSp::*)();
  // Pointers to members let one table drive five different reads, since they share the same
  // signature.
  const Read app = &CameraSp::getAppVersion, system = &CameraSp::getSystemVersion, vt = &CameraSp::getVtVersion,
             model = &CameraSp::getModelInfo, sn = &CameraSp::getSn;
  struct Case {
    const char *name;
    Read read;
    uint8_t command;
    CameraAnswer answer;
    // The text read, or the word for the kind of failure in angle brackets, so that an empty text
    // and a failed read cannot be confused.
    std::string expected;
    std::vector<std::string> lines;
  };
  using A = CameraAnswer;
  // Texts with a zero inside carry the s suffix; as plain literals they would end at the first
  // zero. The logged lengths count the item, the status and the closing zero: "SDK_V2.6.14" has 11
  // characters and gives datalen 14, and the 16 characters of the serial number give 19.
  const Case cases[] = {
      // The simulated camera's own values.
      {"app version", app, 0x02, A::own(), "SDK_V2.6.14", {"datalen:14"}},
      {"system version", system, 0x02, A::own(), "SYS_V1.4.2_20231102", {}},
      {"VT version", vt, 0xC2, A::own(), "VT_APP_V1.8.3", {"datalen:16"}},
      {"model information keeps its zero bytes", model, 0xC2, A::own(),
       "shelf-det-v5\0input 640x384\0classes 86\0build 20240318"s, {"getModel end"}},
      {"serial number", sn, 0x02, A::own(), "5be0c13a9d27f468", {"get sn length:19", "sn:5be0c13a9d27f468"}},

      // Texts end at the first zero byte; model information does not.
      {"app version cut at zero", app, 0x02, A::data(bytesOf("\x02\x00V2\0\0\0"s)), "V2", {}},
      {"VT version cut at zero", vt, 0xC2, A::data(bytesOf("\xD4\x00VT\0x"s)), "VT", {}},
      {"serial number cut at zero", sn, 0x02, A::data({0x03, 0x00, 'a', 'b', 0x00, 'c'}), "ab", {"sn:ab"}},
      {"model information with zeros inside", model, 0xC2, A::data(bytesOf("\xCC\x00m\0n\0"s)), "m\0n\0"s, {}},

      // Replies without value bytes.
      {"app version, two data bytes", app, 0x02, A::data({0x02, 0x00}), "", {"datalen:2"}},
      {"VT version, one data byte", vt, 0xC2, A::data({0xD4}), "", {"datalen:1"}},
      {"model information, two data bytes", model, 0xC2, A::data({0xCC, 0x00}), "", {"getModel end"}},
      {"serial number, two data bytes", sn, 0x02, A::data({0x03, 0x00}), "", {"sn:"}},

      // Status and id. The VT version looks at neither.
      {"app version refused", app, 0x02, A::data(bytesOf("\x02\x01V2"s)), "<refused>",
       {"getAppVersion error2:getPropertyValue result !=0x00"}},
      {"app version without a status byte", app, 0x02, A::data({0x02}), "<refused>",
       {"getAppVersion error2:getPropertyValue result !=0x00"}},
      {"system version refused", system, 0x02, A::data(bytesOf("\x15\x01S"s)), "<refused>",
       {"getSystemVersion error2:getPropertyValue result !=0x00"}},
      {"VT version, status not examined", vt, 0xC2, A::data(bytesOf("\x00\x05VT"s)), "VT", {}},
      {"model information, other id", model, 0xC2, A::data(bytesOf("\xD4\x00m"s)), "<refused>", {"getModelInfo id error"}},
      {"model information refused", model, 0xC2, A::data(bytesOf("\xCC\x01m"s)), "<refused>", {"getModelInfo result error"}},
      {"model information without a status byte", model, 0xC2, A::data({0xCC}), "<refused>", {"getModelInfo result error"}},
      {"model information without data", model, 0xC2, A::raw({0xAA, 0x5A, 0x01, 0xC2, 0, 0, 0, 0, 0xCC, 0x00}), "<refused>",
       {"getModelInfo id error"}},
      {"serial number, other id", sn, 0x02, A::data({0x02, 0x00, 'a', 'b'}), "<refused>", {"get sn failed2"}},
      {"serial number refused", sn, 0x02, A::data({0x03, 0x01, 'a', 'b'}), "<refused>", {"get sn failed2"}},
      {"serial number without a status byte", sn, 0x02, A::data({0x03}), "<refused>", {"get sn failed2"}},

      // No reply.
      {"app version, no reply", app, 0x02, A::silence(), "<noAnswer>",
       {"propertyValue error:2", "getAppVersion error2:check failed in getPropertyValue"}},
      {"system version, no reply", system, 0x02, A::silence(), "<noAnswer>",
       {"propertyValue error:21", "getSystemVersion error2:check failed in getPropertyValue"}},
      {"VT version, no reply", vt, 0xC2, A::silence(), "<noAnswer>", {"propertyValue error:194"}},
      {"model information, no reply", model, 0xC2, A::silence(), "<noAnswer>", {"getModelInfo checkData error"}},
      {"serial number, no reply", sn, 0x02, A::silence(), "<noAnswer>", {"getSnFailed"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    // The answer is arranged for the command byte of the read and has to be in place before the
    // call. All cases share one connection, so a reply not fully consumed would show up in the
    // next case.
    c.answer.arrange(*sim, c.command);
    EXPECT_EQ(outcomeOf((cam.get()->*c.read)()), c.expected);
    expectLines(c.lines);
  }
}

TEST_F(DeviceTest, VersionReadsWaitBeforeAsking) {
  struct Case {
    const char *name;
    std::function<camera::Result<std::string>(CameraSp &)> op;
    // The line that must come first in the log, so the wait is known to precede everything else
    // the read logs.
    const char *line;
  };
  const Case cases[] = {
      {"system version", [](CameraSp &c) { return c.getSystemVersion(); }, "delay 100ms"},
      {"VT version", [](CameraSp &c) { return c.getVtVersion(); }, "vtversion delay 100ms"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    sim->clearRequests();
    log.clear();
    // Taken before the call. The request's own time of arrival is compared with it, so the 100 ms
    // must pass before sending and not merely before the call returns.
    Clock::time_point start = Clock::now();
    const camera::Result<std::string> read = c.op(*cam);
    // Stops the test on a failed read, since the next line reaches into the value.
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->empty());
    auto sent = sim->requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_GE(sent[0].at - start, milliseconds(100));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().front(), c.line);
  }
}

TEST_F(DeviceTest, SetSnStoresTheNumberAndNeedsTheCamerasConsent) {
  struct Case {
    const char *name;
    std::string sn;
    CameraAnswer answer;
    // Whether the simulated camera itself refuses the item. This differs from an arranged status,
    // which replaces its answer.
    bool refused;
    bool expected;
    std::vector<std::string> lines;
  };
  using A = CameraAnswer;
  const Case cases[] = {
      {"stored", "0123456789abcdef", A::own(), false, true,
       {"toset sn:0123456789abcdef", "str size:16", "set sn flag:3  fg2:0"}},
      {"empty number", "", A::own(), false, true, {"str size:0", "set sn flag:3  fg2:0"}},
      {"refused by the camera", "0123", A::own(), true, false, {"set sn flag:3  fg2:1"}},
      {"status 0x01", "0123", A::data({0x03, 0x01}), false, false, {"set sn flag:3  fg2:1"}},
      {"reply without a status byte", "0123", A::data({0x03}), false, false, {}},
      // The byte after the header is the checksum here, not a status.
      {"reply without data", "0123", A::raw({0xAA, 0x5A, 0x01, 0x03, 0, 0, 0, 0, 0x00, 0x00}), false, false, {}},
      {"no reply", "0123", A::silence(), false, false, {"setSnFailed"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    // The camera stores the number together with its closing zero, hence the s suffix to keep the
    // zero in the string.
    const std::string before = "5be0c13a9d27f468\0"s;
    // Puts the number and the refusals back for each case, so that a number stored or a refusal
    // set earlier does not leak into this one.
    sim->withState([&](sim::CameraState &s) {
      s.serialNumber = before;
      s.refusedItems.clear();
      if (c.refused) s.refusedItems.insert(0x03);
    });
    c.answer.arrange(*sim, 0x03);
    EXPECT_EQ(cam->setSn(c.sn).ok(), c.expected);
    expectLines(c.lines);
    std::string stored = sim->withState([](sim::CameraState &s) { return s.serialNumber; });
    if (c.expected) {
      EXPECT_EQ(stored, c.sn + '\0');
      // Read back through the camera, the closing zero is cut off again and the text equals what
      // was set.
      EXPECT_EQ(outcomeOf(cam->getSn()), c.sn);
    } else if (c.answer.kind == A::Kind::own) {
      // Checked just for the camera's own refusal. With an arranged answer the stored number says
      // nothing about the result that was reported.
      EXPECT_EQ(stored, before);
    }
  }
}

TEST_F(DeviceTest, RebootAndFactoryResetAnswerThenRestart) {
  struct Op {
    const char *name;
    std::function<camera::Result<>(CameraSp &)> run;
    uint8_t command;
  };
  const Op ops[] = {{"reboot", [](CameraSp &c) { return c.rebootCamera(); }, 0x05},
                    {"factory reset", [](CameraSp &c) { return c.resetToFactory(); }, 0x04}};
  struct Case {
    const char *name;
    CameraAnswer answer;
    bool refused;
    bool expected;
    // Null where success is expected; then the check further down makes sure that neither failure
    // line was logged.
    const char *line;
  };
  using A = CameraAnswer;
  const Case cases[] = {
      {"status 0x00", A::data({0x00}), false, true, nullptr},
      {"status 0x01", A::data({0x01}), false, false, "reset failed2"},
      {"refused by the camera", A::own(), true, false, "reset failed2"},
      // The byte after the header is the checksum here, not a status.
      {"reply without data", A::raw({0xAA, 0x5A, 0x01, 0x05, 0, 0, 0, 0, 0x00, 0x00}), false, false, "reset failed2"},
      {"no reply", A::silence(), false, false, "reset failed"},
  };
  for (const auto &op : ops) {
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(op.name) + ": " + c.name);
      log.clear();
      // Clears the former case's refusal, so that one refused case does not refuse those that
      // follow.
      sim->withState([&](sim::CameraState &s) {
        s.refusedCommands.clear();
        if (c.refused) s.refusedCommands.insert(op.command);
      });
      c.answer.arrange(*sim, op.command);
      EXPECT_EQ(op.run(*cam).ok(), c.expected);
      if (c.line) {
        EXPECT_TRUE(log.has(c.line));
      }
      // Ties the log to the result in both directions: a failure must leave one of the two lines,
      // a success none.
      EXPECT_EQ(log.has("reset failed") || log.has("reset failed2"), !c.expected);
    }

    SCOPED_TRACE(std::string(op.name) + ": the camera's own answer");
    sim->withState([](sim::CameraState &s) { s.refusedCommands.clear(); });
    EXPECT_TRUE(op.run(*cam));
    // The answer comes before the restart, so the operation has succeeded while the camera is
    // already silent.
    EXPECT_FALSE(cam->testHeartBeat());  // restarting
    waitForRestart();
    EXPECT_TRUE(cam->testHeartBeat());
  }
}

TEST_F(DeviceTest, FactoryResetRestoresTheSettingsAndKeepsTheIdentity) {
  // The values differ from the factory ones checked below, 60 against 40, 10 and 20 against 30 and
  // 60, 0 against 1. Otherwise a reset that did nothing would pass.
  ASSERT_TRUE(cam->setCommonProperty(0x0F, {60}, 0x03));
  ASSERT_TRUE(cam->setCommonProperty(0x0A, {10, 20}, 0x03));
  ASSERT_TRUE(cam->setCommonProperty(0x0D, {0}, 0x03));
  ASSERT_TRUE(cam->setSn("abc"));
  // Neither of these is a setting written through the camera's commands, so the reset has to leave
  // them as they are.
  sim->withState([](sim::CameraState &s) {
    s.refusedItems = {0x0C};
    s.attitude[0] = 77;
  });

  ASSERT_TRUE(cam->resetToFactory());
  waitForRestart();

  EXPECT_EQ(valueOf(cam->getCommonProperty(0x0F, 0x02)), Bytes{40});
  EXPECT_EQ(valueOf(cam->getCommonProperty(0x0A, 0x02)), (Bytes{30, 60}));
  EXPECT_EQ(valueOf(cam->getCommonProperty(0x0D, 0x02)), Bytes{1});
  // The serial number was written by a command too, yet it belongs to the identity and survives
  // the reset.
  EXPECT_EQ(valueOf(cam->getSn()), "abc");
  sim->withState([](sim::CameraState &s) {
    EXPECT_EQ(s.refusedItems, std::set<uint8_t>{0x0C});
    EXPECT_EQ(s.attitude[0], 77u);
  });
}

// Whole seconds in 32 bits, cut and not rounded, to be compared with the time that a door frame
// carries.
uint32_t unixSeconds() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

TEST_F(DeviceTest, DoorFramesCarryTimeAndSequence) {
  uint32_t before = unixSeconds();
  cam->opDoor(true);
  cam->opDoor(false);
  uint32_t after = unixSeconds();
  // opDoor returns without a reply, so both events are awaited first; only then is it certain that
  // the camera has received the two requests read below.
  auto events = doorEvents(2);

  auto sent = requestsFor(0xCD);
  ASSERT_EQ(sent.size(), 2u);
  // Byte 0 tells open from closed, bytes 1 to 4 carry the time and byte 5 is the sequence, which
  // begins at 0 for a newly opened camera.
  EXPECT_EQ(sent[0].data[0], 1);
  EXPECT_EQ(sent[1].data[0], 0);
  EXPECT_EQ(sent[0].data[5], 0);
  EXPECT_EQ(sent[1].data[5], 1);
  // The time bytes must agree only if the clock stayed within one second; across a change of
  // second the two frames may rightly differ.
  if (before == after) {
    EXPECT_EQ(Bytes(sent[0].data.begin() + 1, sent[0].data.begin() + 5),
              Bytes(sent[1].data.begin() + 1, sent[1].data.begin() + 5));
  }

  ASSERT_EQ(events.size(), 2u);
  for (const auto &e : events) {
    EXPECT_GE(e.time, before);
    EXPECT_LE(e.time, after);
  }
  EXPECT_EQ(events[0].open, 1);
  EXPECT_EQ(events[1].open, 0);

  // No reply is read and none is left behind: the next exchange is clean.
  EXPECT_TRUE(cam->testHeartBeat());
}

TEST_F(DeviceTest, DoorSequenceWrapsFrom255To0) {
  // Two more than the 256 values of a byte, so that frames 255, 256 and 257 show the sequence
  // going 255, 0, 1.
  const size_t frames = 258;
  for (size_t i = 0; i < frames; ++i) cam->opDoor(i % 2 == 0);
  auto events = doorEvents(frames);
  ASSERT_EQ(events.size(), frames);
  // The conversion to uint8_t does the wrapping for the expected value: 256 becomes 0 and 257
  // becomes 1.
  for (size_t i = 0; i < frames; ++i) ASSERT_EQ(events[i].sequence, uint8_t(i)) << "frame " << i;
  EXPECT_EQ(events[255].sequence, 255);
  EXPECT_EQ(events[256].sequence, 0);
}

// Every operation of the device and property families, with the line it logs
// when the serial layer reports that the device went away.
struct Operation {
  const char *name;
  // Reduces results of different types to their kind, so that one table can hold all the
  // operations.
  std::function<camera::ResultKind(CameraSp &)> run;
  // Just the start of the line, because the rest is the text of the exception and depends on the
  // system.
  const char *lostLinePrefix;
};

// Used by both tests below. An operation added to the device or property family gets the lock and
// lost link checks by being entered here.
const Operation kOperations[] = {
    {"getAppVersion", [](CameraSp &c) { return c.getAppVersion().kind(); }, "getAppVersion error:IO Exception: "},
    {"getSystemVersion", [](CameraSp &c) { return c.getSystemVersion().kind(); },
     "getSystemVersion error:IO Exception: "},
    {"getVtVersion", [](CameraSp &c) { return c.getVtVersion().kind(); }, "getVtVersion error:IO Exception: "},
    {"getModelInfo", [](CameraSp &c) { return c.getModelInfo().kind(); }, "getModelInfo error:IO Exception: "},
    {"getSn", [](CameraSp &c) { return c.getSn().kind(); }, "getSn error:IO Exception: "},
    {"setSn", [](CameraSp &c) { return c.setSn("abc").kind(); }, "setSn error:IO Exception: "},
    {"opDoor", [](CameraSp &c) { return c.opDoor(true).kind(); }, "opDoor error:IO Exception: "},
    {"rebootCamera", [](CameraSp &c) { return c.rebootCamera().kind(); }, "rebootCamera error:IO Exception: "},
    {"resetToFactory", [](CameraSp &c) { return c.resetToFactory().kind(); }, "resetToFactory error:IO Exception: "},
    {"getCommonProperty", [](CameraSp &c) { return c.getCommonProperty(0x0F, 0x02).kind(); },
     "getCommonProperty error3:IO Exception: "},
    {"setCommonProperty", [](CameraSp &c) { return c.setCommonProperty(0x0F, {50}, 0x03).kind(); },
     "setCommonProperty error:IO Exception: "},
};

TEST_F(DeviceTest, EveryOperationWaitsForTheOperationLock) {
  for (const auto &op : kOperations) {
    SCOPED_TRACE(op.name);
    sim->withState([](sim::CameraState &s) { s.refusedCommands = {0x04, 0x05}; });  // no restarts
    sim->clearRequests();
    std::promise<void> locked, release;
    // The lock is held by a separate thread until release is set, so the operation meets a lock
    // that somebody else owns.
    std::thread holder([&] {
      CameraSp::OperationGuard guard = cam->tryLockOperation();
      EXPECT_TRUE(guard.owns_lock());
      locked.set_value();
      release.get_future().wait();
    });
    // Without this wait the operation could start first and take the lock itself.
    locked.get_future().wait();
    std::future<void> running = std::async(std::launch::async, [&] { op.run(*cam); });
    // Still running after 150 ms means that it is blocked. The empty request list after it shows
    // that it waits before sending, not halfway through the exchange.
    EXPECT_EQ(running.wait_for(milliseconds(150)), std::future_status::timeout);
    EXPECT_TRUE(sim->requests().empty());
    release.set_value();
    // The guard is given up when the thread's function ends, after which the operation can go
    // ahead.
    holder.join();
    running.get();
    // Waits for the request instead of reading the list at once, since opDoor expects no reply and
    // may return before the camera has seen the frame.
    EXPECT_TRUE(sim->waitForRequests(1, milliseconds(2000)));
  }
}

TEST_F(DeviceTest, LostLinkIsEachOperationsResult) {
  for (const auto &op : kOperations) {
    SCOPED_TRACE(op.name);
    // A hung-up link cannot be used again, so each operation gets a new simulated camera. The old
    // connection is dropped before its counterpart is replaced.
    cam.reset();
    startSim();
    openCamera();
    log.clear();
    sim->hangUp();
    // Waits up to 400 times 5 ms, two seconds in all, for the hang-up to take effect; an operation
    // started earlier might still get through.
    for (int i = 0; i < 400 && !sim->isHungUp(); ++i) std::this_thread::sleep_for(milliseconds(5));
    ASSERT_TRUE(sim->isHungUp());
    // Starts as ok, so that an operation that throws fails the comparison below as well.
    camera::ResultKind kind = camera::ResultKind::ok;
    EXPECT_NO_THROW(kind = op.run(*cam));
    EXPECT_EQ(kind, camera::ResultKind::linkLost);
    bool logged = false;
    // rfind with position 0 can match at the very beginning only, which makes it a test for the
    // prefix.
    for (const auto &line : log.lines()) logged |= line.rfind(op.lostLinePrefix, 0) == 0;
    EXPECT_TRUE(logged) << ::testing::PrintToString(log.lines());
  }
}

// Needs no running camera, so it does without the fixture. The Pell table is checked beside it to
// show that an empty table is particular to Kolva.
TEST(SimulatedKolvaCamera, AnswersNoCameraFrame) {
  EXPECT_TRUE(sim::buildCommandTable(sim::Model::kolva).camera.empty());
  EXPECT_FALSE(sim::buildCommandTable(sim::Model::pell).camera.empty());
}

}  // namespace
