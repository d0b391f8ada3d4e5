#include "camera/picturefile.h"

#include <atomic>
#include <chrono>

#include "camera/utf8file.h"

namespace camera {

std::string pictureFileName(uint32_t id) { return std::to_string(id) + ".jpg"; }

std::string picturePath(const std::string &folder, const std::string &name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

namespace {

// Beside the file, so that the rename stays inside one file system; unique
// within the process, and the process's own files are the only writers.
std::string temporaryPath(const std::string &path) {
  static std::atomic<unsigned> written{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return path + "." + std::to_string(now) + "-" + std::to_string(++written) + ".part";
}

Failure writeFailure(const std::string &step, const std::string &path, int code) {
  return fail(ResultKind::fileError, "cannot " + step + " picture file " + path + " (system code " +
                                         std::to_string(code) + ")",
              {}, code);
}

}  // namespace

Result<> writePictureFile(const std::string &path, const uint8_t *data, size_t size) {
  const std::string temporary = temporaryPath(path);
  FilePtr file = openUtf8File(temporary, "wb");
  if (!file) return writeFailure("create a temporary file for", path, lastFileError());
  const bool written = size == 0 || std::fwrite(data, 1, size, file.get()) == size;
  const int writeCode = lastFileError();
  const bool flushed = written && std::fflush(file.get()) == 0 && syncFile(file.get());
  const int flushCode = lastFileError();
  const bool closed = std::fclose(file.release()) == 0;
  const int closeCode = lastFileError();
  if (!written || !flushed || !closed) {
    removeFile(temporary);
    return writeFailure("write", path, !written ? writeCode : !flushed ? flushCode : closeCode);
  }
  if (const int code = replaceFile(temporary, path); code != 0) {
    removeFile(temporary);
    return writeFailure("replace", path, code);
  }
  return Done{};
}

}  // namespace camera
