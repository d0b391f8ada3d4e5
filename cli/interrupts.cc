#include "cli/interrupts.h"

#include <chrono>
#include <csignal>

#include "camera/camerasp.h"

namespace cli {

namespace {

volatile std::sig_atomic_t signalled = 0;

extern "C" void onSignal(int) { signalled = 1; }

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
    if (!signalled) continue;
    // Asked again on every pass: a request made between two operations is
    // dropped when the next one starts.
    std::lock_guard<std::mutex> lock(mutex_);
    interrupted_ = true;
    for (CameraSp *camera : running_) camera->requestStop();
  }
}

}  // namespace cli
