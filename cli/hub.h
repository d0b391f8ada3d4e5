// The --watch hub: one run for each plug of a camera. A port that leaves the
// listing and comes back is a new plug, served at once whatever the run of
// its last plug is still doing. A run's thread is joined and forgotten as
// soon as it ends, so a hub that serves cameras for weeks holds only the runs
// under way.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace cli {

class Hub {
 public:
  // One appearance of a camera on a port.
  class Plug {
   public:
    // False once the port has left the listing.
    bool present() const { return present_; }

   private:
    friend class Hub;
    std::atomic<bool> present_{true};
  };
  // Serves the plug on a thread of its own.
  using Serve = std::function<void(const std::string &port, const Plug &plug)>;

  explicit Hub(Serve serve);
  // Waits for every run.
  ~Hub();
  Hub(const Hub &) = delete;
  Hub &operator=(const Hub &) = delete;

  // One look at the listed ports: a port not listed last time starts a run,
  // the plugs of ports gone are told so, finished runs are joined.
  void look(const std::vector<std::string> &listed);
  size_t runsUnderWay() const { return runs_.size(); }

 private:
  struct Run {
    std::thread thread;
    std::atomic<bool> done{false};
  };
  void joinFinished();

  const Serve serve_;
  std::map<std::string, std::shared_ptr<Plug>> plugs_;  // the ports listed at the last look
  std::list<Run> runs_;
};

}  // namespace cli
