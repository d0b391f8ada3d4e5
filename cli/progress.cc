#include "cli/progress.h"

#include <cstdio>

#include "cli/wording.h"

namespace cli {

namespace {

std::string kindText(const std::string &kind) { return kind == "upload" ? say("上传", "upload") : say("图片", "picture"); }

}  // namespace

std::string sizeText(uint64_t bytes) {
  char text[32];
  if (bytes < 1024)
    std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
  else if (bytes < 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f KB", double(bytes) / 1024);
  else
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / (1024 * 1024));
  return text;
}

PortProgress::PortProgress(Console &console, std::string port, bool shown)
    : console_(console), port_(std::move(port)), shown_(shown) {}

void PortProgress::report(const std::string &kind, uint64_t done, uint64_t total) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  if (!running_ || kind != kind_ || done < done_) {
    running_ = true;
    kind_ = kind;
    first_ = done;
    lastTenth_ = -1;
    started_ = now;
    if (shown_ && kind == "upload" && done > 0)
      console_.message(port_ + ": " + say("从 %1 / %2 处续传", "resuming at %1 / %2", {sizeText(done), sizeText(total)}));
  }
  done_ = done;
  total_ = total;
  if (!shown_) return;
  const int percent = total > 0 ? int(done * 100 / total) : 100;
  char line[160];
  if (console_.progressBlock()) {
    const double seconds = std::chrono::duration<double>(now - started_).count();
    const double speed = seconds > 0 ? double(done - first_) / seconds : 0;
    std::string left = "--";
    if (speed > 0)
      left = say("%1 秒", "%1 s", {std::to_string(static_cast<long long>(double(total - done) / speed + 0.5))});
    std::snprintf(line, sizeof line, "%s %s %3d%%  %s / %s  %s/s  %s", port_.c_str(), kindText(kind).c_str(), percent,
                  sizeText(done).c_str(), sizeText(total).c_str(), sizeText(uint64_t(speed)).c_str(),
                  say("剩余 %1", "%1 left", {left}).c_str());
    console_.progress(port_, line);
    return;
  }
  const int tenth = percent / 10;
  if (tenth == lastTenth_) return;
  lastTenth_ = tenth;
  std::snprintf(line, sizeof line, "%s %s %d%%  %s / %s", port_.c_str(), kindText(kind).c_str(), tenth * 10,
                sizeText(done).c_str(), sizeText(total).c_str());
  console_.progress(port_, line);
}

void PortProgress::finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
  if (shown_ && console_.progressBlock()) console_.endProgress(port_);
}

std::string PortProgress::reached() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (kind_.empty()) return {};
  return std::string(kindText(kind_)) + " " + sizeText(done_) + " / " + sizeText(total_);
}

bool PortProgress::uploading() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_ && kind_ == "upload";
}

uint64_t PortProgress::resumedAt() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return kind_ == "upload" ? first_ : 0;
}

}  // namespace cli
