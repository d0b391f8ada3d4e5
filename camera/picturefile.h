// The working-directory files the picture transfers write and the windows
// show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "camera/result.h"

namespace camera {

// The file of picture id (or, for the Kolva transfer, of the number passed
// in): the number in decimal, no padding, followed by ".jpg".
std::string pictureFileName(uint32_t id);

// The file name inside folder (the working directory when folder is empty).
std::string picturePath(const std::string &folder, const std::string &name);

// Who writes a transferred picture into its file: the transfer, before it
// returns the bytes (a failed write fails the transfer), or the caller, which
// gets the bytes whatever its own write then meets (CameraSp::writePicture).
enum class PictureWrite { byTransfer, byCaller };

// takePic's one file, whatever the picture's id.
constexpr const char *kTakePicFileName = "a.jpg";

// Puts the size bytes at data into the file at path (UTF-8), atomically: they
// go into a temporary file in the same folder, which replaces the file only
// once every byte was written, flushed to the disk and the file closed. Any
// failure is a file error naming the step and the system's code; the
// temporary file is removed and an older file at path stays exactly as it
// was.
Result<> writePictureFile(const std::string &path, const uint8_t *data, size_t size);

}  // namespace camera
