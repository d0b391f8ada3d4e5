// The Kolva dialect on a COM port: the property exchange and the picture
// transfer in pieces, written to <number>.jpg in the working directory.
#include <gtest/gtest.h>

#include "camera/camerasp.h"
#include "wincase.h"

namespace {

using wincase::result;

// The default property request; the reply body as it came.
TEST(Wine, KolvaProperty) {
  CameraSp cam(wincase::port(), 115200);
  result("body", cam.getKolvaModbusProperty({}).valueOr({}));
}

// Arg 0: the picture number (the file name).
TEST(Wine, KolvaPicture) {
  CameraSp cam(wincase::port(), 115200);
  result("received", cam.getKolvaModbusPic(static_cast<uint8_t>(wincase::intArg(0, 1))) ? 1 : 0);
}

}  // namespace
