// camera-cli's part of the benchmark: the program itself, run as a process,
// uploading to one camera and to eight at once, and testing them on a plan.
#pragma once

#include <filesystem>

namespace bench {

// Prints its table; true when every case met its targets.
bool cliCases(const std::filesystem::path &work, bool quick);
// The sample plan on one camera and on eight at once, and the share of a run
// the results database takes. Prints its table; true when every target is met.
bool planCases(const std::filesystem::path &work);

}  // namespace bench
