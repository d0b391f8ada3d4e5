// Production-test records for the tests: one with every field set, and the
// comparison of two records field by field.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "station/record.h"

namespace testsupport {

using station::Record;

// A record in which every field differs from its default and from the others.
inline Record fullRecord() {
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
  // Repeated letters give a digest the 64 characters of a SHA-256 in hex without hashing a plan.
  r.planSha256 = std::string(64, 'a');
  r.startUtc = "2027-01-02T20:15:03.123Z";
  r.endUtc = "2027-01-02T20:15:12.901Z";
  station::StepRecord picture;
  picture.name = "front picture";
  picture.kind = "picture";
  picture.status = station::StepStatus::fail;
  picture.seconds = 2.375;
  picture.detail = "mean brightness 12.5 below 40";
  // The values run name, value as text, number, unit, low, high, limit, passed: 12.5 lies under
  // the low of 40, so passed is false.
  picture.measurements.push_back({"mean brightness", "12.5", 12.5, "", 40.0, 220.0, "", false});
  // One-sided, with no high. As a double 0.1 is inexact, so digits lost when a record is stored
  // and read back show up in the exact comparison below.
  picture.measurements.push_back({"sharpness", "0.1", 0.1, "", 25.0, std::nullopt, "", false});
  picture.measurements.push_back({"width", "1920", 1920.0, "px", std::nullopt, 1920.0, "", true});
  station::StepRecord versions;
  versions.name = "versions";
  versions.kind = "versions";
  versions.status = station::StepStatus::pass;
  versions.seconds = 0.25;
  // A version has no number or range; its rule is the text in limit.
  versions.measurements.push_back({"app", "2.1.0", std::nullopt, "", std::nullopt, std::nullopt, ">= 2.1", true});
  // Seconds, detail and measurements stay at their defaults here, so the sample also holds a step
  // with nothing in them.
  station::StepRecord reset;
  reset.name = "reset";
  reset.kind = "reset";
  reset.status = station::StepStatus::skipped;
  station::StepRecord door;
  door.name = "door";
  door.kind = "door";
  door.status = station::StepStatus::error;
  door.detail = "no answer";
  // One step for each of pass, fail, error and skipped. expectSameRecord pairs steps by index, so
  // this order is part of the sample.
  r.steps = {versions, picture, door, reset};
  // The first value repeats the name of the picture step above.
  r.pictures = {{"front picture", "SN12345678-front.jpg", std::string(32, 'b')}};
  r.passed = false;
  return r;
}

// Numbers are compared exactly, with no tolerance, and an empty optional equals only another empty
// one.
inline void expectSameMeasurement(const station::Measurement &a, const station::Measurement &b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.value, b.value);
  EXPECT_EQ(a.number, b.number);
  EXPECT_EQ(a.unit, b.unit);
  EXPECT_EQ(a.low, b.low);
  EXPECT_EQ(a.high, b.high);
  EXPECT_EQ(a.limit, b.limit);
  EXPECT_EQ(a.passed, b.passed);
}

// ASSERT_EQ returns from this function alone: the caller runs on after a size mismatch, and the
// fields further down stay unchecked.
inline void expectSameRecord(const Record &a, const Record &b) {
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.serialNumber, b.serialNumber);
  EXPECT_EQ(a.model, b.model);
  EXPECT_EQ(a.address, b.address);
  EXPECT_EQ(a.port, b.port);
  // Pointers spare copying the versions. The first element spells out std::pair because the list's
  // type is deduced from it; the bare braces after it then convert.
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
  // Must come before the loop, which indexes b.steps by the size of a.steps.
  ASSERT_EQ(a.steps.size(), b.steps.size());
  for (std::size_t i = 0; i < a.steps.size(); ++i) {
    // Names the step in each failure below, those from expectSameMeasurement included.
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_EQ(a.steps[i].name, b.steps[i].name);
    EXPECT_EQ(a.steps[i].kind, b.steps[i].kind);
    EXPECT_EQ(a.steps[i].status, b.steps[i].status);
    EXPECT_EQ(a.steps[i].seconds, b.steps[i].seconds);
    EXPECT_EQ(a.steps[i].detail, b.steps[i].detail);
    ASSERT_EQ(a.steps[i].measurements.size(), b.steps[i].measurements.size());
    for (std::size_t j = 0; j < a.steps[i].measurements.size(); ++j)
      expectSameMeasurement(a.steps[i].measurements[j], b.steps[i].measurements[j]);
  }
  ASSERT_EQ(a.pictures.size(), b.pictures.size());
  for (std::size_t i = 0; i < a.pictures.size(); ++i) {
    EXPECT_EQ(a.pictures[i].step, b.pictures[i].step);
    EXPECT_EQ(a.pictures[i].file, b.pictures[i].file);
    EXPECT_EQ(a.pictures[i].md5, b.pictures[i].md5);
  }
  EXPECT_EQ(a.passed, b.passed);
}

}  // namespace testsupport
