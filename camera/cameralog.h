// Diagnostic lines of the camera layer: one line each on standard output,
// flushed. Tests may divert them to a sink of their own; a front end that
// works several cameras at once (one thread each) tags each thread's lines
// with its camera and takes them through a tagged sink.
#pragma once

#include <functional>
#include <sstream>
#include <string>

namespace camera {

// A line of its own for each byte of a frame ("datas:170"): kept on
// standard output and in the plain sink as they always were; a tagged sink
// is told, so that it can leave them out (its frames are traced whole).
enum class LineKind { diagnostic, perByte };

using LogSink = std::function<void(const std::string &line)>;

// Replaces where lines go; an empty sink restores standard output.
void setLogSink(LogSink sink);
void logLine(const std::string &line, LineKind kind = LineKind::diagnostic);
// Where lines go without a sink: one line on standard output, flushed.
void writeToStandardOutput(const std::string &line);

// Receives every line with the tag of the thread that wrote it (empty for an
// untagged thread) and its kind; while set it takes the place of the plain
// sink and of standard output. An empty sink removes it.
using TaggedLogSink = std::function<void(const std::string &tag, const std::string &line, LineKind kind)>;
void setTaggedLogSink(TaggedLogSink sink);
// The tag of the lines the calling thread writes from now on.
void setThreadLogTag(const std::string &tag);

// Builds one line and writes it when it goes out of scope:
//   LogLine() << "recv size:" << size;
// Bytes are written as numbers only when the caller casts them to int.
class LogLine {
 public:
  explicit LogLine(LineKind kind = LineKind::diagnostic) : kind_(kind) {}
  LogLine(const LogLine &) = delete;
  LogLine &operator=(const LogLine &) = delete;
  ~LogLine() { logLine(text_.str(), kind_); }

  template <typename T>
  LogLine &operator<<(const T &value) {
    text_ << value;
    return *this;
  }

 private:
  const LineKind kind_;
  std::ostringstream text_;
};

}  // namespace camera
