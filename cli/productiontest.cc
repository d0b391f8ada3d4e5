/*
 * Runs the station plan on one port's camera and turns the record into the command's outcome.
 * Control goes from the settings and a fresh record folder through the plan to record.json, then
 * to the results place, and ends in a PASS or FAIL line. The outcome carries the record as JSON
 * before anything is written, so recordsOf can still read it back after a failed write.
 */
#include "cli/productiontest.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "station/junit.h"
#include "station/planrunner.h"
#include "station/recordjson.h"
#include "station/resultsplace.h"
#include "station/resultsstore.h"
#include "cli/wording.h"

namespace cli {

namespace {

// The first step that did not pass, with why: "picture: meanBrightness 12 不满足 40–200".
std::string firstFailure(const station::Record &r) {
  for (const station::StepRecord &s : r.steps)
    if (s.status == station::StepStatus::fail || s.status == station::StepStatus::error)
      return s.name + (s.status == station::StepStatus::error ? say("（错误）", " (error)") : "") + ": " + s.detail;
  // Reached when the record did not pass though no step has the status fail or error.
  return say("未完成", "not finished");
}

}  // namespace

std::string hostName() {
#ifdef _WIN32
  const char *name = std::getenv("COMPUTERNAME");
  // A std::string must not be built from a null pointer, so an unset variable gives an empty name.
  return name ? name : "";
#else
  // The zeroed buffer and the size less one keep a terminating zero even when a long name is cut.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
#endif
}

Outcome runProductionTest(CameraSp &camera, const CommandContext &c) {
  const Options &o = c.options;
  station::RunSetting setting;
  setting.port = c.port;
  setting.address = o.address;
  setting.host = hostName();
  // The profile's station name; the host's where no profile names one.
  setting.station = o.station.empty() ? setting.host : o.station;
  setting.operatorName = o.operatorName;
  // The record's folder: the time it starts and a part of a fresh id, so runs never share one.
  const std::filesystem::path folder = std::filesystem::u8path(c.pictureFolder) /
                                       station::newRunFolderName();
  std::error_code error;
  // Makes missing parent folders too, and reports through error instead of throwing.
  std::filesystem::create_directories(folder, error);
  if (error)
    return Outcome::failure(camera::ResultKind::fileError,
                            say("无法创建记录目录 ", "cannot make the record folder ") + folder.u8string());
  setting.folder = folder.u8string();
  const station::ResultsPlace place{o.database, o.outputDir};
  // Opened when the serial-number step first asks; the record itself goes
  // through keepRecord, which spools what the database cannot take.
  std::unique_ptr<station::ResultsStore> store;
  // Captures store and place by reference, so it may be called only while this function runs. A
  // failed open leaves store null, and the next call tries again.
  setting.serialNumberTaken = [&](const std::string &sn) -> camera::Result<bool> {
    if (!store) {
      camera::Result<std::unique_ptr<station::ResultsStore>> opened = station::openResultsStore(place);
      if (!opened) return camera::failureOf(opened);
      store = std::move(opened).value();
    }
    const camera::Result<station::SerialNumberUse> use = store->serialNumberUse(sn);
    // A failed lookup is passed on as a failure, so it cannot be mistaken for a free serial
    // number.
    if (!use) return camera::failureOf(use);
    return station::serialNumberTaken(*use);
  };

  // The steady clock keeps the duration right when the system time is changed during a run.
  const auto start = std::chrono::steady_clock::now();
  station::RunObserver observer;
  observer.stepFinished = [&](const station::StepRecord &s) {
    c.progress.note(s.name + " " + std::string(station::stepStatusWord(s.status)) +
                       (s.detail.empty() ? "" : "  " + s.detail));
  };
  // o.plan must not be null here.
  const station::Record record = station::runPlan(camera, *o.plan, setting, c.stop, observer);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  Outcome outcome;
  outcome.result = station::recordToJson(record);
  const std::string recordFile = (folder / "record.json").u8string();
  // Written before the database is tried, so the message for a failed keepRecord can point to this
  // file.
  if (!station::writeTextFile(recordFile, station::recordJsonText(record) + "\n")) {
    outcome.ok = false;
    outcome.error = say("无法写入记录 ", "cannot write the record ") + recordFile;
    outcome.errorKind = camera::ResultKind::fileError;
    return outcome;
  }
  const camera::Result<station::KeptRecord> kept = station::keepRecord(record, place);
  if (!kept) {
    outcome.ok = false;
    outcome.error = say("记录未能写入结果数据库，也未能暂存：", "the record reached neither the results database nor the spool: ") + kept.detail() + say("（记录在 ", " (the record is in ") + recordFile + say("）", ")");
    outcome.errorKind = camera::ResultKind::fileError;
    return outcome;
  }
  // Spooling adds only a note; the verdict still comes from record.passed.
  if (kept->kept == station::Kept::spooled) c.progress.note(say("结果数据库无法写入，记录已暂存（camera-cli results sync 稍后发送）：", "the results database cannot be written, the record is spooled (camera-cli results sync sends it later): ") + kept->why);
  char tail[64];
  // Both wordings must take the count first and the seconds second: 7 steps in 12.34 s give " (7
  // steps, 12.3 s)".
  std::snprintf(tail, sizeof tail, say(" (%zu 步, %.1f s)", " (%zu steps, %.1f s)").c_str(), record.steps.size(), seconds);
  const std::string who = record.serialNumber.empty() ? say("(无序列号)", "(no serial number)") : record.serialNumber;
  if (record.passed) {
    outcome.text = "PASS " + who + tail;
    return outcome;
  }
  outcome.ok = false;
  outcome.error = "FAIL " + who + " " + firstFailure(record) + tail;
  return outcome;
}

std::vector<station::Record> recordsOf(const std::vector<Outcome> &outcomes) {
  std::vector<station::Record> records;
  for (const Outcome &outcome : outcomes) {
    // Outcomes without a JSON object, or whose object does not read as a record, are skipped, so
    // positions here need not match those in outcomes.
    if (!outcome.result.is_object()) continue;
    camera::Result<station::Record> record = station::recordFromJson(outcome.result);
    if (record) records.push_back(std::move(*record));
  }
  return records;
}

}  // namespace cli
