// Files named by 8-bit UTF-8 paths (the interface hands paths over as UTF-8).
// On Windows the narrow file functions would read such a path in the ANSI code
// page, so a file under a Chinese folder name could not be opened; these
// functions open it through the UTF-16 form of the path there, and through the
// path as it is elsewhere.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace camera {

struct FileCloser {
  void operator()(std::FILE *file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens the file with a C stdio mode ("rb", "wb", ...); empty when it cannot
// be opened.
FilePtr openUtf8File(const std::string &utf8Path, const char *mode);

// Reads the whole file into out, replacing what out held. False when the file
// cannot be opened or a read fails; out is then empty.
bool readWholeFile(const std::string &utf8Path, std::vector<uint8_t> &out);

}  // namespace camera
