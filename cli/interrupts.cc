#include "cli/interrupts.h"

#include <atomic>
#include <chrono>
#include <csignal>

#include "camera/camerasp.h"

namespace cli {

namespace {

// Set in the handler, read by the watcher thread: a lock-free atomic is safe
// in both places (a volatile sig_atomic_t is not, across threads).
std::atomic<bool> signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void onSignal(int) { signalled.store(true, std::memory_order_relaxed); }

constexpr std::chrono::milliseconds kWatchInterval{20};

}  // namespace

Interrupts::Interrupts() {
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  watcher_ = std::thread([this] { watch(); });
}

Interrupts::~Interrupts() {
  ending_ = true;
  watcher_.join();
}

void Interrupts::add(CameraSp &camera) {
  std::lock_guard<std::mutex> lock(mutex_);
  running_.insert(&camera);
  if (interrupted_) camera.requestStop();
}

void Interrupts::remove(CameraSp &camera) {
  std::lock_guard<std::mutex> lock(mutex_);
  running_.erase(&camera);
}

void Interrupts::watch() {
  while (!ending_) {
    std::this_thread::sleep_for(kWatchInterval);
    if (!signalled.load(std::memory_order_relaxed)) continue;
    // Asked again on every pass: a request made between two operations is
    // dropped when the next one starts.
    std::lock_guard<std::mutex> lock(mutex_);
    interrupted_ = true;
    for (CameraSp *camera : running_) camera->requestStop();
  }
}

}  // namespace cli
