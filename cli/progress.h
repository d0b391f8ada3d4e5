// The progress of one port's uploads and pictures, as the camera layer's
// progress callback reports it: on a terminal an updating line (percent,
// bytes, speed, time left), otherwise a plain line at every 10 %. Also keeps
// how far the last transfer came, for the line an interrupt prints.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "camera/transferprogress.h"
#include "cli/console.h"

namespace cli {

using camera::sizeText;

class PortProgress {
 public:
  // shown: false with --quiet (nothing is printed, the figures are still kept).
  PortProgress(Console &console, std::string port, bool shown);

  // The camera layer's callback: kind "upload" or "picture".
  void report(const std::string &kind, uint64_t done, uint64_t total);
  // Ends the port's progress line.
  void finish();
  // A line of a run's progress (a plan's step as it ends), with the port;
  // nothing with --quiet.
  void note(const std::string &text);
  // "1.2 MB / 2.0 MB" of the last transfer; empty when none ran.
  std::string reached() const;
  // Whether an upload's data is on its way to the camera now.
  bool uploading() const;
  // Where the last upload's data began (the offset the camera named) and how
  // far it came; none when no upload reached its data.
  struct UploadReach {
    uint64_t resumedAt = 0;
    uint64_t reached = 0;
  };
  std::optional<UploadReach> uploadReach() const;

 private:
  Console &console_;
  const std::string port_;
  const bool shown_;
  mutable std::mutex mutex_;
  camera::TransferProgress transfer_;
  int lastTenth_ = -1;
};

}  // namespace cli
