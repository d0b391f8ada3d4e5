// Files named by UTF-8 paths: the upload files chosen by the operator may sit
// under Chinese folder names, and may be larger than a long can count.
#include "serial/windowsapi.h"

#include <gtest/gtest.h>

#include "camera/utf8file.h"
#include "wincase.h"

namespace {

using wincase::result;

// Arg 0: a UTF-8 path, relative to the working directory the driver made;
// arg 1: the offset to read from to the end (decimal, 0 when not given).
TEST(Wine, ReadFile) {
  result("acp", static_cast<long long>(GetACP()));
  camera::FilePtr file = camera::openUtf8File(wincase::arg(0), "rb");
  result("opened", file ? 1 : 0);
  if (!file) return;
  const std::optional<uint64_t> size = camera::regularFileSize(file.get());
  result("size", size ? std::to_string(*size) : "none");
  std::vector<uint8_t> bytes;
  const bool sought = camera::seekFile(file.get(), wincase::unsignedArg(1, 0));
  uint8_t block[4096];
  for (size_t got; sought && (got = std::fread(block, 1, sizeof block, file.get())) > 0;)
    bytes.insert(bytes.end(), block, block + got);
  result("sought", sought ? 1 : 0);
  result("bytes", wincase::hex(bytes));
}

}  // namespace
