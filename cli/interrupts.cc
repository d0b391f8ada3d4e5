#include "cli/interrupts.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include "camera/runstop.h"
#include "cli/options.h"

namespace cli {

namespace {

// Counted in the handler, read by the watcher thread: a lock-free atomic is
// safe in both places (a volatile sig_atomic_t is not, across threads).
std::atomic<int> signals{0};
std::atomic<bool> outputGone{false};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free counter");

extern "C" void onSignal(int) { signals.fetch_add(1, std::memory_order_relaxed); }

constexpr std::chrono::milliseconds kWatchInterval{20};

}  // namespace

Interrupts::Interrupts(std::function<void()> atSecond) : atSecond_(std::move(atSecond)) {
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
#ifdef SIGHUP
  std::signal(SIGHUP, onSignal);
#endif
#ifdef SIGPIPE
  // A write to a closed pipe fails instead (EPIPE); the console tells us.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  watcher_ = std::thread([this] { watch(); });
}

Interrupts::~Interrupts() {
  ending_ = true;
  watcher_.join();
}

void Interrupts::add(camera::RunStop &stop, std::function<void()> stopping) {
  std::lock_guard<std::mutex> lock(mutex_);
  running_[&stop] = std::move(stopping);
  if (interrupted_) stop.request();
}

void Interrupts::remove(camera::RunStop &stop) {
  std::lock_guard<std::mutex> lock(mutex_);
  running_.erase(&stop);
}

// Seen at once, not only at the watcher's next pass: the run may be ending.
void Interrupts::interrupt() {
  outputGone.store(true, std::memory_order_relaxed);
  interrupted_ = true;
}

void Interrupts::watch() {
  while (!ending_) {
    std::this_thread::sleep_for(kWatchInterval);
    const int count = signals.load(std::memory_order_relaxed);
    if (count == 0 && !outputGone.load(std::memory_order_relaxed)) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    interrupted_ = true;
    if (!announced_) {
      announced_ = true;
      for (auto &[stop, stopping] : running_) {
        if (stopping) stopping();
        stop->request();
      }
    }
    if (count >= 2) {
      if (atSecond_) atSecond_();
      std::_Exit(exitcode::interrupted);
    }
  }
}

}  // namespace cli
