/*
 * Turns the text of a test plan into a Plan, or into one message that gives the path and line of
 * the first fault found. readPlanFile loads the bytes and hands them to parsePlan, which checks
 * the top-level keys, settles the camera model and then calls readStep for each step, since what a
 * step may be depends on the model. readStep reads its table through a StepReader, whose getters
 * check types as they read. A failed check throws Refused from whatever depth it is at, and
 * parsePlan turns that into the error text, so no half-read plan gets out.
 */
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
#include "camera/operatortext.h"

namespace station {

// The position is the camera-model code: parsePlan stores the index of the word it finds, so "dx"
// gives 2. Reordering the words would make existing plans run as another model.
const char *const kPlanModelWords[camera::kCameraModelCount] = {"pell", "orlo", "dx", "kolva", "dx-dt"};

const char *planModelWord(int model) { return model >= 0 && model < camera::kCameraModelCount ? kPlanModelWords[model] : "?"; }

namespace {

// Searched both ways: readStep goes from the plan's word to the kind, stepKindWord from the kind
// to the word that runPlan puts in the record. The size is written out, so a new kind needs it
// raised as well as a row here and a case in keysOf and readStep.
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

// In the order of PlanStep::attitude: readStep stores the limit of key i in attitude[i]. The same
// words stand in keysOf, which must allow them first.
const char *const kAttitudeKeys[4] = {"pitch", "roll", "yaw", "acceleration"};

// Raised by the checks with the line it concerns; caught once, in parsePlan.
struct Refused {
  int line;
  std::string message;
};

int lineOf(const toml::node &node) { return int(node.source().begin.line); }

// A std::set iterates in sorted order, so the words come out alphabetically, not in the order of
// the tables above.
std::string joined(const std::set<std::string> &words) {
  std::string text;
  for (const std::string &w : words) text += (text.empty() ? "" : camera::bilingual("、", ", ")) + w;
  return text;
}

// The keys each kind takes besides kind, name and stop-on-fail.
std::set<std::string> keysOf(StepKind kind) {
  // readStep refuses a key that is not listed here before it reads any value, so a key newly read
  // there must be added here too. The list is also what the refusal offers the operator as the
  // keys the step takes.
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
  // Reached only by a value that is none of the enumerators; the switch has no default, which lets
  // a compiler warn about a kind left out.
  return {};
}

// Typed access to one step's table. An absent key comes back as an empty optional or a default
// limit, and the caller decides whether it was required; a key of the wrong type is refused on the
// spot. The reader keeps a reference to the table, so the parsed document must outlive it.
class StepReader {
 public:
  StepReader(const toml::table &table, int line, const std::filesystem::path &folder)
      : table_(table), line_(line), folder_(folder) {}

  // A key that is absent has no line of its own, so a complaint about a missing key points at the
  // start of the step.
  int lineOfKey(const char *key) const {
    const toml::node *node = table_.get(key);
    return node ? lineOf(*node) : line_;
  }
  // Being noreturn, it lets callers use the checked value straight after the call, as byte() does
  // with *v, without an else branch.
  [[noreturn]] void refuse(const char *key, const std::string &message) const {
    throw Refused{lineOfKey(key), message};
  }

  const toml::node *node(const char *key) const { return table_.get(key); }

  // A key written as "" counts as present here; callers that need some content test for empty
  // themselves.
  std::optional<std::string> text(const char *key) const {
    const toml::node *n = node(key);
    if (!n) return std::nullopt;
    if (!n->is_string()) refuse(key, std::string("\"") + key + camera::bilingual("\" 应为文本", "\" should be a text"));
    return n->value<std::string>();
  }
  std::optional<bool> flag(const char *key) const {
    const toml::node *n = node(key);
    if (!n) return std::nullopt;
    if (!n->is_boolean()) refuse(key, std::string("\"") + key + camera::bilingual("\" 应为 true 或 false", "\" should be true or false"));
    return n->value<bool>();
  }
  // Takes whole numbers and fractions alike, so within = 5 and within = 5.5 both read as a double.
  std::optional<double> number(const char *key) const {
    const toml::node *n = node(key);
    if (!n) return std::nullopt;
    if (!n->is_number()) refuse(key, std::string("\"") + key + camera::bilingual("\" 应为数字", "\" should be a number"));
    return n->value<double>();
  }
  std::optional<TextRule> rule(const char *key) const {
    const std::optional<std::string> written = text(key);
    if (!written) return std::nullopt;
    std::string error;
    std::optional<TextRule> rule = TextRule::parse(*written, error);
    // The rule's own parse error is passed on behind the key's name, so the operator sees what is
    // wrong inside the text.
    if (!rule) refuse(key, std::string("\"") + key + camera::bilingual("\"：", "\": ") + error);
    return rule;
  }
  // A number (the value exactly, or at least it when atLeast), or [low, high].
  NumberLimit limit(const char *key, bool atLeast = false) const {
    const toml::node *n = node(key);
    // No key means no limit: both ends stay empty, which is what the property step tests for
    // further down.
    if (!n) return {};
    const std::string what = std::string("\"") + key + "\" ";
    if (n->is_number()) {
      const double v = *n->value<double>();
      // With atLeast, contrast = 10 becomes 10 and up with no high end; without it, brightness =
      // 120 becomes 120 to 120, an exact match. A written pair is taken as it is, whatever atLeast
      // says.
      return atLeast ? NumberLimit{v, std::nullopt} : NumberLimit{v, v};
    }
    const toml::array *pair = n->as_array();
    // The order of the tests matters: the pointer is null when the node is no array, and the size
    // must be known to be 2 before the elements are looked at.
    if (!pair || pair->size() != 2 || !(*pair)[0].is_number() || !(*pair)[1].is_number())
      refuse(key, what + camera::bilingual("应为数字或 [下限, 上限]", "should be a number or [low, high]"));
    const double low = *(*pair)[0].value<double>(), high = *(*pair)[1].value<double>();
    // Equal ends pass, so [5, 5] means the same as a plain 5.
    if (low > high) refuse(key, what + camera::bilingual("的下限大于上限", " has its low end above its high end"));
    return NumberLimit{low, high};
  }
  uint8_t byte(const toml::node &n, const char *key) const {
    const std::optional<int64_t> v = n.value<int64_t>();
    // is_integer is needed beside the conversion, because toml++ also converts a float that loses
    // nothing: 40.0 would otherwise pass as 40. 255 is taken, 256 and -1 are refused.
    if (!n.is_integer() || !v || *v < 0 || *v > 255) refuse(key, std::string("\"") + key + camera::bilingual("\" 的字节应为 0–255 的整数", "\": its bytes should be whole numbers from 0 to 255"));
    return uint8_t(*v);
  }
  // A file the plan names, relative to the plan's folder; it must exist and
  // be a regular file now.
  std::string file(const char *key) const {
    const std::optional<std::string> name = text(key);
    // An absent key and an empty text are refused alike; an empty name would otherwise resolve to
    // the plan's folder itself.
    if (!name || name->empty()) refuse(key, std::string(camera::bilingual("缺少 \"", "missing \"")) + key + "\"");
    std::filesystem::path path = std::filesystem::u8path(*name);
    // For a plan at /plans/a.toml, "fw.bin" becomes /plans/fw.bin, whatever the working directory
    // is. An absolute path is left alone.
    if (path.is_relative()) path = folder_ / path;
    std::error_code error;
    // The error_code overload does not throw on a path that cannot be examined; it returns false,
    // so such a path is refused with a line number like a missing one.
    if (!std::filesystem::is_regular_file(path, error)) refuse(key, camera::bilingual("文件不存在：", "no such file: ") + path.u8string());
    return path.u8string();
  }

 private:
  const toml::table &table_;
  int line_;
  std::filesystem::path folder_;
};

bool checkedName(const std::string &name) {
  // The length is counted in bytes: 40 pass, 41 do not.
  if (name.empty() || name.size() > 40) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  // The cast in the loop is needed because std::isalnum is undefined for negative values, which
  // the bytes of UTF-8 text are where char is signed.
  return true;
}

// The order is deliberate: the kind decides which keys are allowed, unknown keys are refused
// before any is used, then come the settings shared by all kinds, the check against the model, and
// last the kind's own keys. Each refusal throws, so a step that is returned has passed them all.
PlanStep readStep(const toml::table &table, int line, const std::filesystem::path &folder, int model) {
  const StepReader r(table, line, folder);
  const std::optional<std::string> kindWord = r.text("kind");
  if (!kindWord) throw Refused{line, camera::bilingual("步骤缺少 \"kind\"", "a step without \"kind\"")};
  PlanStep step;
  step.line = line;
  const auto kind = std::find_if(kKinds.begin(), kKinds.end(), [&](const auto &k) { return *kindWord == k.second; });
  if (kind == kKinds.end()) {
    std::set<std::string> words;
    for (const auto &k : kKinds) words.insert(k.second);
    r.refuse("kind", camera::bilingual("未知的步骤 \"", "unknown step \"") + *kindWord + camera::bilingual("\"（", "\" (") + joined(words) + camera::bilingual("）", ")"));
  }
  step.kind = kind->first;
  std::set<std::string> allowed = keysOf(step.kind);
  // Without this check a misspelt key would simply be ignored: "brightnes" would leave the picture
  // step without its brightness limit, and the test would pass more than the plan intended.
  for (const auto &[key, node] : table) {
    const std::string k(key.str());
    if (k != "kind" && k != "name" && k != "stop-on-fail" && !allowed.count(k))
      throw Refused{lineOf(node), camera::bilingual("步骤 ", "the step ") + *kindWord + camera::bilingual(" 没有 \"", " has no \"") + k + "\"" +
                                     (allowed.empty() ? "" : camera::bilingual("（可用：", " (it takes: ") + joined(allowed) + camera::bilingual("）", ")"))};
  }
  // The kind's word is the default, so two unnamed picture steps would both be called "picture"
  // and parsePlan refuses the second.
  step.name = r.text("name").value_or(*kindWord);
  if (!checkedName(step.name)) r.refuse("name", camera::bilingual("步骤名 \"", "the step name \"") + step.name + camera::bilingual("\" 只能含字母、数字、- 和 _（至多 40 个）", "\" takes only letters, digits, - and _ (40 at most)"));
  step.stopOnFail = r.flag("stop-on-fail").value_or(false);

  const camera::CameraModel &row = camera::cameraModelFor(model);
  // Decided by the protocol trait in the model table rather than by comparing model codes, so
  // another model without device commands would get the same restrictions.
  const bool kolva = !camera::speaksDeviceCommands(row);
  const bool kolvaSpeaks = step.kind == StepKind::heartbeat || step.kind == StepKind::versions ||
                           step.kind == StepKind::picture || step.kind == StepKind::flash;
  // Refused while reading, so an operator learns of it before the run and not at that step.
  if (kolva && !kolvaSpeaks) r.refuse("kind", camera::bilingual("Kolva 摄像头不支持步骤 ", "the Kolva camera does not support the step ") + *kindWord);

  switch (step.kind) {
    case StepKind::heartbeat:
    case StepKind::reset:
      break;
    case StepKind::versions:
      step.app = r.rule("app");
      step.system = r.rule("system");
      step.vt = r.rule("vt");
      // With no rule at all the step would have nothing to hold the versions to.
      if (!step.app && !step.system && !step.vt) r.refuse("kind", camera::bilingual("步骤 versions 至少需要 app、system 或 vt 之一", "the step versions needs at least one of app, system or vt"));
      if (kolva && (step.system || step.vt))
        r.refuse(step.system ? "system" : "vt", camera::bilingual("Kolva 摄像头只有一个版本：只用 app", "the Kolva camera has one version: use app only"));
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
          r.refuse("property", camera::bilingual("未知的属性 \"", "unknown property \"") + *name + camera::bilingual("\"（", "\" (") + joined(names) + camera::bilingual("，或用 id）", ", or use id)"));
        }
        step.propertyName = *name;
        step.propertyId = known->second;
        // Refused rather than letting one win, since the two could name different properties.
        if (r.node("id")) r.refuse("id", camera::bilingual("\"property\" 与 \"id\" 只用其一", "\"property\" or \"id\", not both"));
      } else if (const toml::node *id = r.node("id")) {
        step.propertyId = r.byte(*id, "id");
        // An id has no word of its own, so id = 7 is shown as "property-7".
        step.propertyName = "property-" + std::to_string(step.propertyId);
      } else {
        r.refuse("kind", camera::bilingual("步骤 property 需要 \"property\" 或 \"id\"", "the step property needs \"property\" or \"id\""));
      }
      if (const toml::node *set = r.node("set")) {
        const toml::array *bytes = set->as_array();
        // An empty list is refused because an empty step.set already stands for "nothing to
        // write".
        if (!bytes || bytes->empty()) r.refuse("set", camera::bilingual("\"set\" 应为字节列表，如 [40]", "\"set\" should be a list of bytes, such as [40]"));
        for (const toml::node &b : *bytes) step.set.push_back(r.byte(b, "set"));
      }
      if (r.node("value") && r.node("range")) r.refuse("range", camera::bilingual("\"value\" 与 \"range\" 只用其一", "\"value\" or \"range\", not both"));
      // If neither key is there, limit("range") gives a limit with both ends empty, which the next
      // check relies on.
      step.range = r.node("value") ? r.limit("value") : r.limit("range");
      // A step with "set" alone is accepted, since reading the written bytes back is a check in
      // itself.
      if (step.set.empty() && !step.range.low && !step.range.high)
        r.refuse("kind", camera::bilingual("步骤 property 需要 \"value\"、\"range\" 或 \"set\"", "the step property needs \"value\", \"range\" or \"set\""));
      break;
    }
    case StepKind::location:
      // Each of the four is optional; a key left out leaves that figure without a limit.
      for (int i = 0; i < 4; ++i) step.attitude[i] = r.limit(kAttitudeKeys[i]);
      break;
    case StepKind::picture: {
      for (const char *key : {"width", "height"}) {
        const std::optional<double> v = r.number(key);
        // The last comparison catches fractions: 640.5 is cut to 640, and 640.0 differs from
        // 640.5, so it is refused.
        if (v && (*v < 1 || *v > 65535 || *v != double(int(*v)))) r.refuse(key, std::string("\"") + key + camera::bilingual("\" 应为 1–65535 的整数", "\" should be a whole number from 1 to 65535"));
        (std::string(key) == "width" ? step.width : step.height) = v ? std::optional<int>(int(*v)) : std::nullopt;
      }
      step.brightness = r.limit("brightness");
      // A single number fills both ends, so brightness = 300 is caught here by its high end.
      if ((step.brightness.low && *step.brightness.low < 0) || (step.brightness.high && *step.brightness.high > 255))
        r.refuse("brightness", camera::bilingual("\"brightness\" 的范围是 0–255", "\"brightness\" ranges over 0–255"));
      // For contrast and sharpness a single number is a floor, not an exact value: more of either
      // is no fault.
      step.contrast = r.limit("contrast", true);
      step.sharpness = r.limit("sharpness", true);
      break;
    }
    case StepKind::door: {
      // Without the key the default in PlanStep stays, 5 seconds. Fractions are allowed, 0 is
      // refused and 600 is the longest wait taken.
      step.withinSeconds = r.number("within").value_or(step.withinSeconds);
      if (step.withinSeconds <= 0 || step.withinSeconds > 600) r.refuse("within", camera::bilingual("\"within\" 应为 0–600 秒", "\"within\" should be 0–600 seconds"));
      break;
    }
    case StepKind::flash: {
      // An absent "upload" becomes an empty text, matches none of the words and ends in the same
      // refusal as a wrong one.
      const std::string upload = r.text("upload").value_or("");
      if (upload == "firmware")
        step.flashKind = FlashKind::firmware;
      else if (upload == "app")
        step.flashKind = FlashKind::app;
      else if (upload == "model")
        step.flashKind = FlashKind::model;
      else
        r.refuse("upload", camera::bilingual("\"upload\" 应为 firmware、app 或 model", "\"upload\" should be firmware, app or model"));
      step.file = r.file("file");
      step.version = r.text("version").value_or("");
      // An empty version is treated as missing, because the step needs something to compare the
      // camera's report with after the upload.
      if (step.version.empty()) r.refuse("version", camera::bilingual("步骤 flash 需要 \"version\"：升级后摄像头应报告的版本", "the step flash needs \"version\": the version the camera should report after the upload"));
      step.modelName = r.text("name").value_or("");
      if (step.flashKind == FlashKind::model && step.modelName.empty())
        r.refuse("name", camera::bilingual("上传模型需要 \"name\"", "a model upload needs \"name\""));
      break;
    }
  }
  return step;
}

}  // namespace

const char *stepKindWord(StepKind kind) {
  // The words are string literals, so the returned pointer stays valid for the whole program.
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
    // Hashed from the text as given, before parsing, so even a changed comment or line end gives
    // another hash in the record.
    plan.sha256 = sha256Hex(text);
    for (const auto &[key, node] : doc) {
      const std::string k(key.str());
      if (k != "name" && k != "model" && k != "step")
        throw Refused{lineOf(node), camera::bilingual("未知的键 \"", "unknown key \"") + k + camera::bilingual("\"（计划有 name、model 和 [[step]]）", "\" (a plan has name, model and [[step]])")};
    }
    const toml::node *name = doc.get("name");
    if (!name || !name->is_string() || name->value<std::string>()->empty())
      throw Refused{name ? lineOf(*name) : 1, camera::bilingual("计划需要 name（文本）", "a plan needs name (a text)")};
    plan.name = *name->value<std::string>();
    // The model is looked up by key, so it may be written before or after the steps. Left out, it
    // stays 0, the first word of the table, "pell".
    if (const toml::node *model = doc.get("model")) {
      const std::optional<std::string> word = model->value<std::string>();
      // A model that is not a text gives no word; going straight to the end of the table sends it
      // to the same refusal as an unknown word.
      const auto known = word ? std::find(std::begin(kPlanModelWords), std::end(kPlanModelWords), *word)
                              : std::end(kPlanModelWords);
      if (!model->is_string() || known == std::end(kPlanModelWords))
        throw Refused{lineOf(*model), camera::bilingual("未知的摄像头型号（pell、orlo、dx、kolva 或 dx-dt）", "unknown camera model (pell, orlo, dx, kolva or dx-dt)")};
      plan.model = int(known - std::begin(kPlanModelWords));
    }
    const toml::node *steps = doc.get("step");
    const toml::array *list = steps ? steps->as_array() : nullptr;
    // A plan that writes [step] instead of [[step]] has a table here, not an array, and is refused
    // at that line.
    if (!list || list->empty()) throw Refused{steps ? lineOf(*steps) : 1, camera::bilingual("计划没有步骤（[[step]]）", "the plan has no steps ([[step]])")};
    std::set<std::string> names;
    for (const toml::node &node : *list) {
      const toml::table *table = node.as_table();
      if (!table) throw Refused{lineOf(node), camera::bilingual("步骤应为表（[[step]]）", "a step should be a table ([[step]])")};
      PlanStep step = readStep(*table, lineOf(node), folder, plan.model);
      // The insertion is the duplicate test: it reports false when the name is already in the set.
      // It must come before the move below, which empties step.name.
      if (!names.insert(step.name).second)
        throw Refused{step.line, camera::bilingual("步骤名 \"", "the step name \"") + step.name + camera::bilingual("\" 重复：同类步骤请用 name 区分", "\" is used twice: tell steps of one kind apart with name")};
      plan.steps.push_back(std::move(step));
    }
    // The one place the plan is handed over, after all the checks; on any refusal read.plan stays
    // empty and error holds the message.
    read.plan = std::move(plan);
  } catch (const toml::parse_error &e) {
    read.error = path + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description());
  } catch (const Refused &r) {
    read.error = path + ":" + std::to_string(r.line) + ": " + r.message;
  }
  return read;
}

PlanRead readPlanFile(const std::string &path) {
  // Binary mode keeps Windows from translating line ends, so the hash parsePlan takes is that of
  // the file's bytes.
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in) return PlanRead{std::nullopt, camera::bilingual("无法读取计划文件 ", "cannot read the plan file ") + path};
  std::ostringstream text;
  text << in.rdbuf();
  if (!in.good() && !in.eof()) return PlanRead{std::nullopt, camera::bilingual("无法读取计划文件 ", "cannot read the plan file ") + path};
  // An empty file arrives as an empty text, which is valid TOML, and is refused for its missing
  // name.
  return parsePlan(text.str(), path);
}

}  // namespace station
