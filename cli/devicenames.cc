/*
 * Compares the upper-cased part before the first dot with the reserved names and, on a match, puts
 * an underscore right after that part.
 */
#include "cli/devicenames.h"

#include <array>
#include <cctype>

namespace cli {

namespace {

// The part Windows judges: everything before the first dot; trailing spaces
// are dropped there too.
std::string devicePart(const std::string &name) {
  std::string part = name.substr(0, name.find('.'));
  while (!part.empty() && part.back() == ' ') part.pop_back();
  for (char &c : part) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return part;
}

}  // namespace

bool isWindowsDeviceName(const std::string &name) {
  static const std::array<const char *, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  const std::string part = devicePart(name);
  for (const char *device : kPlain)
    if (part == device) return true;
  // The size test comes first, so part[3] exists: "com7.txt" gives COM7 and matches, while COM10
  // has five characters and does not.
  return part.size() == 4 && (part.compare(0, 3, "COM") == 0 || part.compare(0, 3, "LPT") == 0) &&
         part[3] >= '0' && part[3] <= '9';
}

std::string besideDeviceNames(const std::string &name) {
  if (!isWindowsDeviceName(name)) return name;
  const size_t dot = name.find('.');
  return dot == std::string::npos ? name + "_" : name.substr(0, dot) + "_" + name.substr(dot);
}

}  // namespace cli
