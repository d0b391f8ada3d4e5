/*
 * Runs a checked plan against one camera and returns the filled record. For each step runPlan
 * builds a context, lets runStep measure and judge, then decides from the outcome whether the rest
 * still run. That decision lives in one text, the reason for skipping: once it is set, the
 * remaining steps are recorded as skipped with it. The helpers make the UTC times, record ids and
 * folder names.
 */
#include "station/planrunner.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

#include "camera/camerasp.h"
#include "station/cameraoperations.h"
#include "station/resultsstore.h"
#include "station/steps.h"

namespace station {

namespace {

// An empty optional equals none of these, so a step without a failure does not end the run.
bool endsTheRun(std::optional<camera::ResultKind> kind) {
  return kind == camera::ResultKind::linkLost || kind == camera::ResultKind::portError ||
         kind == camera::ResultKind::stopped;
}

}  // namespace

bool serialNumberTaken(const SerialNumberUse &use) { return use.passedRuns > 0; }

std::string utcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Taken from the same reading of the clock as the seconds, so the two belong together.
  const long millis = long(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm utc{};
#ifdef _WIN32
  // The Windows function takes its arguments in the opposite order to the POSIX one.
  gmtime_s(&utc, &seconds);
#else
  gmtime_r(&seconds, &utc);
#endif
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
  return text;
}

std::string newRecordId() {
  // One generator per thread, so callers on different threads need no lock.
  static thread_local std::mt19937_64 random{std::random_device{}() ^
                                             uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())};
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random()),
                static_cast<unsigned long long>(random()));
  return text;
}

std::string newRunFolderName() {
  std::string name;
  // The first 19 characters end at the seconds: "2027-01-02T20:15:03" becomes "20270102T201503",
  // and the milliseconds and their "Z" are dropped.
  for (char c : utcNow().substr(0, 19))
    if (c != '-' && c != ':') name += c;
  return name + "Z-" + newRecordId().substr(0, 8);
}

Record runPlan(CameraSp &camera, const Plan &plan, const RunSetting &setting, camera::RunStop &stop,
               const RunObserver &observer) {
  Record record;
  record.id = newRecordId();
  // Indexed without a check: plan.model must be a code of the model table, as parsePlan ensures.
  record.model = kPlanModelWords[plan.model];
  record.address = setting.address;
  record.port = setting.port;
  record.station = setting.station;
  record.host = setting.host;
  record.operatorName = setting.operatorName;
  record.planName = plan.name;
  record.planSha256 = plan.sha256;
  record.startUtc = utcNow();
  CameraOperations operations(camera, plan.model, stop, setting.folder);
  bool versionsRead = false;
  // Why the steps left are skipped; empty while the run goes on.
  std::string skipping;
  for (const PlanStep &step : plan.steps) {
    StepRecord done;
    done.name = step.name;
    done.kind = stepKindWord(step.kind);
    // Catches a stop asked between steps or during one that still passed; an earlier reason is
    // kept.
    if (skipping.empty() && stop.requested()) skipping = "已停止";
    if (!skipping.empty()) {
      done.status = StepStatus::skipped;
      done.detail = skipping;
      record.steps.push_back(std::move(done));
      // Skipped steps are reported too, but without a stepStarted before them.
      if (observer.stepFinished) observer.stepFinished(record.steps.back());
      continue;
    }
    if (observer.stepStarted) observer.stepStarted(step);
    const auto start = std::chrono::steady_clock::now();
    // While the step runs, done is not yet in record.steps, so the record holds just the steps
    // before it.
    StepContext context{operations, setting, record, done,
                        [&](Measurement m) {
                          done.measurements.push_back(std::move(m));
                          if (observer.measured) observer.measured(done, done.measurements.back());
                        },
                        observer, versionsRead, std::nullopt};
    runStep(step, context);
    done.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Tested first, so a stop is not reported as a lost link. A step that passed all the same
    // keeps its pass.
    if (stop.requested() && done.status != StepStatus::pass) {
      done.status = StepStatus::error;
      done.detail = "已停止";
      skipping = "已停止";
    } else if (endsTheRun(context.failure)) {
      skipping = "串口连接已断开，已跳过";
    } else if (step.stopOnFail && done.status != StepStatus::pass) {
      skipping = "步骤 " + step.name + " 未通过，已跳过";
    }
    record.steps.push_back(std::move(done));
    // done has been moved from, so the observer is given the stored copy.
    if (observer.stepFinished) observer.stepFinished(record.steps.back());
  }
  // A plan without steps does not pass. Skipped steps count against the run: pass, pass, skipped
  // is a failed record.
  record.passed = !record.steps.empty();
  for (const StepRecord &s : record.steps) record.passed = record.passed && s.status == StepStatus::pass;
  record.endUtc = utcNow();
  return record;
}

}  // namespace station
