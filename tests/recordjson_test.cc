// The record's JSON form: every field survives the trip, absent limits stay
// absent, bad input is refused with the place named, and a camera's garbled
// bytes never make a line that does not parse.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "station/recordjson.h"
#include "support/recordsamples.h"

namespace {

using nlohmann::json;
using station::Record;
using testsupport::expectSameRecord;
using testsupport::fullRecord;

TEST(RecordJson, EveryFieldSurvivesTheLineAndBack) {
  const Record original = fullRecord();
  const std::string line = station::recordJsonText(original);
  // A raw line break would split the record in two for a reader that goes line by line; inside a
  // text, JSON writes it as an escape.
  EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
  auto back = station::recordFromJsonText(line);
  ASSERT_TRUE(back.ok()) << back.detail();
  expectSameRecord(original, *back);
}

TEST(RecordJson, AnAbsentLimitIsNullAndAZeroLimitIsZero) {
  Record r = fullRecord();
  // Low is a real limit of 0 and high is absent. A writer that tested the value for zero would mix
  // up the two and lose the limit.
  r.steps[1].measurements = {{"contrast", "0", 0.0, "", 0.0, std::nullopt, "", true}};
  const json j = station::recordToJson(r);
  const json &m = j["steps"][1]["measurements"][0];
  EXPECT_EQ(m["low"], json(0.0));
  EXPECT_TRUE(m["high"].is_null());
  auto back = station::recordFromJson(j);
  ASSERT_TRUE(back.ok()) << back.detail();
  EXPECT_EQ(back->steps[1].measurements[0].low, std::optional<double>(0.0));
  EXPECT_FALSE(back->steps[1].measurements[0].high.has_value());
}

// The words are what stored records hold, so changing one makes older records unreadable: an
// unknown status is refused, as the bad-input case shows.
TEST(RecordJson, TheStatusTravelsAsItsWord) {
  const json j = station::recordToJson(fullRecord());
  EXPECT_EQ(j["steps"][0]["status"], "pass");
  EXPECT_EQ(j["steps"][1]["status"], "fail");
  EXPECT_EQ(j["steps"][2]["status"], "error");
  EXPECT_EQ(j["steps"][3]["status"], "skipped");
  EXPECT_EQ(j["operator"], "王芳");
}

// A writer that knew fewer fields leaves keys out; one that knew more adds
// some. Both read; what is absent keeps its default.
TEST(RecordJson, AbsentKeysTakeDefaultsAndUnknownKeysAreIgnored) {
  json j = station::recordToJson(fullRecord());
  j.erase("host");
  j["steps"][1]["measurements"][0].erase("low");
  j["fixture"] = "F-12";
  j["steps"][0]["retries"] = 2;
  auto back = station::recordFromJson(j);
  ASSERT_TRUE(back.ok()) << back.detail();
  EXPECT_EQ(back->host, "");
  EXPECT_FALSE(back->steps[1].measurements[0].low.has_value());
  // The limits are read independently: losing low leaves high at its 220.
  EXPECT_EQ(back->steps[1].measurements[0].high, std::optional<double>(220.0));
}

TEST(RecordJson, BadInputIsRefusedWithItsPlaceNamed) {
  // Each case spoils one place in a record that is otherwise good, so the refusal can only come
  // from there. named is a part of the text that the error's detail has to contain.
  struct Case {
    const char *what;
    std::function<void(json &)> spoil;
    const char *named;
  };
  // Places are written as a path with indexes from 0, so steps[2].status is the third step's. The
  // address 1ULL << 40 is 1099511627776; cut down to 32 bits it would become 0 and pass for a
  // valid address, so the range has to be checked before the conversion.
  const std::vector<Case> cases{
      {"no id", [](json &j) { j.erase("id"); }, "id"},
      {"empty id", [](json &j) { j["id"] = ""; }, "id"},
      {"a number for a text", [](json &j) { j["serialNumber"] = 12345678; }, "serialNumber"},
      {"a fraction for the address", [](json &j) { j["address"] = 2.5; }, "address"},
      {"an address beyond int", [](json &j) { j["address"] = 1ULL << 40; }, "address"},
      {"a text for a verdict", [](json &j) { j["passed"] = "yes"; }, "passed"},
      {"an unknown status", [](json &j) { j["steps"][2]["status"] = "maybe"; }, "steps[2].status"},
      {"a text for a limit", [](json &j) { j["steps"][1]["measurements"][1]["low"] = "25"; },
       "steps[1].measurements[1].low"},
      {"steps not a list", [](json &j) { j["steps"] = json::object(); }, "steps"},
      {"a step not an object", [](json &j) { j["steps"][3] = 7; }, "steps[3]"},
      {"versions not an object", [](json &j) { j["versionsAfter"] = "2.1.0"; }, "versionsAfter"},
      {"a picture's md5 not a text", [](json &j) { j["pictures"][0]["md5"] = nullptr; }, "pictures[0].md5"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Built afresh for each case, so that one spoiled place does not carry over into the next.
    json j = station::recordToJson(fullRecord());
    c.spoil(j);
    auto back = station::recordFromJson(j);
    ASSERT_FALSE(back.ok());
    EXPECT_EQ(back.kind(), camera::ResultKind::fileError);
    EXPECT_NE(back.detail().find(c.named), std::string::npos) << back.detail();
  }
  // In turn: nothing at all, a list in place of an object, an object cut off, null, and a whole
  // object with something after it.
  for (const char *text : {"", "[]", "{\"id\": \"x\"", "null", "{\"id\": \"x\"} trailing"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(station::recordFromJsonText(text).ok());
  }
}

TEST(RecordJson, GarbledCameraBytesStillMakeALineThatParses) {
  Record r = fullRecord();
  // The literal is split because a hex escape takes in every hex digit that follows, so \xfe would
  // swallow 1234. The length of 9 is 4 + 4 + 1 bytes. The final \xc3 opens a two-byte UTF-8
  // character that never ends.
  r.serialNumber = std::string("SN\xff\xfe" "1234\xc3", 9);
  // By default nlohmann's dump throws on invalid UTF-8, so the writer has to ask for replacement,
  // or one garbled serial number would cost the whole record.
  const std::string line = station::recordJsonText(r);
  auto back = station::recordFromJsonText(line);
  ASSERT_TRUE(back.ok()) << back.detail();
  EXPECT_EQ(back->serialNumber.rfind("SN", 0), 0u);
  EXPECT_NE(back->serialNumber.find("\xef\xbf\xbd"), std::string::npos) << "U+FFFD in place of the bad bytes";
  // The damage stays within the one field; the id still identifies the record.
  EXPECT_EQ(back->id, r.id);
}

}  // namespace
