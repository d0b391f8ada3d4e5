// What each injected fault makes of a reply: the simulator's shaping on its
// own, apart from the threads that put it on the line.
#include <gtest/gtest.h>

#include "sim/replyfaults.h"

namespace {

using sim::Bytes;
using sim::Delivery;
using sim::Fault;
using ms = std::chrono::milliseconds;

// A camera frame as the shaping sees it: address 01 at byte 2, command 02 at
// byte 3, checksum 10 20 (the shaping never checks it).
const Bytes kReply{0xAA, 0x5A, 0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x07, 0x10, 0x20};

// One expected delivery step: the pause in milliseconds before it, then the bytes that go out
// together.
struct Piece {
  int pauseMs;
  Bytes bytes;
};

// An empty pieces list expects no bytes at all, so hangUp tells a dropped line from plain silence.
// cameraFrame is passed to the shaping: when false, the address and command faults leave the reply
// as it was.
struct Case {
  const char *name;
  std::optional<Fault> fault;
  bool cameraFrame;
  std::vector<Piece> pieces;
  bool hangUp;
};

TEST(ReplyFaults, EachFaultShapesTheReply) {
  // Worked by hand from the 11 bytes of kReply: the split is 3, 4 and 4 bytes, truncation drops
  // the last three, and the bad checksum inverts both bytes, 10 20 becoming EF DF. The address and
  // command faults raise their byte by one here, 01 to 02 and 02 to 03.
  const Case cases[] = {
      {"no fault", std::nullopt, true, {{0, kReply}}, false},
      {"none", Fault::none, true, {{0, kReply}}, false},
      {"silence", Fault::silence, true, {}, false},
      {"hang-up", Fault::hangUp, true, {}, true},
      {"noise", Fault::noise, true,
       {{0, {0x00, 0x13, 0x7F, 0xAA, 0x00, 0x55, 0xAA, 0x5A, 0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x07, 0x10, 0x20}}},
       false},
      {"split", Fault::split, true,
       {{0, {0xAA, 0x5A, 0x01}}, {60, {0x02, 0x01, 0x00, 0x00}}, {60, {0x00, 0x07, 0x10, 0x20}}}, false},
      {"trailing", Fault::trailing, true,
       {{0, {0xAA, 0x5A, 0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x07, 0x10, 0x20, 0x00, 0xEE, 0x11}}}, false},
      {"checksum", Fault::badChecksum, true,
       {{0, {0xAA, 0x5A, 0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x07, 0xEF, 0xDF}}}, false},
      {"address", Fault::wrongAddress, true,
       {{0, {0xAA, 0x5A, 0x02, 0x02, 0x01, 0x00, 0x00, 0x00, 0x07, 0x10, 0x20}}}, false},
      {"address of a Kolva frame", Fault::wrongAddress, false, {{0, kReply}}, false},
      {"command", Fault::wrongCommand, true,
       {{0, {0xAA, 0x5A, 0x01, 0x03, 0x01, 0x00, 0x00, 0x00, 0x07, 0x10, 0x20}}}, false},
      {"command of a Kolva frame", Fault::wrongCommand, false, {{0, kReply}}, false},
      {"truncate", Fault::truncate, true, {{0, {0xAA, 0x5A, 0x01, 0x02, 0x01, 0x00, 0x00, 0x00}}}, false},
      {"late reply", Fault::lateReply, true, {{700, kReply}}, false},
      {"trailing bytes after a pause", Fault::trailingAfterPause, true, {{0, kReply}, {250, {0x00, 0xEE, 0x11}}},
       false},
      {"late first byte", Fault::lateFirstByte, true, {{3000, kReply}}, false},
  };
  // The four pauses differ, so a fault that took another one's timing would miss its expected
  // value.
  sim::FaultTimings timings;
  timings.splitPause = ms(60);
  timings.lateReply = ms(700);
  timings.trailingPause = ms(250);
  timings.firstByteDelay = ms(3000);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Delivery d = sim::shapeReply(c.fault, kReply, c.cameraFrame, timings);
    EXPECT_EQ(d.hangUp, c.hangUp);
    // Fatal on a mismatch, because the loop below indexes both lists by the expected count.
    ASSERT_EQ(d.pieces.size(), c.pieces.size());
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      EXPECT_EQ(d.pieces[i].pauseBefore, ms(c.pieces[i].pauseMs)) << "piece " << i;
      EXPECT_EQ(d.pieces[i].bytes, c.pieces[i].bytes) << "piece " << i;
    }
  }
}

// Replies too short for the fault: truncating 2 bytes leaves one empty piece rather than a
// negative length, one byte has no two-byte checksum to spoil, and 3 bytes end before the command
// at byte 3. The at(0) throws if no piece came back.
TEST(ReplyFaults, ShortRepliesStayInBounds) {
  const sim::FaultTimings timings;
  EXPECT_TRUE(sim::shapeReply(Fault::truncate, Bytes{0xAA, 0x5A}, true, timings).pieces.at(0).bytes.empty());
  EXPECT_EQ(sim::shapeReply(Fault::badChecksum, Bytes{0x01}, true, timings).pieces.at(0).bytes, Bytes{0x01});
  EXPECT_EQ(sim::shapeReply(Fault::wrongCommand, Bytes{0xAA, 0x5A, 0x01}, true, timings).pieces.at(0).bytes,
            (Bytes{0xAA, 0x5A, 0x01}));
}

TEST(ReplyFaults, NamesReadBack) {
  for (Fault f : {Fault::silence, Fault::noise, Fault::split, Fault::trailing, Fault::badChecksum,
                  Fault::wrongAddress, Fault::truncate, Fault::hangUp, Fault::wrongCommand, Fault::none,
                  Fault::lateReply, Fault::trailingAfterPause, Fault::lateFirstByte})
    EXPECT_EQ(sim::faultByName(sim::faultName(f)), f) << sim::faultName(f);
  // An unknown name gives an empty result, not a default fault.
  EXPECT_FALSE(sim::faultByName("thunder"));
}

}  // namespace
