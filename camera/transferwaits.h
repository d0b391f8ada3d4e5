// How long a transfer (a picture of either family, a Kolva piece) waits for
// the camera: its first byte may take firstByte, since a camera may need a
// while to start a large picture; after that, silence without a byte ends it.
#pragma once

#include <chrono>

namespace camera {

constexpr std::chrono::milliseconds kFirstByteWait{10000};
constexpr std::chrono::milliseconds kTransferSilence{2000};

struct TransferWaits {
  std::chrono::milliseconds firstByte = kFirstByteWait;
  std::chrono::milliseconds silence = kTransferSilence;
};

}  // namespace camera
