/*
 * Writes finished lines and a redrawn block of progress lines to the two standard streams. The
 * public writing methods take the mutex first, while writeLine, eraseBlock and drawBlock rely on
 * their caller holding it. A line goes out between an erase and a redraw, so the block ends up
 * below it again. drawn_ ties these two together: drawBlock adds the rows it used, eraseBlock
 * moves up by that many and sets it to 0.
 */
#include "cli/console.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "camera/controlescape.h"

namespace cli {

namespace {

// East Asian wide characters take two columns of a terminal.
bool isWide(uint32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The columns a UTF-8 line takes.
size_t displayColumns(const std::string &utf8) {
  size_t columns = 0;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 1;
    // Keeps the lead byte's payload bits: for E7 AB AF the mask is 0x0F, giving 7, and the loop
    // builds 0x7AEF, which is wide and counts 2. A byte that cannot lead a sequence counts as one
    // column.
    uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length && i + k < utf8.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    columns += isWide(c) ? 2 : 1;
    i += length;
  }
  return columns;
}

}  // namespace

Console::Console(bool progressBlock, std::function<int()> columns)
    : block_(progressBlock), columns_(std::move(columns)) {}

int Console::terminalColumns() {
#ifdef _WIN32
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
    return info.srWindow.Right - info.srWindow.Left + 1;
#else
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
  return 80;
}

int Console::writeLine(std::FILE *stream, const std::string &line) {
  eraseBlock();
  // Cleared because errno is read after the writes; EIO stands in when a failure leaves it at 0.
  errno = 0;
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  const bool written = std::fflush(stream) == 0 && !std::ferror(stream);
  const int error = written ? 0 : (errno != 0 ? errno : EIO);
  drawBlock();
  return error;
}

void Console::result(const std::string &line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (outputGone_) return;
  const int error = writeLine(stdout, line);
  if (error == 0) return;
  // Set before closed_ runs, so the callback fires at most once. It runs with mutex_ held and must
  // not write through this console.
  outputGone_ = true;
  if (closed_) closed_(error);
}

void Console::message(const std::string &line) {
  std::lock_guard<std::mutex> lock(mutex_);
  writeLine(stderr, camera::escapeControls(line));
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

// A line exactly as wide as the terminal takes one row: the newline after it
// moves on from the last column.
void Console::drawBlock() {
  if (!block_ || lines_.empty()) return;
  const size_t columns = static_cast<size_t>(std::max(columns_ ? columns_() : 80, 1));
  for (const auto &line : lines_) {
    std::fprintf(stderr, "%s\n", line.second.c_str());
    // Rounds up to whole rows: 100 columns on an 80-column terminal make (100 + 79) / 80 = 2. An
    // empty line still takes one row.
    drawn_ += std::max<size_t>(1, (displayColumns(line.second) + columns - 1) / columns);
  }
  std::fflush(stderr);
}

}  // namespace cli
