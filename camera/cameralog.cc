/*
 * Sends each line to the tagged sink, else the plain sink, else standard output. One mutex covers
 * choice and writing, so lines of several threads do not mix.
 */
#include "camera/cameralog.h"

#include <cstdio>
#include <mutex>

namespace camera {

namespace {
std::mutex &logMutex() {
  static std::mutex m;
  return m;
}
LogSink &currentSink() {
  static LogSink sink;
  return sink;
}
TaggedLogSink &taggedSink() {
  static TaggedLogSink sink;
  return sink;
}
std::string &threadTag() {
  thread_local std::string tag;
  return tag;
}
}  // namespace

void setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(logMutex());
  currentSink() = std::move(sink);
}

void setTaggedLogSink(TaggedLogSink sink) {
  std::lock_guard<std::mutex> lock(logMutex());
  taggedSink() = std::move(sink);
}

// Needs no lock: the tag is thread_local.
void setThreadLogTag(const std::string &tag) { threadTag() = tag; }

void logLine(const std::string &line, LineKind kind) {
  // Held while the sink runs, so a sink must not log or set sinks itself: the mutex is not
  // recursive.
  std::lock_guard<std::mutex> lock(logMutex());
  if (taggedSink()) {
    taggedSink()(threadTag(), line, kind);
    return;
  }
  if (currentSink()) {
    currentSink()(line);
    return;
  }
  writeToStandardOutput(line);
}

void writeToStandardOutput(const std::string &line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace camera
