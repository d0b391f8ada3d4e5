#include "cli/progress.h"

#include <cstdio>

#include "cli/wording.h"

namespace cli {

namespace {

std::string kindText(const std::string &kind) { return kind == "upload" ? say("上传", "upload") : say("图片", "picture"); }

}  // namespace

PortProgress::PortProgress(Console &console, std::string port, bool shown)
    : console_(console), port_(std::move(port)), shown_(shown) {}

void PortProgress::report(const std::string &kind, uint64_t done, uint64_t total) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (transfer_.report(kind, done, total)) {
    lastTenth_ = -1;
    if (shown_ && transfer_.resumed()) console_.message(port_ + ": " + camera::resumeText(done, total));
  }
  if (!shown_) return;
  const int percent = total > 0 ? int(done * 100 / total) : 100;
  char line[160];
  if (console_.progressBlock()) {
    const std::optional<double> secondsLeft = transfer_.secondsLeft();
    const std::string left = secondsLeft ? say("%1 秒", "%1 s", {std::to_string(static_cast<long long>(*secondsLeft + 0.5))})
                                         : std::string("--");
    std::snprintf(line, sizeof line, "%s %s %3d%%  %s / %s  %s/s  %s", port_.c_str(), kindText(kind).c_str(), percent,
                  sizeText(done).c_str(), sizeText(total).c_str(), sizeText(uint64_t(transfer_.bytesPerSecond())).c_str(),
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
  transfer_.reset();
  if (shown_ && console_.progressBlock()) console_.endProgress(port_);
}

void PortProgress::note(const std::string &text) {
  finish();
  if (shown_) console_.message(port_ + ": " + text);
}

std::string PortProgress::reached() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (transfer_.kind().empty()) return {};
  return std::string(kindText(transfer_.kind())) + " " + sizeText(transfer_.done()) + " / " +
         sizeText(transfer_.total());
}

bool PortProgress::uploading() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return transfer_.running() && transfer_.kind() == "upload";
}

std::optional<PortProgress::UploadReach> PortProgress::uploadReach() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (transfer_.kind() != "upload") return std::nullopt;
  return UploadReach{transfer_.first(), transfer_.done()};
}

}  // namespace cli
