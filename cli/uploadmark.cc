#include "cli/uploadmark.h"

#include <cstdlib>
#include <fstream>
#include <functional>

#include "cli/cameraports.h"

namespace cli {

namespace {

std::filesystem::path markFolder() {
  std::error_code error;
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path folder =
      runtime && *runtime ? std::filesystem::path(runtime) : std::filesystem::temp_directory_path(error);
  return folder / "camera-cli";
}

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

UploadMark::UploadMark(const std::string &port)
    : path_(markFolder() / (safeFolderName(port) + "-" + std::to_string(std::hash<std::string>{}(port)) + ".upload")) {}

std::chrono::milliseconds UploadMark::remaining(std::chrono::milliseconds idle) const {
  std::ifstream in(path_);
  int64_t last = 0;
  if (!(in >> last)) return std::chrono::milliseconds(0);
  // The mark is at most one progress report behind the last data, and the
  // adapter and the camera may hold bytes for a while: half the idle time
  // more is waited.
  const int64_t wait = idle.count() * 3 / 2;
  const int64_t left = last + wait - nowMs();
  return std::chrono::milliseconds(left > 0 && left <= wait ? left : 0);
}

void UploadMark::touch() {
  std::error_code error;
  std::filesystem::create_directories(path_.parent_path(), error);
  std::ofstream(path_, std::ios::trunc) << nowMs() << '\n';
}

void UploadMark::clear() {
  std::error_code error;
  std::filesystem::remove(path_, error);
}

}  // namespace cli
