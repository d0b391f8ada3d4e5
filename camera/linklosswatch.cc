#include "camera/linklosswatch.h"

namespace camera {

namespace {

// The innermost watch of this thread; null when none.
thread_local LinkLossWatch *innermost = nullptr;

}  // namespace

LinkLossWatch::LinkLossWatch() : enclosing(innermost) { innermost = this; }

LinkLossWatch::~LinkLossWatch() { innermost = enclosing; }

void LinkLossWatch::note(const Failure &failure) {
  for (LinkLossWatch *watch = innermost; watch; watch = watch->enclosing)
    if (!watch->first) watch->first = failure;
}

}  // namespace camera
