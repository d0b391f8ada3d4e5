// The program's two streams. Standard output carries results only: one line
// per port and command, for people or (--json) one JSON object each.
// Standard error carries messages, progress and the summary. Every line is
// written whole under one lock, so the lines of ports worked at once never
// mix. On a terminal, progress is a block of updating lines, one per port,
// kept below the other lines; a line wider than the terminal takes the rows
// it wraps over, and the block is erased by rows.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace cli {

class Console {
 public:
  // progressBlock: standard error is a terminal, so progress lines update in
  // place. columns: the terminal's width now (asked at each drawing).
  explicit Console(bool progressBlock, std::function<int()> columns = terminalColumns);

  // The width of standard error's terminal; 80 when it cannot be read.
  static int terminalColumns();

  // Once standard output no longer takes a line (the reader of a pipe went
  // away: EPIPE; a full disk: ENOSPC), results are dropped and closed runs
  // once with the error, under the console's lock.
  void result(const std::string &line);
  void onOutputClosed(std::function<void(int error)> closed) { closed_ = std::move(closed); }
  // A line for people on standard error, its control characters escaped
  // (camera::escapeControls), so that a text the camera sent cannot move the
  // cursor, retitle or clear the operator's terminal.
  void message(const std::string &line);
  // The progress line of a port: replaced in the block, or a line of its own.
  void progress(const std::string &port, const std::string &text);
  // Takes the port's line out of the block.
  void endProgress(const std::string &port);
  bool progressBlock() const { return block_; }

 private:
  // 0, or the error when the stream no longer takes what is written.
  int writeLine(std::FILE *stream, const std::string &line);
  void eraseBlock();
  void drawBlock();

  const bool block_;
  std::function<void(int error)> closed_;
  bool outputGone_ = false;
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> lines_;  // port, text
  const std::function<int()> columns_;
  size_t drawn_ = 0;  // rows on the terminal
};

}  // namespace cli
