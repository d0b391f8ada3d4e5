#include "camera/utf8file.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#ifdef _WIN32
#include "serial/windowsapi.h"

#include <io.h>
#include <share.h>
#else
#include <unistd.h>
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
  return offset <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) &&
         _fseeki64(file, static_cast<int64_t>(offset), SEEK_SET) == 0;
}

bool syncFile(std::FILE *file) { return _commit(_fileno(file)) == 0; }

int replaceFile(const std::string &from, const std::string &to) {
  std::wstring source, target;
  if (!toUtf16(from, source) || !toUtf16(to, target)) return ERROR_INVALID_NAME;
  if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  return static_cast<int>(GetLastError());
}

void removeFile(const std::string &utf8Path) {
  std::wstring path;
  if (toUtf16(utf8Path, path)) _wremove(path.c_str());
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

bool syncFile(std::FILE *file) { return fsync(fileno(file)) == 0; }

int replaceFile(const std::string &from, const std::string &to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void removeFile(const std::string &utf8Path) { std::remove(utf8Path.c_str()); }
#endif

int lastFileError() { return errno; }

}  // namespace camera
