// Files named by UTF-8 paths: the upload files chosen by the operator may sit
// under Chinese folder names.
#include "serial/windowsapi.h"

#include <gtest/gtest.h>

#include "camera/utf8file.h"
#include "wincase.h"

namespace {

using wincase::result;

// Arg 0: a UTF-8 path, relative to the working directory the driver made.
TEST(Wine, ReadWholeFile) {
  result("acp", static_cast<long long>(GetACP()));
  std::vector<uint8_t> bytes{0xEE};
  bool ok = camera::readWholeFile(wincase::arg(0), bytes);
  result("read", ok ? 1 : 0);
  result("size", static_cast<long long>(bytes.size()));
  result("bytes", wincase::hex(bytes));
}

}  // namespace
