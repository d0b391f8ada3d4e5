// The four uploads on a COM port, from files named by UTF-8 paths (the
// driver puts them under Chinese folder names). The driver's camera keeps
// what arrives and reports how much it already holds, so an upload resumes.
#include <gtest/gtest.h>

#include "camera/camerasp.h"
#include "wincase.h"

namespace {

using wincase::result;

// Arg 0: firmware, app, model or appV1; arg 1: the file's path, relative to
// the working directory; arg 2: the model name or the V1 file name. Prints
// the result, or the text the update raised.
TEST(Wine, Upload) {
  CameraSp cam(wincase::port(), 460800);
  const std::string kind = wincase::arg(0), path = wincase::arg(1), name = wincase::arg(2);
  try {
    bool done = false;
    if (kind == "firmware") {
      cam.setFirewareFilePath(path);
      done = cam.firewareUpdate().ok();
    } else if (kind == "app") {
      cam.setAppFilePath(path);
      done = cam.appUpdate().ok();
    } else if (kind == "model") {
      cam.setModelNameAndPath(name, path);
      done = cam.modelUpdate().ok();
    } else {
      ASSERT_EQ(kind, "appV1");
      done = cam.appUpdateV1(name, path).ok();
    }
    result("updated", done ? 1 : 0);
  } catch (const char *text) {
    result("raised", text);
  }
}

}  // namespace
