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
#include "camera/runstop.h"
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
  // A picture transfer's waits for its first byte and through a silence.
  camera::TransferWaits transfer = camera::operationLimits().transfer;
};
// CAMERA_CLI_RESTART_INTERVAL_MS: the pause before each try of the waits
// after an upload (their tries stay); CAMERA_CLI_BOOT_ALLOWANCE_MS;
// CAMERA_CLI_ANSWER_BACKOFF_MS; CAMERA_CLI_WATCH_POLL_MS;
// CAMERA_CLI_RAW_RECEIVE_IDLE_MS; CAMERA_CLI_FIRST_BYTE_MS and
// CAMERA_CLI_SILENCE_MS (a picture transfer's).
Waits waitsFromEnvironment();

// The exit code of a failure of this kind, whatever the port was named by
// (--port, --all-ports, --watch): 3 when the device went away or the port
// failed, 130 when stopped, else 1.
int exitCodeOf(camera::ResultKind kind);

struct Outcome {
  bool ok = true;
  nlohmann::json result;  // null when there is nothing to tell
  std::string text;       // the result for people
  std::string error;      // empty when the command succeeded
  // What kind of failure it was, for scripts ("errorKind"); none on success,
  // and none where the camera layer did not tell (a refusal or silence alike).
  std::optional<camera::ResultKind> errorKind;

  // 0 on success; else the kind's, or 1 when the kind is not known.
  int exitCode() const { return ok ? exitcode::ok : errorKind ? exitCodeOf(*errorKind) : exitcode::failed; }
  static Outcome failure(std::optional<camera::ResultKind> kind, std::string error,
                         nlohmann::json result = nullptr) {
    return Outcome{false, std::move(result), {}, std::move(error), kind};
  }
};

// How long the camera's line must stay quiet before it ends a raw receive.
std::chrono::milliseconds rawReceiveIdle(const Waits &waits);
// "0.2 秒", "5 秒".
std::string pauseText(std::chrono::milliseconds pause);

struct CommandContext {
  const Options &options;
  const std::string &port;
  Console &console;
  PortProgress &progress;
  const Waits &waits;
  // Set by an interrupt: the wait after an upload ends at once.
  const std::atomic<bool> &interrupted;
  std::string pictureFolder;
  // The port's run stop, asked by an interrupt: the runners end at their next step.
  camera::RunStop &stop;
};

// An upload's result, also when it failed: the file, where the camera's data
// began (resumedAt) and how far it came (reached), null when no data phase began.
nlohmann::json uploadResult(const Options &options, const PortProgress &progress);

// Runs the command; every failure is its outcome.
Outcome runCommand(CameraSp &camera, const CommandContext &context);

}  // namespace cli
