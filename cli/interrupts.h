// Ctrl-C and SIGTERM: the signal only sets a flag; a watcher thread sees it
// within 20 ms and from then on asks every running camera to stop
// (CameraSp::requestStop) every 20 ms, so each operation, the running one and
// any started after it, ends as the camera layer ends a stopped one.
#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

class CameraSp;

namespace cli {

class Interrupts {
 public:
  // Installs the handlers and starts the watcher; one object per process.
  Interrupts();
  ~Interrupts();
  Interrupts(const Interrupts &) = delete;
  Interrupts &operator=(const Interrupts &) = delete;

  // The stop request is already made when the interrupt came before.
  void add(CameraSp &camera);
  void remove(CameraSp &camera);
  const std::atomic<bool> &interrupted() const { return interrupted_; }

 private:
  void watch();

  std::mutex mutex_;
  std::set<CameraSp *> running_;
  std::atomic<bool> interrupted_{false};
  std::atomic<bool> ending_{false};
  std::thread watcher_;
};

}  // namespace cli
