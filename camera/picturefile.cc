/*
 * Builds picture file names and paths, and writes a picture's bytes to disk.
 */
#include "camera/picturefile.h"

#include "camera/utf8file.h"

namespace camera {

std::string pictureFileName(uint32_t id) { return std::to_string(id) + ".jpg"; }

std::string picturePath(const std::string &folder, const std::string &name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

bool writePictureFile(const std::string &name, const uint8_t *data, size_t size) {
  FilePtr file = openUtf8File(name, "wb");
  if (!file) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file.get()) == size;
  // Closed by hand because buffered bytes may fail to be written only here; release() prevents a
  // second close.
  return std::fclose(file.release()) == 0 && written;
}

}  // namespace camera
