// Marks a request the camera left unanswered: a frame the tool sent after
// which the camera sent nothing before the tool's next frame, a note (the port
// closing, say) or kAnswerWaitUs of quiet. A "无应答" line, marked as an
// error, follows the request in the monitor and the session log. The camera
// never answers a door notification, and raw upload data is answered once per
// run, so neither is watched.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "camera/trafficlines.h"

class UnansweredWatch {
 public:
  // A request nothing has followed for this long is unanswered.
  static constexpr int64_t kAnswerWaitUs = 5'000'000;

  // lines in the order they moved, with the marks put in; nowWallUs is the
  // wall clock (microseconds since the Unix epoch) as they are taken.
  std::vector<camera::TrafficLine> pass(std::vector<camera::TrafficLine> lines, int64_t nowWallUs);

 private:
  static bool awaitsAnswer(const camera::TrafficLine &line);
  static camera::TrafficLine markOf(const camera::TrafficLine &request);

  std::optional<camera::TrafficLine> waiting_;
};
