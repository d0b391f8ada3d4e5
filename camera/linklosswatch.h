// The lost link of a run of operations, known from their own results: while
// a watch lives, it holds the first link-lost failure that an operation run on
// its thread returned, whether or not the caller looked at that result. A
// window's exchange runs the window's steps inside one and so learns of a
// lost link without each step handing its results back.
//
// Per thread: the operations another thread runs meanwhile (another window's
// worker, a command of camera-cli) are not seen. Watches nest; every enclosing
// watch of the thread notes the failure. Qt-free.
#pragma once

#include <optional>

#include "camera/result.h"

namespace camera {

class LinkLossWatch {
 public:
  LinkLossWatch();
  ~LinkLossWatch();
  LinkLossWatch(const LinkLossWatch &) = delete;
  LinkLossWatch &operator=(const LinkLossWatch &) = delete;

  // The first link-lost failure since the watch began; empty when none.
  const std::optional<Failure> &lost() const { return first; }

  // Called by the camera layer for every failure an operation returns with
  // the kind linkLost, on the thread that ran it.
  static void note(const Failure &failure);

 private:
  LinkLossWatch *enclosing;
  std::optional<Failure> first;
};

}  // namespace camera
