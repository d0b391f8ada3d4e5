// camera-cli's entry. On Windows it starts in wmain and turns the arguments
// into UTF-8 (the camera layer takes UTF-8 paths), with the console in UTF-8.
#include <string>
#include <vector>

#include "cli/program.h"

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
  return cli::runProgram(args);
}
#else
int main(int argc, char **argv) { return cli::runProgram(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
