// A picture a window fetched: the bytes the transfer received, or why there
// are none, and the write of its file. The window writes the file itself,
// after the transfer, so that it shows the bytes whatever the write meets.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "camera/camerasp.h"
#include "camera/picturefile.h"
#include "camera/result.h"

struct ReceivedPicture {
  camera::Result<std::vector<uint8_t>> picture;
  // Not tried (no answer) while there are no bytes.
  camera::Result<> written;

  // fetch(camera::PictureWrite) runs the transfer; on the worker that holds
  // the camera.
  template <typename Fetch>
  void receive(CameraSp &camera, uint32_t number, Fetch fetch) {
    accept(camera, number, fetch(camera::PictureWrite::byCaller));
  }
  // What a transfer made with camera::PictureWrite::byCaller received, and
  // its file written from it.
  void accept(CameraSp &camera, uint32_t number, camera::Result<std::vector<uint8_t>> received) {
    file = camera::pictureFileName(number);
    picture = std::move(received);
    if (picture) written = camera.writePicture(file, *picture);
  }

  // What the operator reads when the write failed: "写入 7.jpg 失败：文件无法读写".
  std::string writeFailureText() const {
    return camera::operatorText(camera::text(camera::TextId::writeFile, {file}), written);
  }

  std::string file;
};
