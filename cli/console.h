// The program's two streams. Standard output carries results only: one line
// per port and command, for people or (--json) one JSON object each.
// Standard error carries messages, progress and the summary. Every line is
// written whole under one lock, so the lines of ports worked at once never
// mix. On a terminal, progress is a block of updating lines, one per port,
// kept below the other lines.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace cli {

// The line with every control character written as \xNN (C0, DEL, and the
// C1 controls of UTF-8 as their two bytes), so that a text the camera sent
// cannot move the cursor, retitle or clear the operator's terminal.
std::string terminalText(const std::string &line);

class Console {
 public:
  // progressBlock: standard error is a terminal, so progress lines update in place.
  explicit Console(bool progressBlock);

  void result(const std::string &line);
  // A line for people on standard error, as terminalText makes it.
  void message(const std::string &line);
  // The progress line of a port: replaced in the block, or a line of its own.
  void progress(const std::string &port, const std::string &text);
  // Takes the port's line out of the block.
  void endProgress(const std::string &port);
  bool progressBlock() const { return block_; }

 private:
  void writeLine(std::FILE *stream, const std::string &line);
  void eraseBlock();
  void drawBlock();

  const bool block_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> lines_;  // port, text
  size_t drawn_ = 0;
};

}  // namespace cli
