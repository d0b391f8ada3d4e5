// Waiting for what another thread or process brings about (a count, a state,
// bytes on the line): asked again until it holds or the deadline passes, so
// that a loaded machine only makes the wait longer.
#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

template <typename Condition>
bool eventually(Condition holds, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= until) return holds();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace testsupport
