/*
 * Turns a failure into words: a constant one for scripts, or the operator's sentence from the text
 * table. Both look the kind up in one table, and a reason the failure carries itself goes before
 * the table's.
 */
#include "camera/result.h"

namespace camera {

namespace {

struct KindTexts {
  const char *word;
  TextId reason;  // the operator's, when the failure names none of its own
};

// By ResultKind, in its order.
constexpr KindTexts kKindTexts[] = {
    {"ok", TextId::refused},  // never read: ok has no reason
    {"refused", TextId::refused},
    {"noAnswer", TextId::noAnswer},
    {"badReply", TextId::badReply},
    {"stopped", TextId::stopped},
    {"linkLost", TextId::linkLost},
    {"portError", TextId::portError},
    {"fileError", TextId::fileError},
};

// The enumerator's value is the index, so a kind added or moved in ResultKind needs its row at the
// same position; linkLost, value 5, reads the sixth.
const KindTexts &textsOf(ResultKind kind) { return kKindTexts[static_cast<int>(kind)]; }

}  // namespace

const char *kindWord(ResultKind kind) { return textsOf(kind).word; }

std::string reasonText(const Failure &failure) {
  std::string reason = !failure.reason.empty()            ? failure.reason
                       : failure.kind == ResultKind::ok ? std::string()
                                                        : std::string(text(textsOf(failure.kind).reason));
  // Only a port error shows its system code; a file error's osCode stays out of this text.
  if (failure.kind == ResultKind::portError && failure.osCode != 0)
    reason += text(TextId::systemCode, {std::to_string(failure.osCode)});
  return reason;
}

std::string operatorText(const std::string &operation, const Failure &failure) {
  if (failure.kind == ResultKind::stopped) return text(TextId::operationStopped, {operation});
  return text(TextId::operationFailed, {operation, reasonText(failure)});
}

std::string operatorText(TextId operation, const Failure &failure) {
  return operatorText(std::string(text(operation)), failure);
}

}  // namespace camera
