// camera-cli's part of the benchmark: the program itself, run as a process,
// uploading to one camera and to eight at once.
#pragma once

#include <filesystem>

namespace bench {

// Prints its table; true when every case met its targets.
bool cliCases(const std::filesystem::path &work, bool quick);

}  // namespace bench
