#include "camera/result.h"

namespace camera {

namespace {

struct KindTexts {
  const char *word;
  const char *reason;  // the operator's, when the failure names none of its own
};

// By ResultKind, in its order.
constexpr KindTexts kKindTexts[] = {
    {"ok", ""},
    {"refused", "摄像头拒绝了请求"},
    {"noAnswer", "摄像头未应答"},
    {"badReply", "摄像头应答有误"},
    {"stopped", "已停止"},
    {"linkLost", "串口连接已断开"},
    {"portError", "串口错误"},
    {"fileError", "文件无法读写"},
};

const KindTexts &textsOf(ResultKind kind) { return kKindTexts[static_cast<int>(kind)]; }

}  // namespace

const char *kindWord(ResultKind kind) { return textsOf(kind).word; }

std::string reasonText(const Failure &failure) {
  std::string text = failure.reason.empty() ? textsOf(failure.kind).reason : failure.reason;
  if (failure.kind == ResultKind::portError && failure.osCode != 0)
    text += "（系统代码 " + std::to_string(failure.osCode) + "）";
  return text;
}

std::string operatorText(const char *operation, const Failure &failure) {
  if (failure.kind == ResultKind::stopped) return std::string(operation) + "已停止";
  return std::string(operation) + "失败：" + reasonText(failure);
}

}  // namespace camera
