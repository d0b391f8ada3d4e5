#include "cli/console.h"

#include <algorithm>

namespace cli {

std::string terminalText(const std::string &line) {
  std::string text;
  text.reserve(line.size());
  auto escape = [&text](unsigned char byte) {
    static const char digits[] = "0123456789abcdef";
    text += "\\x";
    text += digits[byte >> 4];
    text += digits[byte & 0x0F];
  };
  for (size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    const auto next = i + 1 < line.size() ? static_cast<unsigned char>(line[i + 1]) : 0;
    if (byte < 0x20 || byte == 0x7F) {
      escape(byte);
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      escape(byte);
      escape(next);
      ++i;
    } else {
      text += line[i];
    }
  }
  return text;
}

Console::Console(bool progressBlock) : block_(progressBlock) {}

void Console::writeLine(std::FILE *stream, const std::string &line) {
  eraseBlock();
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
  drawBlock();
}

void Console::result(const std::string &line) {
  std::lock_guard<std::mutex> lock(mutex_);
  writeLine(stdout, line);
}

void Console::message(const std::string &line) {
  std::lock_guard<std::mutex> lock(mutex_);
  writeLine(stderr, terminalText(line));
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
