#include "cli/console.h"

#include <algorithm>

namespace cli {

Console::Console(bool progressBlock) : block_(progressBlock) {}

bool Console::writeLine(std::FILE *stream, const std::string &line) {
  eraseBlock();
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  const bool written = std::fflush(stream) == 0 && !std::ferror(stream);
  drawBlock();
  return written;
}

void Console::result(const std::string &line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (outputGone_ || writeLine(stdout, line)) return;
  outputGone_ = true;
  if (closed_) closed_();
}

void Console::message(const std::string &line) {
  std::lock_guard<std::mutex> lock(mutex_);
  writeLine(stderr, line);
}

void Console::progress(const std::string &port, const std::string &text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!block_) {
    writeLine(stderr, text);
    return;
  }
  auto line = std::find_if(lines_.begin(), lines_.end(), [&](const auto &l) { return l.first == port; });
  if (line == lines_.end())
    lines_.emplace_back(port, text);
  else
    line->second = text;
  eraseBlock();
  drawBlock();
}

void Console::endProgress(const std::string &port) {
  std::lock_guard<std::mutex> lock(mutex_);
  eraseBlock();
  lines_.erase(std::remove_if(lines_.begin(), lines_.end(), [&](const auto &l) { return l.first == port; }),
               lines_.end());
  drawBlock();
}

// Moves the cursor to the block's first line and clears to the end of the screen.
void Console::eraseBlock() {
  if (drawn_ == 0) return;
  std::fprintf(stderr, "\x1b[%zuA\r\x1b[J", drawn_);
  drawn_ = 0;
}

void Console::drawBlock() {
  if (!block_ || lines_.empty()) return;
  for (const auto &line : lines_) std::fprintf(stderr, "%s\n", line.second.c_str());
  std::fflush(stderr);
  drawn_ = lines_.size();
}

}  // namespace cli
