// Files named by 8-bit UTF-8 paths (the interface hands paths over as UTF-8).
// On Windows the narrow file functions would read such a path in the ANSI code
// page, so a file under a Chinese folder name could not be opened; these
// functions open it through the UTF-16 form of the path there, and through the
// path as it is elsewhere. Sizes and offsets are 64-bit on every platform (a
// long holds no more than 2 GiB on Windows).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace camera {

struct FileCloser {
  void operator()(std::FILE *file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens the file with a C stdio mode ("rb", "wb", ...); empty when it cannot
// be opened.
FilePtr openUtf8File(const std::string &utf8Path, const char *mode);

// The size an open regular file has now; nothing for anything else (a folder,
// a device) or when the platform cannot tell.
std::optional<uint64_t> regularFileSize(std::FILE *file);

// Moves an open file's position to offset; false when it cannot.
bool seekFile(std::FILE *file, uint64_t offset);

// Hands what was written to an open file to the disk (after fflush); false
// when the system reports a failure.
bool syncFile(std::FILE *file);

// Puts the file from over the file to (both UTF-8 paths) in one step: a
// reader sees the old file or the new one, never a part. The system's code
// when it cannot, else 0.
int replaceFile(const std::string &from, const std::string &to);

// Removes the file; nothing happens when it cannot.
void removeFile(const std::string &utf8Path);

// The system's code of the last failed file call (errno).
int lastFileError();

}  // namespace camera
