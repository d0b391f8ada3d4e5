// The one way the camera layer reports: every public operation returns a
// Result, its kind, its value on success, and a detail for the log. Nothing
// is thrown across the layer's operations. Qt-free.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "camera/operatortext.h"

namespace camera {

enum class ResultKind {
  ok,
  refused,    // the camera answered with a non-zero status or the wrong data
  noAnswer,   // nothing, or nothing complete, within the limits
  badReply,   // a size other than the announced one, a digest that does not match, an implausible size
  stopped,    // the caller's run asked it to stop
  linkLost,   // the device went away
  portError,  // the port failed otherwise (osCode holds the system's code)
  fileError,  // a local file could not be read or written
};

// The fixed English word of a kind ("ok", "refused", "noAnswer", "badReply",
// "stopped", "linkLost", "portError", "fileError"), for scripts.
const char *kindWord(ResultKind kind);

// The value of an operation that reads nothing.
struct Done {};

// What every failure carries, whatever the operation's value: the kind, a
// detail for the log (English), the operating system's code of a port or file
// error (0 when none), and, where the kind alone does not say it, the
// operator's reason (from the text table, in the language of that moment,
// e.g. "图片校验失败").
struct Failure {
  ResultKind kind = ResultKind::noAnswer;
  std::string detail;
  int osCode = 0;
  std::string reason;
};

template <typename T = Done>
class Result {
 public:
  // Nothing ran yet: no answer.
  Result() : failure_{ResultKind::noAnswer, "no result", 0, {}} {}
  Result(T value) : value_(std::move(value)) {}  // NOLINT: success converts
  Result(Failure failure) : failure_(std::move(failure)) {}  // NOLINT: so does a failure

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  ResultKind kind() const { return ok() ? ResultKind::ok : failure_.kind; }

  // The value; only on success (std::bad_optional_access otherwise).
  const T &value() const & { return value_.value(); }
  T &value() & { return value_.value(); }
  T &&value() && { return std::move(value_.value()); }
  const T *operator->() const { return &value_.value(); }
  const T &operator*() const { return value_.value(); }

  // The value, or fallback on failure (for a caller that shows nothing then).
  T valueOr(T fallback) const { return ok() ? *value_ : std::move(fallback); }

  // Empty on success.
  const Failure &failure() const { return failure_; }
  const std::string &detail() const { return failure_.detail; }

 private:
  std::optional<T> value_;
  Failure failure_;
};

inline Failure fail(ResultKind kind, std::string detail, std::string reason = {}, int osCode = 0) {
  return Failure{kind, std::move(detail), osCode, std::move(reason)};
}

// The failure of a result, to pass on as another operation's.
template <typename T>
Failure failureOf(const Result<T> &result) {
  return result.failure();
}

// The text the operator reads when operation (a phrase of the text table,
// camera/operatortext.h, such as "获取图片") failed, in textLanguage():
// "获取图片失败：摄像头未应答". Stopped reads "获取图片已停止".
std::string operatorText(const std::string &operation, const Failure &failure);
std::string operatorText(TextId operation, const Failure &failure);
template <typename T>
std::string operatorText(TextId operation, const Result<T> &result) {
  return operatorText(operation, result.failure());
}
template <typename T>
std::string operatorText(const std::string &operation, const Result<T> &result) {
  return operatorText(operation, result.failure());
}

// The reason alone, as operatorText puts it after the colon.
std::string reasonText(const Failure &failure);

}  // namespace camera
