/*
 * Opens files by UTF-8 path and asks an open file for its size or moves its position, with one set
 * of functions for Windows and one for other platforms. A caller opens first and hands the
 * resulting handle to the other two, which ask about the open file itself and never look at the
 * path again. Each reports failure through its return value: an empty pointer, nullopt or false.
 */
#include "camera/utf8file.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <limits>

#ifdef _WIN32
#include "serial/windowsapi.h"

#include <share.h>
#endif

namespace camera {

#ifdef _WIN32
namespace {

// Strict conversion: a path that is not valid UTF-8 names no file.
bool toUtf16(const std::string &utf8, std::wstring &out) {
  out.clear();
  // MultiByteToWideChar fails on a length of 0, so empty text is settled here as a valid empty
  // result.
  if (utf8.empty()) return true;
  // This first call only measures, in UTF-16 units: a three-byte Chinese character counts as 1.
  int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                 nullptr, 0);
  if (size <= 0) return false;
  out.resize(static_cast<size_t>(size));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), &out[0],
                             size) == size;
}

}  // namespace

FilePtr openUtf8File(const std::string &utf8Path, const char *mode) {
  std::wstring path, wideMode;
  if (!toUtf16(utf8Path, path) || !toUtf16(mode, wideMode)) return FilePtr();
  // Shared as fopen shares: another program may hold the file open meanwhile.
  return FilePtr(_wfsopen(path.c_str(), wideMode.c_str(), _SH_DENYNO));
}

std::optional<uint64_t> regularFileSize(std::FILE *file) {
  struct _stat64 status;
  if (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return std::nullopt;
  return static_cast<uint64_t>(status.st_size);
}

bool seekFile(std::FILE *file, uint64_t offset) {
  // The range test comes before the cast, which would turn a larger offset negative.
  return offset <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) &&
         _fseeki64(file, static_cast<int64_t>(offset), SEEK_SET) == 0;
}
#else
FilePtr openUtf8File(const std::string &utf8Path, const char *mode) {
  return FilePtr(std::fopen(utf8Path.c_str(), mode));
}

std::optional<uint64_t> regularFileSize(std::FILE *file) {
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(status.st_size);
}

bool seekFile(std::FILE *file, uint64_t offset) {
  return offset <= static_cast<uint64_t>(std::numeric_limits<off_t>::max()) &&
         fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}
#endif

}  // namespace camera
