// The record's JSON form: every field survives the trip, absent limits stay
// absent, bad input is refused with the place named, and a camera's garbled
// bytes never make a line that does not parse.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "station/recordjson.h"

namespace {

using nlohmann::json;
using station::Record;

// A record in which every field differs from its default and from the others.
Record fullRecord() {
  Record r;
  r.id = "0f8e4c52-1b7d-4a0e-9c1f-5d2b3a4e6f70";
  r.serialNumber = "SN12345678";
  r.model = "ZS-GL1";
  r.address = 3;
  r.port = "/tmp/camera-ports/cam3";
  r.versionsBefore = {"2.0.9", "1.4.0", "VT-7"};
  r.versionsAfter = {"2.1.0", "1.4.1", "VT-8"};
  r.station = "线体 2 工位 5";
  r.host = "bench-07";
  r.operatorName = "王芳";
  r.planName = "出厂检验";
  r.planSha256 = std::string(64, 'a');
  r.startUtc = "2027-01-02T20:15:03.123Z";
  r.endUtc = "2027-01-02T20:15:12.901Z";
  station::StepRecord picture;
  picture.name = "front picture";
  picture.kind = "picture";
  picture.status = station::StepStatus::fail;
  picture.seconds = 2.375;
  picture.detail = "mean brightness 12.5 below 40";
  picture.measurements.push_back({"mean brightness", "12.5", 12.5, "", 40.0, 220.0, "", false});
  picture.measurements.push_back({"sharpness", "0.1", 0.1, "", 25.0, std::nullopt, "", false});
  picture.measurements.push_back({"width", "1920", 1920.0, "px", std::nullopt, 1920.0, "", true});
  station::StepRecord versions;
  versions.name = "versions";
  versions.kind = "versions";
  versions.status = station::StepStatus::pass;
  versions.seconds = 0.25;
  versions.measurements.push_back({"app", "2.1.0", std::nullopt, "", std::nullopt, std::nullopt, ">= 2.1", true});
  station::StepRecord reset;
  reset.name = "reset";
  reset.kind = "reset";
  reset.status = station::StepStatus::skipped;
  station::StepRecord door;
  door.name = "door";
  door.kind = "door";
  door.status = station::StepStatus::error;
  door.detail = "no answer";
  r.steps = {versions, picture, door, reset};
  r.pictures = {{"front picture", "SN12345678-front.jpg", std::string(32, 'b')}};
  r.passed = false;
  return r;
}

void expectSame(const station::Measurement &a, const station::Measurement &b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.value, b.value);
  EXPECT_EQ(a.number, b.number);
  EXPECT_EQ(a.unit, b.unit);
  EXPECT_EQ(a.low, b.low);
  EXPECT_EQ(a.high, b.high);
  EXPECT_EQ(a.limit, b.limit);
  EXPECT_EQ(a.passed, b.passed);
}

void expectSame(const Record &a, const Record &b) {
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.serialNumber, b.serialNumber);
  EXPECT_EQ(a.model, b.model);
  EXPECT_EQ(a.address, b.address);
  EXPECT_EQ(a.port, b.port);
  for (auto [x, y] : {std::pair{&a.versionsBefore, &b.versionsBefore}, {&a.versionsAfter, &b.versionsAfter}}) {
    EXPECT_EQ(x->app, y->app);
    EXPECT_EQ(x->system, y->system);
    EXPECT_EQ(x->vt, y->vt);
  }
  EXPECT_EQ(a.station, b.station);
  EXPECT_EQ(a.host, b.host);
  EXPECT_EQ(a.operatorName, b.operatorName);
  EXPECT_EQ(a.planName, b.planName);
  EXPECT_EQ(a.planSha256, b.planSha256);
  EXPECT_EQ(a.startUtc, b.startUtc);
  EXPECT_EQ(a.endUtc, b.endUtc);
  ASSERT_EQ(a.steps.size(), b.steps.size());
  for (std::size_t i = 0; i < a.steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_EQ(a.steps[i].name, b.steps[i].name);
    EXPECT_EQ(a.steps[i].kind, b.steps[i].kind);
    EXPECT_EQ(a.steps[i].status, b.steps[i].status);
    EXPECT_EQ(a.steps[i].seconds, b.steps[i].seconds);
    EXPECT_EQ(a.steps[i].detail, b.steps[i].detail);
    ASSERT_EQ(a.steps[i].measurements.size(), b.steps[i].measurements.size());
    for (std::size_t j = 0; j < a.steps[i].measurements.size(); ++j)
      expectSame(a.steps[i].measurements[j], b.steps[i].measurements[j]);
  }
  ASSERT_EQ(a.pictures.size(), b.pictures.size());
  for (std::size_t i = 0; i < a.pictures.size(); ++i) {
    EXPECT_EQ(a.pictures[i].step, b.pictures[i].step);
    EXPECT_EQ(a.pictures[i].file, b.pictures[i].file);
    EXPECT_EQ(a.pictures[i].md5, b.pictures[i].md5);
  }
  EXPECT_EQ(a.passed, b.passed);
}

TEST(RecordJson, EveryFieldSurvivesTheLineAndBack) {
  const Record original = fullRecord();
  const std::string line = station::recordJsonText(original);
  EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
  auto back = station::recordFromJsonText(line);
  ASSERT_TRUE(back.ok()) << back.detail();
  expectSame(original, *back);
}

TEST(RecordJson, AnAbsentLimitIsNullAndAZeroLimitIsZero) {
  Record r = fullRecord();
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
  EXPECT_EQ(back->steps[1].measurements[0].high, std::optional<double>(220.0));
}

TEST(RecordJson, BadInputIsRefusedWithItsPlaceNamed) {
  struct Case {
    const char *what;
    std::function<void(json &)> spoil;
    const char *named;
  };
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
    json j = station::recordToJson(fullRecord());
    c.spoil(j);
    auto back = station::recordFromJson(j);
    ASSERT_FALSE(back.ok());
    EXPECT_EQ(back.kind(), camera::ResultKind::fileError);
    EXPECT_NE(back.detail().find(c.named), std::string::npos) << back.detail();
  }
  for (const char *text : {"", "[]", "{\"id\": \"x\"", "null", "{\"id\": \"x\"} trailing"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(station::recordFromJsonText(text).ok());
  }
}

TEST(RecordJson, GarbledCameraBytesStillMakeALineThatParses) {
  Record r = fullRecord();
  r.serialNumber = std::string("SN\xff\xfe" "1234\xc3", 9);
  const std::string line = station::recordJsonText(r);
  auto back = station::recordFromJsonText(line);
  ASSERT_TRUE(back.ok()) << back.detail();
  EXPECT_EQ(back->serialNumber.rfind("SN", 0), 0u);
  EXPECT_NE(back->serialNumber.find("\xef\xbf\xbd"), std::string::npos) << "U+FFFD in place of the bad bytes";
  EXPECT_EQ(back->id, r.id);
}

}  // namespace
