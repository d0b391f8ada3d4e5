// camera-cli's entry. On Windows it starts in wmain and turns the arguments
// into UTF-8 (the camera layer takes UTF-8 paths), with the console in UTF-8.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "camera/operationlimits.h"
#include "cli/options.h"
#include "cli/program.h"

namespace {

// For the test suite only: CAMERA_CLI_LIMITS=short gives every camera this
// run opens the suite's short read limits and pauses (the table the tests'
// own process uses), so that the suite's runs of this program do not wait
// out the camera's own limits. Unset or empty: the camera's own. Another
// name is refused, so that a misspelt one cannot run with the long waits.
bool takeLimitsProfile() {
  const char *profile = std::getenv("CAMERA_CLI_LIMITS");
  if (!profile || !*profile) return true;
  if (std::string(profile) == "short") {
    camera::setOperationLimits(camera::shortLimits());
    return true;
  }
  std::fprintf(stderr, "CAMERA_CLI_LIMITS=%s: no such limits profile (only \"short\", for tests)\n", profile);
  return false;
}

int run(const std::vector<std::string> &args) {
  if (!takeLimitsProfile()) return cli::exitcode::usage;
  return cli::runProgram(args);
}

}  // namespace

#ifdef _WIN32
#include <windows.h>

namespace {

std::string utf8Of(const wchar_t *text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
  return out;
}

}  // namespace

int wmain(int argc, wchar_t **argv) {
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(utf8Of(argv[i]));
  return run(args);
}
#else
int main(int argc, char **argv) { return run(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
