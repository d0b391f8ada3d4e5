// What the simulated camera holds. The simulator's engine guards it with one
// mutex: command handlers run under it, tests reach it through withState().
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "sim/uploadstate.h"

namespace sim {

enum class Model { pell = 0, orlo = 1, dongxiaoStatic = 2, kolva = 3, dongxiaoDynamic = 4 };

struct CameraState {
  Model model = Model::pell;
  int address = 1;
  // While now is before this point the camera is restarting and answers nothing.
  std::chrono::steady_clock::time_point silentUntil{};
  UploadState uploads;  // files received by the uploads, and how the camera answers them
};

}  // namespace sim
