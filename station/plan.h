// A production-test plan: the camera model and its steps, each of a fixed
// vocabulary with its limits. Read from a TOML file and checked whole before
// any port opens: a plan that reads is a plan that can run on its model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "camera/cameramodel.h"
#include "station/limits.h"

namespace station {

enum class StepKind { heartbeat, versions, modelInfo, serialNumber, property, location, picture, door, flash, reset };

// The plan's word of a kind ("heartbeat", "model-info", ...).
const char *stepKindWord(StepKind kind);

enum class FlashKind { firmware, app, model };

struct PlanStep {
  StepKind kind = StepKind::heartbeat;
  std::string name;  // unique in the plan; the kind's word unless the plan names it
  bool stopOnFail = false;
  int line = 0;      // where the step starts in the plan file

  // versions: the rules of "app", "system", "vt" (Kolva: "app" is its one version).
  std::optional<TextRule> app, system, vt;
  // model-info: present; with `contains`, holding that text.
  std::optional<std::string> contains;
  // serial-number
  std::optional<TextRule> pattern;
  bool unique = false;
  // property: read by id; with `set`, written first and read back the same.
  uint8_t propertyId = 0;
  std::string propertyName;
  std::vector<uint8_t> set;
  NumberLimit range;  // of the value's first byte
  // location: pitch, roll, yaw, acceleration (none: any value, but present).
  NumberLimit attitude[4];
  // picture
  std::optional<int> width, height;
  NumberLimit brightness, contrast, sharpness;
  // door: how long the camera has to store a picture after each notice.
  double withinSeconds = 5;
  // flash: what to upload, the file (absolute), the model file's name, and
  // the version the camera must report after (and before which it is sent).
  FlashKind flashKind = FlashKind::firmware;
  std::string file;
  std::string modelName;
  std::string version;
};

struct Plan {
  std::string name;
  std::string path;    // as given
  std::string sha256;  // of the file's bytes
  int model = 0;       // camera-model code
  std::vector<PlanStep> steps;
};

// A plan, or what is wrong with it: "plan.toml:12: 未知的步骤 \"hartbeat\"".
struct PlanRead {
  std::optional<Plan> plan;
  std::string error;
};

// The file (a UTF-8 path); files the plan names are relative to its folder.
PlanRead readPlanFile(const std::string &path);
// The text of a plan file read from path (its folder holds the files it names).
PlanRead parsePlan(const std::string &text, const std::string &path);

// The model words a plan's "model" takes, as camera-cli's -m, by model code.
extern const char *const kPlanModelWords[camera::kCameraModelCount];
// The word of a model code; "?" for a code outside the model table.
const char *planModelWord(int model);

}  // namespace station
