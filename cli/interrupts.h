// Ctrl-C, SIGTERM and SIGHUP (the terminal or SSH session closed): the
// signal only counts; a watcher thread sees it within 20 ms. At the first,
// each running camera is told once that it stops (so its port can say how
// long that takes), and from then on every running camera is asked to stop
// (CameraSp::requestStop) every 20 ms, so each operation, the running one and
// any started after it, ends as the camera layer ends a stopped one. At a
// second signal the process ends at once. A closed standard output counts
// as a first signal (SIGPIPE itself is ignored).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

class CameraSp;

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

  // The stop request is already made when the interrupt came before;
  // stopping runs on the watcher thread at the first interrupt, and not for a
  // camera added after it.
  void add(CameraSp &camera, std::function<void()> stopping);
  void remove(CameraSp &camera);
  // The run ends as at a first signal (its output is gone).
  void interrupt();
  const std::atomic<bool> &interrupted() const { return interrupted_; }

 private:
  void watch();

  const std::function<void()> atSecond_;
  std::mutex mutex_;
  std::map<CameraSp *, std::function<void()>> running_;
  std::atomic<bool> interrupted_{false};
  bool announced_ = false;  // under mutex_
  std::atomic<bool> ending_{false};
  std::thread watcher_;
};

}  // namespace cli
