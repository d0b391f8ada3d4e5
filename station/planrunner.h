// The plan's runner: the plan's steps, in order, on one camera, filling one
// record. Every front end (camera-cli, the window) runs plans through it.
// Qt-free; it runs on the caller's thread and blocks until the run ends.
#pragma once

#include <functional>

#include <string>
#include <vector>

#include "camera/result.h"
#include "camera/runstop.h"
#include "station/plan.h"
#include "station/record.h"

class CameraSp;

namespace station {

struct SerialNumberUse;

// What the run knows of where it runs; it goes into the record.
struct RunSetting {
  std::string port;
  int address = 0;
  std::string station;
  std::string host;
  std::string operatorName;
  // The folder the record's pictures are written to (a UTF-8 path).
  std::string folder;
  // Whether another camera's record already holds this serial number: the
  // serial-number step's `unique`. Unset: no results to ask, and such a step
  // is an error.
  std::function<camera::Result<bool>(const std::string &serialNumber)> serialNumberTaken;
};

// Told on the runner's thread as the run goes, so a front end can show each
// step and measurement as it completes. Each may be unset.
struct RunObserver {
  std::function<void(const PlanStep &step)> stepStarted;
  std::function<void(const StepRecord &step, const Measurement &measurement)> measured;
  std::function<void(const StepRecord &step)> stepFinished;
  // A picture kept with the record, with the bytes the camera sent, as
  // soon as it is written (before it is judged).
  std::function<void(const PictureRecord &picture, const std::vector<uint8_t> &bytes)> pictureKept;
};

// Runs plan on camera. stop belongs to the caller's run: asked from any
// thread (while the caller's run holds the camera, the exchange under way
// ends too), it ends the run before its next exchange; the step under way errs as stopped
// and the rest are skipped. A step marked stop-on-fail that does not pass,
// and a lost link, skip the rest too. Nothing is thrown.
Record runPlan(CameraSp &camera, const Plan &plan, const RunSetting &setting, camera::RunStop &stop,
               const RunObserver &observer = {});

// Whether the results' use of a serial number makes it another camera's: a
// camera with this number already passed. A camera that failed and is tested
// again after its rework keeps its number.
bool serialNumberTaken(const SerialNumberUse &use);

// "2027-01-02T20:15:03.123Z" for now.
std::string utcNow();
// A new record id: 32 random hexadecimal digits.
std::string newRecordId();
// The name of a new run's own folder: its UTC start, compact (no ':', which
// Windows refuses in a name), and part of a fresh id, so that runs never
// share one: "20270102T201503Z-1a2b3c4d".
std::string newRunFolderName();

}  // namespace station
