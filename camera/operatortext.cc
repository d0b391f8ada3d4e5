#include "camera/operatortext.h"

#include <atomic>
#include <cstdlib>

#include "serial/serial.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace camera {

namespace {

// By TextId, in its order (checked at compile time below).
constexpr TextEntry kTexts[] = {
    {TextId::refused, "摄像头拒绝了请求", "the camera refused the request"},
    {TextId::noAnswer, "摄像头未应答", "the camera did not answer"},
    {TextId::badReply, "摄像头应答有误", "the camera's answer was wrong"},
    {TextId::stopped, "已停止", "stopped"},
    {TextId::linkLost, "串口连接已断开", "the serial link was lost"},
    {TextId::portError, "串口错误", "serial port error"},
    {TextId::fileError, "文件无法读写", "the file could not be read or written"},
    {TextId::operationFailed, "%1失败：%2", "%1 failed: %2"},
    {TextId::operationStopped, "%1已停止", "%1 stopped"},
    {TextId::systemCode, "（系统代码 %1）", " (system code %1)"},
    {TextId::fetchPicture, "获取图片", "Fetching the picture"},
    {TextId::readPictureList, "读取图片列表", "Reading the picture list"},
    {TextId::readPictureListAfterTake, "拍照后读取图片列表", "Reading the picture list after the capture"},
    {TextId::findPicture, "查找图片", "Finding the picture"},
    {TextId::upload, "上传", "The upload"},
    {TextId::sendDoorNotice, "发送门通知", "Sending the door notice"},
    {TextId::writeFile, "写入 %1 ", "Writing %1"},
    {TextId::pictureDigestWrong, "图片校验失败", "the picture's checksum does not match"},
    {TextId::pictureSizeImplausible, "摄像头报告的图片大小 %1 字节不可信",
     "the camera reports an implausible picture size of %1 bytes"},
    {TextId::fileChangedDuringUpload, "文件在升级过程中被修改", "the file was changed during the upload"},
    {TextId::noPictureListed, "摄像头没有列出图片", "the camera lists no picture"},
    {TextId::byteRange, "请输入 0–255 的整数", "enter a whole number from 0 to 255"},
    {TextId::byteEmpty, "不能为空，请输入 0–255 的整数", "empty: enter a whole number from 0 to 255"},
    {TextId::byteTooLong, "过长，请输入 0–255 的整数", "too long: enter a whole number from 0 to 255"},
    {TextId::byteNegative, "不能为负数，请输入 0–255 的整数", "negative: enter a whole number from 0 to 255"},
    {TextId::byteOutOfRange, "超出范围，请输入 0–255 的整数", "out of range: enter a whole number from 0 to 255"},
    {TextId::hexAddressRule, "从机地址须为一到两位十六进制数 (0–FF)",
     "the slave address is one or two hexadecimal digits (0–FF)"},
    {TextId::modelNameRule, "模型名称须为 1 到 64 个 ASCII 字母、数字、\"_\"、\"-\" 或 \".\"，不含 \"..\"",
     "the model name is 1 to 64 ASCII letters, digits, \"_\", \"-\" or \".\", without \"..\""},
    {TextId::fileMissing, "文件不存在", "no such file"},
    {TextId::fileUnreadable, "无法读取", "cannot be read"},
    {TextId::fileEmpty, "文件为空", "the file is empty"},
    {TextId::fileTooLarge, "文件过大", "the file is too large"},
    {TextId::serialNumberEmpty, "序列号为空", "the serial number is empty"},
    {TextId::serialNumberTooLong, "序列号过长（最多 64 个字符）", "the serial number is too long (64 characters at most)"},
    {TextId::serialNumberCharacters, "序列号只能包含可见的 ASCII 字符，不含空格",
     "the serial number takes visible ASCII characters only, no spaces"},
    {TextId::aboutSeconds, "约 %1 秒", "about %1 s"},
    {TextId::aboutMinutes, "约 %1 分钟", "about %1 min"},
    {TextId::aboutHours, "约 %1 小时", "about %1 h"},
    {TextId::aboutHoursAndMinutes, "约 %1 小时 %2 分钟", "about %1 h %2 min"},
    {TextId::modelPell, "Pell", "Pell"},
    {TextId::modelOrlo, "Orlo", "Orlo"},
    {TextId::modelDongxiaoStatic, "动销-静态", "DX static"},
    {TextId::modelKolvaStatic, "Kolva静态", "Kolva static"},
    {TextId::modelDongxiaoDynamic, "动销-动态", "DX dynamic"},
    {TextId::simulatedCamera, "模拟摄像头", "simulated camera"},
    {TextId::portSerialNumber, "序列号", "serial number"},
    {TextId::directionSent, "发", "sent"},
    {TextId::directionReceived, "收", "received"},
    {TextId::directionDiscarded, "丢弃", "discarded"},
    {TextId::directionNote, "注", "note"},
    {TextId::columnTime, "时间(ms)", "Time (ms)"},
    {TextId::columnClock, "时刻", "Clock"},
    {TextId::columnDirection, "方向", "Direction"},
    {TextId::columnOperation, "操作", "Operation"},
    {TextId::columnLength, "长度", "Length"},
    {TextId::columnBytes, "字节", "Bytes"},
    {TextId::columnReading, "解读", "Reading"},
    {TextId::trafficBinary, "二进制 %1 字节", "binary, %1 bytes"},
    {TextId::checksumGood, "校验正确", "checksum good"},
    {TextId::checksumBad, "校验错误", "checksum wrong"},
    {TextId::trafficRateNone, "速率 -", "rate -"},
    {TextId::trafficRate, "速率 %1 字节/秒", "rate %1 bytes/s"},
    {TextId::trafficCommand, "命令 0x%1", "command 0x%1"},
    {TextId::trafficAddress, "地址 0x%1", "address 0x%1"},
    {TextId::trafficLength, "长度 %1", "length %1"},
    {TextId::trafficData, "数据 %1", "data %1"},
    {TextId::trafficNoData, "数据 无", "no data"},
    {TextId::trafficRefusedStatus, "状态 0x%1 拒绝", "status 0x%1 refused"},
    {TextId::trafficNoise, "噪声 / 不完整 · %1 字节不成帧", "noise / incomplete · %1 bytes, no frame"},
    {TextId::trafficIncomplete, "噪声 / 不完整 · 未完成的帧", "noise / incomplete · unfinished frame"},
    {TextId::trafficRawData, "原始数据", "raw data"},
    {TextId::trafficChunks, "%1 块 · 偏移 %2 · 长度 %3 字节", "%1 chunks · offset %2 · length %3 bytes"},
    {TextId::trafficAnswers, "应答 %1", "answers %1"},
    {TextId::propertyAppVersion, "应用版本", "application version"},
    {TextId::propertySerialNumber, "序列号", "serial number"},
    {TextId::propertyCompressionRate, "图片压缩率", "picture compression rate"},
    {TextId::propertyCaptureAngles, "陀螺仪拍照角度 A、B", "gyroscope capture angles A, B"},
    {TextId::propertyCaptureDirection, "陀螺仪拍照方向", "gyroscope capture direction"},
    {TextId::propertyGyroscopeReading, "陀螺仪读数", "gyroscope reading"},
    {TextId::propertyGyroscope, "陀螺仪开关", "gyroscope on/off"},
    {TextId::propertyHeaterDuty, "加热丝占空比", "heater duty cycle"},
    {TextId::propertyAttitude, "安装姿态读数", "installation attitude reading"},
    {TextId::propertySystemVersion, "系统版本", "system version"},
    {TextId::propertyDirectionCodes, "1 顺时针，0 逆时针", "1 clockwise, 0 anticlockwise"},
    {TextId::propertyOnOffCodes, "1 开，0 关", "1 on, 0 off"},
    {TextId::propertyValueOnly, "%1只能是 %2", "%1 takes only %2"},
    {TextId::listOr, " 或 ", " or "},
    {TextId::listAnd, "、", ", "},
    {TextId::resumeAt, "从 %1 / %2 处续传", "resuming at %1 / %2"},
};

constexpr size_t kTextCount = sizeof kTexts / sizeof kTexts[0];

constexpr bool inIdOrder() {
  for (size_t i = 0; i < kTextCount; ++i)
    if (static_cast<size_t>(kTexts[i].id) != i) return false;
  return static_cast<size_t>(TextId::resumeAt) + 1 == kTextCount;
}
static_assert(inIdOrder(), "kTexts lists every TextId once, in its order");

std::atomic<Language> gLanguage{Language::zh};

// The variable's value, or empty when it is not set.
std::string_view environment(const char *name) {
  const char *value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

}  // namespace

const char *languageWord(Language language) { return language == Language::zh ? "zh" : "en"; }

std::optional<Language> languageNamed(std::string_view word) {
  if (word == "zh") return Language::zh;
  if (word == "en") return Language::en;
  return std::nullopt;
}

Language languageOfLocale(std::string_view name) {
  return name.substr(0, 2) == "zh" ? Language::zh : Language::en;
}

Language systemLanguage() {
  for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string_view value = environment(name);
    if (!value.empty()) return languageOfLocale(value);
  }
#ifdef _WIN32
  // The primary language's identifier is the low ten bits.
  return (GetUserDefaultUILanguage() & 0x3FF) == LANG_CHINESE ? Language::zh : Language::en;
#else
  return Language::en;
#endif
}

Language textLanguage() { return gLanguage.load(std::memory_order_relaxed); }
void setTextLanguage(Language language) { gLanguage.store(language, std::memory_order_relaxed); }

const char *text(TextId id, Language language) {
  const TextEntry &entry = kTexts[static_cast<size_t>(id)];
  return language == Language::zh ? entry.zh : entry.en;
}

const char *text(TextId id) { return text(id, textLanguage()); }

std::string text(TextId id, std::initializer_list<std::string> args) { return substitute(text(id), args); }

std::string bilingual(const char *zh, const char *en, std::initializer_list<std::string> args) {
  return substitute(textLanguage() == Language::zh ? zh : en, args);
}

std::string substitute(std::string_view pattern, std::initializer_list<std::string> args) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      const auto n = static_cast<size_t>(pattern[i + 1] - '1');
      if (n < args.size()) {
        out += *(args.begin() + n);
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string portDescription(const serial::SerialPortEntry &entry) {
  return serial::describePort(entry, serial::PortWords{text(TextId::simulatedCamera), text(TextId::portSerialNumber)});
}

const TextEntry *textTable(size_t &count) {
  count = kTextCount;
  return kTexts;
}

}  // namespace camera
