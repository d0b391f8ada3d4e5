// What the simulated camera does with the next request of a test case: its
// own answer, a reply frame with chosen data (built by the simulator's own
// codec), raw bytes, or nothing at all.
#pragma once

#include <string>

#include "sim/camerasim.h"
#include "support/bytes.h"

namespace testsupport {

struct CameraAnswer {
  enum class Kind { own, data, raw, silence };
  Kind kind = Kind::own;
  std::vector<uint8_t> bytes;

  static CameraAnswer own() { return {}; }
  static CameraAnswer data(std::vector<uint8_t> d) { return {Kind::data, std::move(d)}; }
  static CameraAnswer raw(std::vector<uint8_t> r) { return {Kind::raw, std::move(r)}; }
  static CameraAnswer silence() { return {Kind::silence, {}}; }

  // Arranges the answer to the next request, a reply frame from address 1
  // with the given command.
  void arrange(sim::CameraSim &sim, uint8_t command) const {
    switch (kind) {
      case Kind::own: break;
      case Kind::data: sim.scriptReply(sim::encodeFrame(0x01, command, bytes)); break;
      case Kind::raw: sim.scriptReply(bytes); break;
      case Kind::silence: sim.injectFault(sim::Fault::silence); break;
    }
  }
};

}  // namespace testsupport
