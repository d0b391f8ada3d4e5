// The working-directory files the picture transfers write and the windows
// show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace camera {

// The file of picture id (or, for the Kolva transfer, of the number passed
// in): the number in decimal, no padding, followed by ".jpg".
std::string pictureFileName(uint32_t id);

// The file name inside folder (the working directory when folder is empty).
std::string picturePath(const std::string &folder, const std::string &name);

// takePic's one file, whatever the picture's id.
constexpr const char *kTakePicFileName = "a.jpg";

// Replaces the file (a UTF-8 path) with the size bytes at data; false when it
// could not be written whole.
bool writePictureFile(const std::string &name, const uint8_t *data, size_t size);

}  // namespace camera
