// One command on one camera: the same camera-layer operations the window
// runs, with the same wire bytes; what came of it for people and for --json.
#pragma once

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "camera/heartbeatwait.h"
#include "camera/operationlimits.h"
#include "camera/result.h"
#include "cli/options.h"
#include "cli/progress.h"

class CameraSp;

namespace cli {

// The waits around a camera's restart; tests shorten them through
// environment variables of their own (waitsFromEnvironment).
struct Waits {
  HeartbeatWait afterFirmware = camera::operationLimits().afterFirmware;
  HeartbeatWait afterApp = camera::operationLimits().afterApp;
  HeartbeatWait afterReboot = camera::operationLimits().afterReboot;  // reboot --wait, reset --wait
  // --watch: how long a camera that appeared is given to answer (its boot).
  std::chrono::milliseconds bootAllowance{15000};
  // --watch: a camera still plugged that did not answer within its boot
  // allowance is asked again after this pause, doubled each time up to 8 times it.
  std::chrono::milliseconds answerBackoff{5000};
  // --watch lists the ports this often.
  std::chrono::milliseconds watchPoll{1000};
  // How long the camera's line must stay idle before it ends a raw receive;
  // 0: the camera layer's own.
  std::chrono::milliseconds rawReceiveIdle{0};
};
// CAMERA_CLI_RESTART_INTERVAL_MS: the pause before each try of the waits
// after an upload (their tries stay); CAMERA_CLI_BOOT_ALLOWANCE_MS;
// CAMERA_CLI_ANSWER_BACKOFF_MS; CAMERA_CLI_WATCH_POLL_MS;
// CAMERA_CLI_RAW_RECEIVE_IDLE_MS.
Waits waitsFromEnvironment();

struct Outcome {
  int code = exitcode::ok;  // ok, failed, noPort or interrupted
  nlohmann::json result;    // null when there is nothing to tell
  std::string text;         // the result for people
  std::string error;        // empty when the command succeeded
  // What kind of failure it was, for scripts ("errorKind"); none on success.
  std::optional<camera::ResultKind> errorKind;
};

struct CommandContext {
  const Options &options;
  PortProgress &progress;
  const Waits &waits;
  // Set by an interrupt: the wait after an upload ends at once.
  const std::atomic<bool> &interrupted;
  std::string pictureFolder;
  std::string port;  // as given or listed
};

// Runs the command; what the camera or serial layer raises passes on.
Outcome runCommand(CameraSp &camera, const CommandContext &context);

// Whether a camera answers at all: the heartbeat, or Kolva's version query.
bool cameraAnswers(CameraSp &camera, int model);

}  // namespace cli
