#include "cli/resultscommand.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "camera/controlescape.h"
#include "station/numbertext.h"
#include "station/recordjson.h"
#include "station/resultsplace.h"
#include "cli/wording.h"

namespace cli {

namespace {

using station::Record;

station::ResultsPlace placeOf(const Options &o) { return station::ResultsPlace{o.database, o.outputDir}; }

std::string optionalNumberText(const std::optional<double> &number) {
  return number ? station::numberText(*number).value_or("") : "";
}

// "12.5（下限 40，上限 220）", or the rule of a text measurement.
std::string measurementText(const station::Measurement &m) {
  std::string text = m.name + " " + m.value + (m.unit.empty() ? "" : " " + m.unit);
  std::string limits;
  if (m.low) limits += say("下限 ", "low ") + optionalNumberText(m.low);
  if (m.high) limits += (limits.empty() ? "" : say("，", ", ")) + std::string(say("上限 ", "high ")) + optionalNumberText(m.high);
  if (!m.limit.empty()) limits += (limits.empty() ? "" : say("，", ", ")) + m.limit;
  return limits.empty() ? text : text + say("（", " (") + limits + say("）", ")");
}

// Why a record failed: its first step that did not pass, with its first
// failed measurement or its detail.
std::string failedText(const Record &r) {
  for (const station::StepRecord &step : r.steps) {
    if (step.status == station::StepStatus::pass) continue;
    std::string text = step.name + " " + std::string(station::stepStatusWord(step.status));
    for (const station::Measurement &m : step.measurements)
      if (!m.passed) return text + say("：", ": ") + measurementText(m);
    return step.detail.empty() ? text : text + say("：", ": ") + step.detail;
  }
  return {};
}

std::string personLine(const Record &r) {
  std::string line = r.startUtc + "  " + (r.serialNumber.empty() ? "-" : r.serialNumber) + "  " +
                     (r.passed ? say("通过", "PASS") : say("不通过", "FAIL")) + "  " + r.planName + "  " + r.station + "  " + r.port;
  if (!r.passed) line += "  " + failedText(r);
  return camera::escapeControls(line);
}

// A field of RFC 4180: quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string &text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string csvRow(const std::vector<std::string> &fields) {
  std::string row;
  for (const std::string &field : fields) row += (row.empty() ? "" : ",") + csvField(field);
  return row;
}

const std::vector<std::string> kCsvHeader = {
    "id", "start_utc", "end_utc", "serial_number", "model", "address", "port", "station", "host", "operator",
    "plan_name", "plan_sha256", "passed", "step", "step_kind", "step_status", "step_seconds", "step_detail",
    "measurement", "value", "number", "unit", "low", "high", "limit", "measurement_passed"};

// One row per measurement; a step without measurements has one row of its own.
void printCsv(const std::vector<Record> &records, Console &console) {
  console.result(csvRow(kCsvHeader));
  for (const Record &r : records) {
    const std::vector<std::string> run = {r.id,      r.startUtc, r.endUtc,   r.serialNumber, r.model,
                                          std::to_string(r.address), r.port, r.station, r.host, r.operatorName,
                                          r.planName, r.planSha256, r.passed ? "1" : "0"};
    for (const station::StepRecord &step : r.steps) {
      std::vector<std::string> stepFields = run;
      for (const std::string &field : {step.name, step.kind, std::string(station::stepStatusWord(step.status)),
                                       station::numberText(step.seconds).value_or(""), step.detail})
        stepFields.push_back(field);
      if (step.measurements.empty()) {
        stepFields.resize(kCsvHeader.size());
        console.result(csvRow(stepFields));
      }
      for (const station::Measurement &m : step.measurements) {
        std::vector<std::string> row = stepFields;
        for (const std::string &field : {m.name, m.value, optionalNumberText(m.number), m.unit,
                                         optionalNumberText(m.low), optionalNumberText(m.high), m.limit,
                                         std::string(m.passed ? "1" : "0")})
          row.push_back(field);
        console.result(csvRow(row));
      }
    }
  }
}

int listRecords(const Options &o, Console &console) {
  const station::ResultsPlace place = placeOf(o);
  std::error_code error;
  if (!station::isPostgresAddress(place.database) &&
      !std::filesystem::exists(std::filesystem::u8path(place.databaseName()), error)) {
    console.message(say("结果数据库 ", "the results database ") + place.databaseName() + say(" 不存在（用 -o 或 --db 指定）", " does not exist (name it with -o or --db)"));
    return exitcode::failed;
  }
  auto store = station::openResultsStore(place);
  auto records = store ? (*store)->find(station::RecordQuery{o.resultsSerialNumber, o.resultsDay, o.resultsFailedOnly})
                       : camera::Result<std::vector<Record>>(store.failure());
  if (!records) {
    console.message(say("无法读取结果数据库 ", "cannot read the results database ") + place.databaseName() + say("：", ": ") + records.detail());
    return exitcode::failed;
  }
  if (o.csv) {
    printCsv(*records, console);
  } else {
    for (const Record &r : *records) console.result(o.json ? station::recordJsonText(r) : personLine(r));
  }
  if (!o.json && !o.csv) console.message(std::to_string(records->size()) + say(" 条记录", " records"));
  return exitcode::ok;
}

int sync(const Options &o, Console &console) {
  const auto start = std::chrono::steady_clock::now();
  const station::ResultsPlace place = placeOf(o);
  const station::Spool spool = place.spool();
  station::SyncReport report;
  // Nothing to send: no database is opened (or made).
  if (!spool.files().empty()) {
    auto store = station::openResultsStore(place);
    if (store) {
      report = station::syncSpool(spool, **store);
    } else {
      report.failure = store.failure();
      report.left = static_cast<int>(spool.files().size());
    }
  }

  std::string error;
  if (report.failure) error = say("无法写入结果数据库 ", "cannot write the results database ") + place.databaseName() + say("：", ": ") + report.failure->detail;
  for (const std::string &file : report.unreadable) error += (error.empty() ? "" : say("；", "; ")) + (say("不是记录，留在暂存目录：", "no record, left in the spool folder: ") + file);
  const bool ok = error.empty();
  const std::string text = say("已发送 ", "sent ") + std::to_string(report.sent) + say(" 条记录", " records") +
                           (report.alreadyStored ? say("（另有 ", " (") + std::to_string(report.alreadyStored) + say(" 条已在数据库中）", " more already in the database)") : "") +
                           say("，暂存目录 ", ", the spool folder ") + spool.folder() + say(" 中还有 ", " still holds ") + std::to_string(report.left) + say(" 条", "");
  if (o.json) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const nlohmann::json line{
        {"port", nullptr},
        {"command", "results sync"},
        {"ok", ok},
        {"result", {{"sent", report.sent}, {"alreadyStored", report.alreadyStored}, {"left", report.left}}},
        {"error", ok ? nlohmann::json(nullptr) : nlohmann::json(error)},
        {"errorKind", report.failure ? nlohmann::json(camera::kindWord(report.failure->kind))
                      : ok           ? nlohmann::json(nullptr)
                                     : nlohmann::json(camera::kindWord(camera::ResultKind::fileError))},
        {"seconds", std::round(seconds * 1000) / 1000}};
    console.result(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  } else {
    console.result(text);
  }
  if (!ok) console.message(error);
  return ok ? exitcode::ok : exitcode::failed;
}

}  // namespace

int runResults(const Options &options, Console &console) {
  return options.resultsSync ? sync(options, console) : listRecords(options, console);
}

}  // namespace cli
