// Property reads and writes against the simulated camera, and the pure pieces
// beneath them: reply data access.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "camera/protocol.h"
#include "camera/replydata.h"
#include "support/cameraanswer.h"
#include "support/resultof.h"
#include "support/simcamera.h"

namespace {

using namespace std::string_literals;
using testsupport::Bytes;
using testsupport::CameraAnswer;
using testsupport::LogCapture;

// Each frame is an eight-byte header whose last four bytes hold the data length, low byte first,
// then the data and two checksum bytes. Indexes count from the first data byte, and one at or past
// the stated length gives nullopt although checksum bytes still follow in the buffer.
TEST(ReplyData, IndexesOnlyTheDataBytes) {
  const Bytes noData{0xAA, 0x5A, 0x01, 0x02, 0, 0, 0, 0, 0x00, 0x00};
  const Bytes oneByte{0xAA, 0x5A, 0x01, 0x02, 1, 0, 0, 0, 0x0F, 0x00, 0x00};
  const Bytes value{0xAA, 0x5A, 0x01, 0x02, 5, 0, 0, 0, 0x0F, 0x00, 'a', 0x00, 'b', 0x12, 0x34};
  EXPECT_EQ(camera::replyDataLength(noData), 0u);
  EXPECT_EQ(camera::replyDataByte(noData, 0), std::nullopt);
  EXPECT_EQ(camera::replyDataByte(oneByte, 0), 0x0F);
  EXPECT_EQ(camera::replyDataByte(oneByte, 1), std::nullopt);
  // A value starts after two data bytes, the id and the status, so a reply with fewer has an empty
  // value rather than an error.
  EXPECT_EQ(camera::replyValue(oneByte), Bytes{});
  EXPECT_EQ(camera::replyValue(value), (Bytes{'a', 0x00, 'b'}));
  // The value keeps its inner zero; only the conversion to text stops there. Without a zero the
  // whole input is the text.
  EXPECT_EQ(camera::textUpToZero(camera::replyValue(value)), "a");
  EXPECT_EQ(camera::textUpToZero(Bytes{'a', 'b'}), "ab");
  // Four data bytes from the index, never the checksum.
  EXPECT_EQ(camera::replyDataLe32(value, 1), 0x62006100u);
  // Five data bytes have indexes 0 to 4; four bytes from index 2 would need index 5, the first
  // checksum byte.
  EXPECT_EQ(camera::replyDataLe32(value, 2), std::nullopt);
  EXPECT_EQ(camera::replyDataLe32(noData, 0), std::nullopt);
}

class PropertyTest : public testsupport::SimCameraTest {};

// Each row sets how the camera answers, reads one property with command 0x02, then checks the
// result's kind, its value and the log.
TEST_F(PropertyTest, ReadsAndTheirReplies) {
  struct Case {
    const char *name;
    uint8_t id;
    CameraAnswer answer;
    Bytes expected;
    // Lines that must be in the log; others may be there too, and an empty list checks nothing.
    std::vector<std::string> lines;
    // Rows that leave this out expect success, even where the expected value is empty.
    camera::ResultKind kind = camera::ResultKind::ok;
  };
  using A = CameraAnswer;
  using K = camera::ResultKind;
  const std::string refused = "getCommonProperty error2:getCommonProperty result !=0x00";
  // Logged for silence and also for a reply with a byte too many, which counts as no answer.
  const std::vector<std::string> missing = {"getCommonProperty error:15",
                                            "getCommonProperty error2:check failed in getCommonProperty"};
  // The logged datalen counts id and status too: the single value byte 80 gives datalen:3, the
  // angles 30 and 60 give datalen:4. Two data bytes are therefore a success with an empty value,
  // while one is a refusal.
  const Case cases[] = {
      // The simulated camera's own settings.
      {"compression rate", 0x06, A::own(), {80}, {"datalen:3", "end commonproperty"}},
      {"capture angles", 0x0A, A::own(), {30, 60}, {"datalen:4"}},
      {"capture direction", 0x0B, A::own(), {1}, {}},
      {"gyroscope item", 0x0C, A::own(), {1, 0}, {}},
      {"gyroscope on", 0x0D, A::own(), {1}, {}},
      {"heating-wire duty", 0x0F, A::own(), {40}, {"serialDataLength:11  write-length:11"}},
      {"an id the camera does not have", 0x20, A::own(), {}, {refused}, K::refused},

      {"one value byte", 0x0F, A::data({0x0F, 0x00, 0x32}), {0x32}, {"datalen:3", "end commonproperty"}},
      {"zero bytes are value bytes", 0x0C, A::data({0x0C, 0x00, 0x00, 0x07, 0x00}), {0x00, 0x07, 0x00}, {}},
      {"id echo not examined", 0x0F, A::data({0x33, 0x00, 0x32}), {0x32}, {}},
      {"status 0x01", 0x0F, A::data({0x0F, 0x01, 0x32}), {}, {refused}, K::refused},
      {"exactly two data bytes", 0x0F, A::data({0x0F, 0x00}), {}, {"datalen:2", "end commonproperty"}},
      {"no status byte", 0x0F, A::data({0x0F}), {}, {refused}, K::refused},
      // The byte after the header is the checksum here, not a status.
      {"no data", 0x0F, A::raw({0xAA, 0x5A, 0x01, 0x02, 0, 0, 0, 0, 0x00, 0x00}), {}, {refused}, K::refused},
      {"reply with trailing bytes", 0x0F,
       A::raw(testsupport::joined(sim::encodeFrame(0x01, 0x02, {0x0F, 0x00, 0x32}), {0x00})), {}, missing, K::noAnswer},
      {"no reply", 0x0F, A::silence(), {}, missing, K::noAnswer},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each row, or a line logged by an earlier row could satisfy this one.
    log.clear();
    c.answer.arrange(*sim, 0x02);
    const camera::Result<Bytes> read = cam->getCommonProperty(c.id, 0x02);
    EXPECT_EQ(read.kind(), c.kind);
    // A failed read also becomes an empty value here; only the kind checked above tells it from a
    // successful read without value bytes.
    EXPECT_EQ(read.valueOr({}), c.expected);
    for (const auto &line : c.lines) EXPECT_TRUE(log.has(line)) << "missing line: " << line;
  }
}

// Successive reads of id 0x10 step through the four stored readings, so the number and order of
// reads matter. Each comes as four bytes, low byte first: 300 is 0x012C and arrives as 2C 01 00
// 00.
TEST_F(PropertyTest, AttitudeReadingsComeInTurnAndMayHaveNoValue) {
  sim->withState([](sim::CameraState &s) { s.attitude = {300, 0xFFFFFFFB, 7, 981}; });
  EXPECT_EQ(valueOf(cam->getCommonProperty(0x10, 0x02)), (Bytes{0x2C, 0x01, 0x00, 0x00}));
  EXPECT_EQ(valueOf(cam->getCommonProperty(0x10, 0x02)), (Bytes{0xFB, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(valueOf(cam->getCommonProperty(0x10, 0x02)), (Bytes{0x07, 0x00, 0x00, 0x00}));
  EXPECT_EQ(valueOf(cam->getCommonProperty(0x10, 0x02)), (Bytes{0xD5, 0x03, 0x00, 0x00}));

  sim->withState([](sim::CameraState &s) { s.attitudeNoValue = {false, true, false, false}; });
  // The four reads above completed a round, so this fifth one starts again at the first reading,
  // which still has its value.
  EXPECT_EQ(valueOf(cam->getCommonProperty(0x10, 0x02)), (Bytes{0x2C, 0x01, 0x00, 0x00}));
  Bytes missing = cam->getCommonProperty(0x10, 0x02).valueOr({});
  // Stops the test if the read failed and left the vector empty, since begin() + 1 below would
  // then be out of range.
  ASSERT_EQ(missing.size(), 4u);
  // The first byte is left out of the comparison; just the upper three are fixed for a reading
  // without a value.
  EXPECT_EQ(Bytes(missing.begin() + 1, missing.end()), (Bytes{0xFF, 0xFF, 0x7F}));
}

TEST_F(PropertyTest, WritesAndTheirReplies) {
  using State = const sim::CameraState &;
  struct Case {
    const char *name;
    uint8_t id;
    Bytes value;
    CameraAnswer answer;
    bool expected;
    std::vector<std::string> lines;
    std::function<void(State)> stored;  // checks what the camera holds afterwards; may be empty
  };
  using A = CameraAnswer;
  // The expected log text holds the command and id as raw bytes in one line, but the id as a
  // decimal number in the flag line, where 0x0A is flag:10.
  const Case cases[] = {
      {"capture angles", 0x0A, {35, 55}, A::own(), true, {"set CommonProperty flag:10  fg2:0"}, [](State s) {
         EXPECT_EQ(s.captureAngleA, 35);
         EXPECT_EQ(s.captureAngleB, 55);
       }},
      {"compression rate", 0x06, {0x50}, A::own(), true, {}, [](State s) { EXPECT_EQ(s.compressionRate, 0x50); }},
      {"capture direction", 0x0B, {0}, A::own(), true, {}, [](State s) { EXPECT_EQ(s.captureDirection, 0); }},
      {"gyroscope off", 0x0D, {0}, A::own(), true, {}, [](State s) { EXPECT_EQ(s.gyroscopeOn, 0); }},
      {"heating-wire duty", 0x0F, {60}, A::own(), true, {"setCommonProperty data-length:1  cmd:\x03  id:\x0F"},
       [](State s) { EXPECT_EQ(s.heaterDuty, 60); }},
      {"a reading cannot be written", 0x10, {1, 2, 3, 4}, A::own(), false, {}, {}},
      {"status 0x01", 0x0F, {50}, A::data({0x0F, 0x01}), false, {}, {}},
      {"no status byte", 0x0F, {50}, A::data({0x0F}), false, {}, {}},
      // The byte after the header is the checksum here, not a status.
      {"no data", 0x0F, {50}, A::raw({0xAA, 0x5A, 0x01, 0x03, 0, 0, 0, 0, 0x00, 0x00}), false, {}, {}},
      {"no reply", 0x0F, {50}, A::silence(), false, {"setSnFailed"}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    c.answer.arrange(*sim, 0x03);
    EXPECT_EQ(cam->setCommonProperty(c.id, c.value, 0x03).ok(), c.expected);
    for (const auto &line : c.lines) EXPECT_TRUE(log.has(line)) << "missing line: " << line;
    bool flagLogged = false;
    // Matched by its beginning, because the rest of the line varies with the id.
    for (const auto &line : log.lines()) flagLogged |= line.rfind("set CommonProperty flag:", 0) == 0;
    // The flag line must appear exactly when the write succeeds, so a refused or unanswered write
    // that logs it fails here.
    EXPECT_EQ(flagLogged, c.expected);
    // A refusal also makes the write fail, but this line is kept for a camera that stays silent.
    EXPECT_EQ(log.has("setSnFailed"), c.answer.kind == A::Kind::silence);
    // Calling an empty std::function would throw, so rows without a check are skipped.
    if (c.stored) sim->withState([&](sim::CameraState &s) { c.stored(s); });
  }
}

TEST_F(PropertyTest, RefusedWriteEndsAtOnce) {
  sim->withState([](sim::CameraState &s) { s.refusedItems = {0x0F}; });
  EXPECT_FALSE(cam->setCommonProperty(0x0F, {50}, 0x03));
  // The refusal needs one exchange, not ten attempts.
  EXPECT_EQ(requestsFor(camera::command::kWriteItem).size(), 1u);
  EXPECT_FALSE(log.has("setSnFailed"));
  // The duty is still 40, not the 50 of the refused write.
  EXPECT_EQ(sim->withState([](sim::CameraState &s) { return s.heaterDuty; }), 40);
}

}  // namespace
