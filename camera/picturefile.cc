#include "camera/picturefile.h"

#include <fstream>

namespace camera {

std::string pictureFileName(uint32_t id) { return std::to_string(id) + ".jpg"; }

bool writePictureFile(const std::string &name, const uint8_t *data, size_t size) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
  file.close();
  return !file.fail();
}

}  // namespace camera
