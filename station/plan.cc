#include "station/plan.h"

#include <toml++/toml.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "camera/cameramodel.h"
#include "camera/protocol.h"
#include "station/sha256.h"

namespace station {

const char *const kPlanModelWords[5] = {"pell", "orlo", "dx", "kolva", "dx-dt"};

namespace {

constexpr std::array<std::pair<StepKind, const char *>, 10> kKinds{{
    {StepKind::heartbeat, "heartbeat"},
    {StepKind::versions, "versions"},
    {StepKind::modelInfo, "model-info"},
    {StepKind::serialNumber, "serial-number"},
    {StepKind::property, "property"},
    {StepKind::location, "location"},
    {StepKind::picture, "picture"},
    {StepKind::door, "door"},
    {StepKind::flash, "flash"},
    {StepKind::reset, "reset"},
}};

// The properties a plan may name; any other by its id.
constexpr std::array<std::pair<const char *, uint8_t>, 5> kProperties{{
    {"heater-duty", camera::property::kHeaterDuty},
    {"compression-rate", camera::property::kCompressionRate},
    {"capture-angles", camera::property::kCaptureAngles},
    {"capture-direction", camera::property::kCaptureDirection},
    {"gyroscope", camera::property::kGyroscopeOn},
}};

const char *const kAttitudeKeys[4] = {"pitch", "roll", "yaw", "acceleration"};

// Raised by the checks with the line it concerns; caught once, in parsePlan.
struct Refused {
  int line;
  std::string message;
};

int lineOf(const toml::node &node) { return int(node.source().begin.line); }

std::string joined(const std::set<std::string> &words) {
  std::string text;
  for (const std::string &w : words) text += (text.empty() ? "" : "、") + w;
  return text;
}

// The keys each kind takes besides kind, name and stop-on-fail.
std::set<std::string> keysOf(StepKind kind) {
  switch (kind) {
    case StepKind::heartbeat:
    case StepKind::reset:
      return {};
    case StepKind::versions:
      return {"app", "system", "vt"};
    case StepKind::modelInfo:
      return {"contains"};
    case StepKind::serialNumber:
      return {"pattern", "unique"};
    case StepKind::property:
      return {"property", "id", "set", "value", "range"};
    case StepKind::location:
      return {"pitch", "roll", "yaw", "acceleration"};
    case StepKind::picture:
      return {"width", "height", "brightness", "contrast", "sharpness"};
    case StepKind::door:
      return {"within"};
    case StepKind::flash:
      return {"upload", "file", "name", "version"};
  }
  return {};
}

class StepReader {
 public:
  StepReader(const toml::table &table, int line, const std::filesystem::path &folder)
      : table_(table), line_(line), folder_(folder) {}

  int lineOfKey(const char *key) const {
    const toml::node *node = table_.get(key);
    return node ? lineOf(*node) : line_;
  }
  [[noreturn]] void refuse(const char *key, const std::string &message) const {
    throw Refused{lineOfKey(key), message};
  }

  const toml::node *node(const char *key) const { return table_.get(key); }

  std::optional<std::string> text(const char *key) const {
    const toml::node *n = node(key);
    if (!n) return std::nullopt;
    if (!n->is_string()) refuse(key, std::string("\"") + key + "\" 应为文本");
    return n->value<std::string>();
  }
  std::optional<bool> flag(const char *key) const {
    const toml::node *n = node(key);
    if (!n) return std::nullopt;
    if (!n->is_boolean()) refuse(key, std::string("\"") + key + "\" 应为 true 或 false");
    return n->value<bool>();
  }
  std::optional<double> number(const char *key) const {
    const toml::node *n = node(key);
    if (!n) return std::nullopt;
    if (!n->is_number()) refuse(key, std::string("\"") + key + "\" 应为数字");
    return n->value<double>();
  }
  std::optional<TextRule> rule(const char *key) const {
    const std::optional<std::string> written = text(key);
    if (!written) return std::nullopt;
    std::string error;
    std::optional<TextRule> rule = TextRule::parse(*written, error);
    if (!rule) refuse(key, std::string("\"") + key + "\"：" + error);
    return rule;
  }
  // A number (the value exactly, or at least it when atLeast), or [low, high].
  NumberLimit limit(const char *key, bool atLeast = false) const {
    const toml::node *n = node(key);
    if (!n) return {};
    const std::string what = std::string("\"") + key + "\" ";
    if (n->is_number()) {
      const double v = *n->value<double>();
      return atLeast ? NumberLimit{v, std::nullopt} : NumberLimit{v, v};
    }
    const toml::array *pair = n->as_array();
    if (!pair || pair->size() != 2 || !(*pair)[0].is_number() || !(*pair)[1].is_number())
      refuse(key, what + "应为数字或 [下限, 上限]");
    const double low = *(*pair)[0].value<double>(), high = *(*pair)[1].value<double>();
    if (low > high) refuse(key, what + "的下限大于上限");
    return NumberLimit{low, high};
  }
  uint8_t byte(const toml::node &n, const char *key) const {
    const std::optional<int64_t> v = n.value<int64_t>();
    if (!n.is_integer() || !v || *v < 0 || *v > 255) refuse(key, std::string("\"") + key + "\" 的字节应为 0–255 的整数");
    return uint8_t(*v);
  }
  // A file the plan names, relative to the plan's folder; it must exist and
  // be a regular file now.
  std::string file(const char *key) const {
    const std::optional<std::string> name = text(key);
    if (!name || name->empty()) refuse(key, std::string("缺少 \"") + key + "\"");
    std::filesystem::path path = std::filesystem::u8path(*name);
    if (path.is_relative()) path = folder_ / path;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) refuse(key, "文件不存在：" + path.u8string());
    return path.u8string();
  }

 private:
  const toml::table &table_;
  int line_;
  std::filesystem::path folder_;
};

bool checkedName(const std::string &name) {
  if (name.empty() || name.size() > 40) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

PlanStep readStep(const toml::table &table, int line, const std::filesystem::path &folder, int model) {
  const StepReader r(table, line, folder);
  const std::optional<std::string> kindWord = r.text("kind");
  if (!kindWord) throw Refused{line, "步骤缺少 \"kind\""};
  PlanStep step;
  step.line = line;
  const auto kind = std::find_if(kKinds.begin(), kKinds.end(), [&](const auto &k) { return *kindWord == k.second; });
  if (kind == kKinds.end()) {
    std::set<std::string> words;
    for (const auto &k : kKinds) words.insert(k.second);
    r.refuse("kind", "未知的步骤 \"" + *kindWord + "\"（" + joined(words) + "）");
  }
  step.kind = kind->first;
  std::set<std::string> allowed = keysOf(step.kind);
  for (const auto &[key, node] : table) {
    const std::string k(key.str());
    if (k != "kind" && k != "name" && k != "stop-on-fail" && !allowed.count(k))
      throw Refused{lineOf(node), "步骤 " + *kindWord + " 没有 \"" + k + "\"" +
                                     (allowed.empty() ? "" : "（可用：" + joined(allowed) + "）")};
  }
  step.name = r.text("name").value_or(*kindWord);
  if (!checkedName(step.name)) r.refuse("name", "步骤名 \"" + step.name + "\" 只能含字母、数字、- 和 _（至多 40 个）");
  step.stopOnFail = r.flag("stop-on-fail").value_or(false);

  const camera::CameraModel &row = camera::cameraModelFor(model);
  const bool kolva = !camera::speaksDeviceCommands(row);
  const bool kolvaSpeaks = step.kind == StepKind::heartbeat || step.kind == StepKind::versions ||
                           step.kind == StepKind::picture || step.kind == StepKind::flash;
  if (kolva && !kolvaSpeaks) r.refuse("kind", "Kolva 摄像头不支持步骤 " + *kindWord);

  switch (step.kind) {
    case StepKind::heartbeat:
    case StepKind::reset:
      break;
    case StepKind::versions:
      step.app = r.rule("app");
      step.system = r.rule("system");
      step.vt = r.rule("vt");
      if (!step.app && !step.system && !step.vt) r.refuse("kind", "步骤 versions 至少需要 app、system 或 vt 之一");
      if (kolva && (step.system || step.vt))
        r.refuse(step.system ? "system" : "vt", "Kolva 摄像头只有一个版本：只用 app");
      break;
    case StepKind::modelInfo:
      step.contains = r.text("contains");
      break;
    case StepKind::serialNumber:
      step.pattern = r.rule("pattern");
      step.unique = r.flag("unique").value_or(false);
      break;
    case StepKind::property: {
      if (const auto name = r.text("property")) {
        const auto known = std::find_if(kProperties.begin(), kProperties.end(),
                                        [&](const auto &p) { return *name == p.first; });
        if (known == kProperties.end()) {
          std::set<std::string> names;
          for (const auto &p : kProperties) names.insert(p.first);
          r.refuse("property", "未知的属性 \"" + *name + "\"（" + joined(names) + "，或用 id）");
        }
        step.propertyName = *name;
        step.propertyId = known->second;
        if (r.node("id")) r.refuse("id", "\"property\" 与 \"id\" 只用其一");
      } else if (const toml::node *id = r.node("id")) {
        step.propertyId = r.byte(*id, "id");
        step.propertyName = "property-" + std::to_string(step.propertyId);
      } else {
        r.refuse("kind", "步骤 property 需要 \"property\" 或 \"id\"");
      }
      if (const toml::node *set = r.node("set")) {
        const toml::array *bytes = set->as_array();
        if (!bytes || bytes->empty()) r.refuse("set", "\"set\" 应为字节列表，如 [40]");
        for (const toml::node &b : *bytes) step.set.push_back(r.byte(b, "set"));
      }
      if (r.node("value") && r.node("range")) r.refuse("range", "\"value\" 与 \"range\" 只用其一");
      step.range = r.node("value") ? r.limit("value") : r.limit("range");
      if (step.set.empty() && !step.range.low && !step.range.high)
        r.refuse("kind", "步骤 property 需要 \"value\"、\"range\" 或 \"set\"");
      break;
    }
    case StepKind::location:
      for (int i = 0; i < 4; ++i) step.attitude[i] = r.limit(kAttitudeKeys[i]);
      break;
    case StepKind::picture: {
      for (const char *key : {"width", "height"}) {
        const std::optional<double> v = r.number(key);
        if (v && (*v < 1 || *v > 65535 || *v != double(int(*v)))) r.refuse(key, std::string("\"") + key + "\" 应为 1–65535 的整数");
        (std::string(key) == "width" ? step.width : step.height) = v ? std::optional<int>(int(*v)) : std::nullopt;
      }
      step.brightness = r.limit("brightness");
      if ((step.brightness.low && *step.brightness.low < 0) || (step.brightness.high && *step.brightness.high > 255))
        r.refuse("brightness", "\"brightness\" 的范围是 0–255");
      step.contrast = r.limit("contrast", true);
      step.sharpness = r.limit("sharpness", true);
      break;
    }
    case StepKind::door: {
      step.withinSeconds = r.number("within").value_or(step.withinSeconds);
      if (step.withinSeconds <= 0 || step.withinSeconds > 600) r.refuse("within", "\"within\" 应为 0–600 秒");
      break;
    }
    case StepKind::flash: {
      const std::string upload = r.text("upload").value_or("");
      if (upload == "firmware")
        step.flashKind = FlashKind::firmware;
      else if (upload == "app")
        step.flashKind = FlashKind::app;
      else if (upload == "model")
        step.flashKind = FlashKind::model;
      else
        r.refuse("upload", "\"upload\" 应为 firmware、app 或 model");
      step.file = r.file("file");
      step.version = r.text("version").value_or("");
      if (step.version.empty()) r.refuse("version", "步骤 flash 需要 \"version\"：升级后摄像头应报告的版本");
      step.modelName = r.text("name").value_or("");
      if (step.flashKind == FlashKind::model && step.modelName.empty())
        r.refuse("name", "上传模型需要 \"name\"");
      break;
    }
  }
  return step;
}

}  // namespace

const char *stepKindWord(StepKind kind) {
  for (const auto &[k, word] : kKinds)
    if (k == kind) return word;
  return "";
}

PlanRead parsePlan(const std::string &text, const std::string &path) {
  const std::filesystem::path folder = std::filesystem::u8path(path).parent_path();
  PlanRead read;
  try {
    const toml::table doc = toml::parse(text, path);
    Plan plan;
    plan.path = path;
    plan.sha256 = sha256Hex(text);
    for (const auto &[key, node] : doc) {
      const std::string k(key.str());
      if (k != "name" && k != "model" && k != "step")
        throw Refused{lineOf(node), "未知的键 \"" + k + "\"（计划有 name、model 和 [[step]]）"};
    }
    const toml::node *name = doc.get("name");
    if (!name || !name->is_string() || name->value<std::string>()->empty())
      throw Refused{name ? lineOf(*name) : 1, "计划需要 name（文本）"};
    plan.name = *name->value<std::string>();
    if (const toml::node *model = doc.get("model")) {
      const std::optional<std::string> word = model->value<std::string>();
      const auto known = word ? std::find(std::begin(kPlanModelWords), std::end(kPlanModelWords), *word)
                              : std::end(kPlanModelWords);
      if (!model->is_string() || known == std::end(kPlanModelWords))
        throw Refused{lineOf(*model), "未知的摄像头型号（pell、orlo、dx、kolva 或 dx-dt）"};
      plan.model = int(known - std::begin(kPlanModelWords));
    }
    const toml::node *steps = doc.get("step");
    const toml::array *list = steps ? steps->as_array() : nullptr;
    if (!list || list->empty()) throw Refused{steps ? lineOf(*steps) : 1, "计划没有步骤（[[step]]）"};
    std::set<std::string> names;
    for (const toml::node &node : *list) {
      const toml::table *table = node.as_table();
      if (!table) throw Refused{lineOf(node), "步骤应为表（[[step]]）"};
      PlanStep step = readStep(*table, lineOf(node), folder, plan.model);
      if (!names.insert(step.name).second)
        throw Refused{step.line, "步骤名 \"" + step.name + "\" 重复：同类步骤请用 name 区分"};
      plan.steps.push_back(std::move(step));
    }
    read.plan = std::move(plan);
  } catch (const toml::parse_error &e) {
    read.error = path + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description());
  } catch (const Refused &r) {
    read.error = path + ":" + std::to_string(r.line) + ": " + r.message;
  }
  return read;
}

PlanRead readPlanFile(const std::string &path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in) return PlanRead{std::nullopt, "无法读取计划文件 " + path};
  std::ostringstream text;
  text << in.rdbuf();
  if (!in.good() && !in.eof()) return PlanRead{std::nullopt, "无法读取计划文件 " + path};
  return parsePlan(text.str(), path);
}

}  // namespace station
