// Ctrl-C, SIGTERM and SIGHUP (the terminal or SSH session closed): the
// signal only counts; a watcher thread sees it within 20 ms. At the first,
// each port's run is told once that it stops (so its port can say how long
// that takes) and its run stop is asked (camera/runstop.h), so each
// operation, the running one and any started after it, ends as the camera
// layer ends a stopped one. At a second signal the process ends at once. A closed standard output counts
// as a first signal (SIGPIPE itself is ignored).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace camera {
class RunStop;
}

namespace cli {

class Interrupts {
 public:
  // Installs the handlers and starts the watcher; one object per process.
  // atSecond runs on the watcher thread at a second signal; then the process
  // ends with exit code 130 without waiting for any port.
  explicit Interrupts(std::function<void()> atSecond);
  ~Interrupts();
  Interrupts(const Interrupts &) = delete;
  Interrupts &operator=(const Interrupts &) = delete;

  // The stop is already asked when the interrupt came before; stopping runs
  // on the watcher thread at the first interrupt, and not for a run added
  // after it.
  void add(camera::RunStop &stop, std::function<void()> stopping);
  void remove(camera::RunStop &stop);
  // The run ends as at a first signal (its output is gone).
  void interrupt();
  const std::atomic<bool> &interrupted() const { return interrupted_; }

 private:
  void watch();

  const std::function<void()> atSecond_;
  std::mutex mutex_;
  std::map<camera::RunStop *, std::function<void()>> running_;
  std::atomic<bool> interrupted_{false};
  bool announced_ = false;  // under mutex_
  std::atomic<bool> ending_{false};
  std::thread watcher_;
};

}  // namespace cli
