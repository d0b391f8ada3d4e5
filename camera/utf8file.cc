#include "camera/utf8file.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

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
  if (utf8.empty()) return true;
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
#else
FilePtr openUtf8File(const std::string &utf8Path, const char *mode) {
  return FilePtr(std::fopen(utf8Path.c_str(), mode));
}
#endif

bool readWholeFile(const std::string &utf8Path, std::vector<uint8_t> &out) {
  out.clear();
  FilePtr file = openUtf8File(utf8Path, "rb");
  if (!file) return false;
  // Read to the end rather than trust the size: a long cannot hold sizes of
  // 2 GiB and more on Windows. The size only reserves the room, so the file is
  // held once, without the copies of a growing buffer.
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(std::filesystem::u8path(utf8Path), error);
  if (!error && size <= SIZE_MAX) out.reserve(static_cast<size_t>(size));
  uint8_t block[64 * 1024];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) out.insert(out.end(), block, block + got);
  if (std::ferror(file.get())) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace camera
