// A raw upload's data on its way to a port's camera, remembered outside the
// process. The camera takes every byte on the line as file data until the
// line has been quiet for its raw-receive idle time; a run that ends without
// that quiet (killed, or a second interrupt) leaves the time of its last data
// here, so that the next run on the port waits before its query instead of
// having the query stored in the camera's file.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace cli {

class UploadMark {
 public:
  // The mark of a port: a file named after the port's whole name in the
  // user's runtime folder ($XDG_RUNTIME_DIR/camera-cli, else the temporary folder).
  explicit UploadMark(const std::string &port);

  // How long to wait still for the camera to end its receive (idle and a
  // margin since the last mark); 0 when none is marked.
  std::chrono::milliseconds remaining(std::chrono::milliseconds idle) const;
  // Data went out now.
  void touch();
  // The upload ended as the camera expects: nothing to wait for.
  void clear();

 private:
  std::filesystem::path path_;
};

}  // namespace cli
