/*
 * Compares each port listing with the last one, starts a thread for each new port and joins the
 * threads that finished.
 */
#include "cli/hub.h"

#include <algorithm>

namespace cli {

Hub::Hub(Serve serve) : serve_(std::move(serve)) {}

Hub::~Hub() {
  for (auto &[port, plug] : plugs_) plug->present_ = false;
  for (Run &run : runs_) run.thread.join();
}

void Hub::look(const std::vector<std::string> &listed) {
  for (auto it = plugs_.begin(); it != plugs_.end();) {
    if (std::find(listed.begin(), listed.end(), it->first) != listed.end()) {
      ++it;
      continue;
    }
    it->second->present_ = false;
    it = plugs_.erase(it);
  }
  for (const std::string &port : listed) {
    if (plugs_.count(port)) continue;
    std::shared_ptr<Plug> plug = std::make_shared<Plug>();
    plugs_[port] = plug;
    Run &run = runs_.emplace_back();
    // The reference to run stays valid because std::list never moves its nodes and a run is erased
    // only after its join; the shared pointer keeps the plug alive once plugs_ drops it.
    run.thread = std::thread([this, &run, port, plug] {
      serve_(port, *plug);
      run.done = true;
    });
  }
  joinFinished();
}

// A run marked done has nothing left to do but return.
void Hub::joinFinished() {
  for (auto it = runs_.begin(); it != runs_.end();) {
    if (!it->done) {
      ++it;
      continue;
    }
    it->thread.join();
    it = runs_.erase(it);
  }
}

}  // namespace cli
