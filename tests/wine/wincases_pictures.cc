// Both picture families on a COM port: capture, list, fetch into picture
// files in the working directory, delete. The driver compares the files with
// the pictures its camera holds, and the measurement of a picture with its
// own.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "camera/camerasp.h"
#include "camera/picturefile.h"
#include "camera/picturerecords.h"
#include "station/picturemeasure.h"
#include "wincase.h"

namespace {

using wincase::result;

template <typename Record>
std::string recordHex(const Record &record) {
  return wincase::hex(std::vector<uint8_t>(record.begin(), record.end()));
}

// Capture, list, fetch every listed picture (as the main window does, by the
// id and size of its record), delete one. Arg 0: the extra-add of the
// command codes; arg 1: the id to delete.
TEST(Wine, OriginPictures) {
  CameraSp cam(wincase::port(), 460800);
  cam.setOriginPicCmdExtraAdd(static_cast<uint8_t>(wincase::intArg(0, 0)));
  result("capture", cam.originCapture().ok() ? 1 : 0);
  const auto listed = cam.getOriginPicInfos();
  if (listed)
    for (const auto &record : listed.value()) {
      result("record", recordHex(*record));
      cam.getOriginTargetPic((*record)[0], camera::littleEndian(record->data() + 7, 4));
    }
  result("delete", cam.delOriginPic(static_cast<uint8_t>(wincase::intArg(1, 255))) ? 1 : 0);
}

// One fetch. Arg 0: the id; arg 1: the size.
TEST(Wine, OriginFetch) {
  CameraSp cam(wincase::port(), 460800);
  cam.getOriginTargetPic(static_cast<uint8_t>(wincase::intArg(0, 0)), static_cast<uint32_t>(wincase::intArg(1, 0)));
}

// The one-call sequence, which writes a.jpg.
TEST(Wine, TakePic) {
  CameraSp cam(wincase::port(), 460800);
  result("taken", cam.takePic().ok() ? 1 : 0);
}

// The picture a.jpg that takePic wrote, measured with the TurboJPEG of the
// Windows build.
TEST(Wine, MeasureTakenPicture) {
  CameraSp cam(wincase::port(), 460800);
  result("taken", cam.takePic() ? 1 : 0);
  std::ifstream in(camera::kTakePicFileName, std::ios::binary);
  const std::vector<uint8_t> jpeg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const station::PictureFigures f = station::measurePicture(jpeg.data(), jpeg.size());
  result("decoded", f.decoded ? 1 : 0);
  result("error", f.error);
  result("size", std::to_string(f.width) + "x" + std::to_string(f.height));
  // Thousandths: the driver compares them with its own measurement.
  result("brightness", std::llround(f.meanBrightness * 1000));
  result("contrast", std::llround(f.contrast * 1000));
  result("sharpness", std::llround(f.sharpness * 1000));
}

// The V1 family: capture, list, fetch every listed picture, delete one named
// by id, date and group (args 0 to 2; id 65535 deletes all).
TEST(Wine, V1Pictures) {
  CameraSp cam(wincase::port(), 460800);
  result("capture", cam.captureV1().ok() ? 1 : 0);
  const auto listed = cam.getPicInfosV1();
  if (listed)
    for (const auto &record : listed.value()) {
      result("record", recordHex(*record));
      cam.getTargetPicV1(static_cast<uint16_t>(camera::littleEndian(record->data(), 2)),
                         camera::littleEndian(record->data() + 13, 4));
    }
  const auto id = static_cast<uint16_t>(wincase::intArg(0, 0xFFFF));
  const auto date = static_cast<uint32_t>(wincase::unsignedArg(1, 0));
  const auto gid = static_cast<uint8_t>(wincase::intArg(2, 0));
  result("delete", cam.delPicV1(id, date, gid).ok() ? 1 : 0);
}

}  // namespace
