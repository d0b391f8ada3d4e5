#include "station/recordjson.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "station/validutf8.h"

namespace station {

using nlohmann::json;

namespace {

bool fitsInt(const json &v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  if (!v.is_number_integer()) return false;
  const auto n = v.get<std::int64_t>();
  return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
}

// Every text as the stores keep it (validUtf8), so the JSON and the
// databases never differ in how a camera's garbled bytes read.
json text(const std::string &value) { return validUtf8(value); }

json optionalNumber(const std::optional<double> &number) {
  return number ? json(*number) : json(nullptr);
}

json versionsToJson(const CameraVersions &v) {
  return json{{"app", text(v.app)}, {"system", text(v.system)}, {"vt", text(v.vt)}};
}

json measurementToJson(const Measurement &m) {
  return json{{"name", text(m.name)},  {"value", text(m.value)},         {"number", optionalNumber(m.number)},
              {"unit", text(m.unit)},  {"low", optionalNumber(m.low)},   {"high", optionalNumber(m.high)},
              {"limit", text(m.limit)}, {"passed", m.passed}};
}

json stepToJson(const StepRecord &s) {
  json measurements = json::array();
  for (const Measurement &m : s.measurements) measurements.push_back(measurementToJson(m));
  return json{{"name", text(s.name)},
              {"kind", text(s.kind)},
              {"status", std::string(stepStatusWord(s.status))},
              {"seconds", s.seconds},
              {"measurements", std::move(measurements)},
              {"detail", text(s.detail)}};
}

// Reads the fields of one JSON object into a struct, keeping the path of the
// object ("steps[2].measurements[0]") for the first fault it meets. After a
// fault every further read does nothing.
class Reader {
 public:
  Reader(const json &object, std::string path, std::string &fault)
      : object_(object), path_(std::move(path)), fault_(fault) {
    if (fault_.empty() && !object_.is_object()) fault_ = where() + "not an object";
  }

  void text(const char *key, std::string &out) {
    if (const json *v = find(key)) {
      if (v->is_string()) out = v->get<std::string>();
      else faultAt(key, "not a text");
    }
  }
  void number(const char *key, double &out) {
    if (const json *v = find(key)) {
      if (v->is_number()) out = v->get<double>();
      else faultAt(key, "not a number");
    }
  }
  void integer(const char *key, int &out) {
    if (const json *v = find(key)) {
      if (fitsInt(*v)) out = v->get<int>();
      else faultAt(key, "not a whole number of int's range");
    }
  }
  void optionalNumber(const char *key, std::optional<double> &out) {
    if (const json *v = find(key)) {
      if (v->is_null()) out.reset();
      else if (v->is_number()) out = v->get<double>();
      else faultAt(key, "neither a number nor null");
    }
  }
  void boolean(const char *key, bool &out) {
    if (const json *v = find(key)) {
      if (v->is_boolean()) out = v->get<bool>();
      else faultAt(key, "not true or false");
    }
  }
  void status(const char *key, StepStatus &out) {
    const json *v = find(key);
    if (!v) return;
    if (!v->is_string()) return faultAt(key, "not a text");
    const auto word = v->get<std::string>();
    if (auto s = stepStatusFromWord(word)) out = *s;
    else faultAt(key, "\"" + word + "\" is no step status");
  }
  // Reads an object held under key with read(Reader &, T &).
  template <typename T, typename Read>
  void object(const char *key, T &out, Read read) {
    if (const json *v = find(key)) {
      Reader inner(*v, path_ + (path_.empty() ? "" : ".") + key, fault_);
      if (fault_.empty()) read(inner, out);
    }
  }
  // Reads an array held under key, each element with read(Reader &, T &).
  template <typename T, typename Read>
  void list(const char *key, std::vector<T> &out, Read read) {
    const json *v = find(key);
    if (!v) return;
    if (!v->is_array()) return faultAt(key, "not a list");
    out.clear();
    for (std::size_t i = 0; i < v->size() && fault_.empty(); ++i) {
      Reader inner((*v)[i], path_ + (path_.empty() ? "" : ".") + key + "[" + std::to_string(i) + "]", fault_);
      T element;
      if (fault_.empty()) read(inner, element);
      out.push_back(std::move(element));
    }
  }

 private:
  const json *find(const char *key) const {
    if (!fault_.empty()) return nullptr;
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }
  std::string where() const { return path_.empty() ? "" : path_ + ": "; }
  void faultAt(const char *key, const std::string &what) {
    fault_ = path_ + (path_.empty() ? "" : ".") + key + ": " + what;
  }

  const json &object_;
  std::string path_;
  std::string &fault_;
};

void readVersions(Reader &r, CameraVersions &v) {
  r.text("app", v.app);
  r.text("system", v.system);
  r.text("vt", v.vt);
}

void readMeasurement(Reader &r, Measurement &m) {
  r.text("name", m.name);
  r.text("value", m.value);
  r.optionalNumber("number", m.number);
  r.text("unit", m.unit);
  r.optionalNumber("low", m.low);
  r.optionalNumber("high", m.high);
  r.text("limit", m.limit);
  r.boolean("passed", m.passed);
}

void readStep(Reader &r, StepRecord &s) {
  r.text("name", s.name);
  r.text("kind", s.kind);
  r.status("status", s.status);
  r.number("seconds", s.seconds);
  r.list("measurements", s.measurements, readMeasurement);
  r.text("detail", s.detail);
}

void readPicture(Reader &r, PictureRecord &p) {
  r.text("step", p.step);
  r.text("file", p.file);
  r.text("md5", p.md5);
}

}  // namespace

json recordToJson(const Record &r) {
  json steps = json::array();
  for (const StepRecord &s : r.steps) steps.push_back(stepToJson(s));
  json pictures = json::array();
  for (const PictureRecord &p : r.pictures)
    pictures.push_back(json{{"step", text(p.step)}, {"file", text(p.file)}, {"md5", text(p.md5)}});
  return json{{"id", text(r.id)},
              {"serialNumber", text(r.serialNumber)},
              {"model", text(r.model)},
              {"address", r.address},
              {"port", text(r.port)},
              {"versionsBefore", versionsToJson(r.versionsBefore)},
              {"versionsAfter", versionsToJson(r.versionsAfter)},
              {"station", text(r.station)},
              {"host", text(r.host)},
              {"operator", text(r.operatorName)},
              {"planName", text(r.planName)},
              {"planSha256", text(r.planSha256)},
              {"startUtc", text(r.startUtc)},
              {"endUtc", text(r.endUtc)},
              {"steps", std::move(steps)},
              {"pictures", std::move(pictures)},
              {"passed", r.passed}};
}

camera::Result<Record> recordFromJson(const json &value) {
  Record r;
  std::string fault;
  Reader reader(value, "", fault);
  reader.text("id", r.id);
  reader.text("serialNumber", r.serialNumber);
  reader.text("model", r.model);
  reader.integer("address", r.address);
  reader.text("port", r.port);
  reader.object("versionsBefore", r.versionsBefore, readVersions);
  reader.object("versionsAfter", r.versionsAfter, readVersions);
  reader.text("station", r.station);
  reader.text("host", r.host);
  reader.text("operator", r.operatorName);
  reader.text("planName", r.planName);
  reader.text("planSha256", r.planSha256);
  reader.text("startUtc", r.startUtc);
  reader.text("endUtc", r.endUtc);
  reader.list("steps", r.steps, readStep);
  reader.list("pictures", r.pictures, readPicture);
  reader.boolean("passed", r.passed);
  if (fault.empty() && r.id.empty()) fault = "id: absent or empty";
  if (!fault.empty()) return camera::fail(camera::ResultKind::fileError, "record JSON: " + fault);
  return r;
}

std::string recordJsonText(const Record &record) {
  return recordToJson(record).dump(-1, ' ', false, json::error_handler_t::replace);
}

camera::Result<Record> recordFromJsonText(std::string_view text) {
  json parsed = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return camera::fail(camera::ResultKind::fileError, "record JSON: does not parse");
  return recordFromJson(parsed);
}

}  // namespace station
