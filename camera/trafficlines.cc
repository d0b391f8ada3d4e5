/*
 * Runs sent and received bytes through a decoder for each direction, sorts the decoded items into
 * single lines and bulk runs, and renders lines as plain text or CSV. add() ends the opposite
 * stream first, then passes new items through decoded() to place(), which extends, closes or opens
 * the one bulk run. Finished lines come back in the vector each call returns, while a growing run
 * stays in the builder until an item that does not fit, a note, quiet() or finish() closes it.
 * Both streams share that run, so they must end before it is closed.
 */
#include "camera/trafficlines.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "camera/bytes.h"
#include "camera/controlescape.h"
#include "camera/operatortext.h"
#include "camera/protocol.h"

namespace camera {

namespace {

// Where a reply's status byte lies, by command; a status other than
// kStatusOk is a refusal. Replies of other commands carry no status.
struct StatusAt {
  const char *command;
  size_t index;
};
// The index counts within the reply's data: with index 1, data 02 05 has status 05.
const StatusAt kStatusAt[] = {
    {"readItem", 1},      {"writeItem", 1},    {"deviceInfo", 1},  {"resetToFactory", 0}, {"reboot", 0},
    {"originCapture", 0}, {"originDelete", 0}, {"v1Capture", 0},   {"v1Delete", 0},       {"firmwareQuery", 0},
    {"appQuery", 0},      {"modelQuery", 1},   {"v1AppQuery", 1},  {"v1AppData", 0},
};

// A reply too short to hold its status byte gives nullopt, just as an accepted one does, so
// place() does not count it as refused.
std::optional<uint8_t> refusedStatus(const TrafficItem &item) {
  for (const StatusAt &s : kStatusAt) {
    if (item.commandName != s.command) continue;
    if (s.index < item.data.size() && item.data[s.index] != kStatusOk) return item.data[s.index];
    return std::nullopt;
  }
  return std::nullopt;
}

// Where the reply to an upload's query names the offset the camera already
// holds (little-endian, 32 bits); the raw data that follows begins there.
struct OffsetAt {
  const char *command;
  size_t index;
};
const OffsetAt kResumeOffsetAt[] = {{"firmwareQuery", 1}, {"appQuery", 1}, {"modelQuery", 2}};

// All four bytes must be present. For firmwareQuery, data 00 00 10 00 00 holds the offset in bytes
// 1 to 4, which gives 0x1000, or 4096; place() starts the next sent run there.
std::optional<uint64_t> resumeOffset(const TrafficItem &item) {
  for (const OffsetAt &o : kResumeOffsetAt)
    if (item.commandName == o.command && o.index + 4 <= item.data.size()) return readLe32(item.data, o.index);
  return std::nullopt;
}

std::string hexByte(uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", b);
  return text;
}

// Valid UTF-8: shown as text, its control characters escaped.
bool utf8Text(const Bytes &bytes, size_t &end) {
  size_t i = 0;
  end = 0;
  while (i < bytes.size()) {
    const uint8_t b = bytes[i];
    // The lead byte's high bits give the character's length: E2 is 1110 0010, so three bytes. A
    // stray continuation byte, or F8 and above, gives 0 and makes the whole body binary.
    size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0) return false;
    // Must precede the loop below, which would otherwise read past the end when the body stops
    // inside a character.
    if (i + n > bytes.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    // end moves only over whole characters, so the cut never splits one: after 95 ASCII bytes a
    // three-byte character would reach 98, past kTextShown, and end stays at 95. The scan goes on,
    // since a bad byte after the cut still makes the body binary.
    if (i + n <= kTextShown) end = i + n;
    i += n;
  }
  return true;
}

std::string bodyText(const Bytes &body) {
  size_t end = 0;
  if (!utf8Text(body, end)) return text(TextId::trafficBinary, {std::to_string(body.size())});
  // Cut first, then escaped, so the limit applies to body bytes and not to the escaped text. From
  // here the local variable hides the function text().
  std::string text = escapeControls(std::string(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(end)));
  if (end < body.size()) text += "…";
  return text;
}

const char *checksumText(bool ok) { return text(ok ? TextId::checksumGood : TextId::checksumBad); }

// Bytes per second from microsecond times: 65,536 bytes in 2,000,000 us give 32768. A run whose
// bytes all moved at one moment has no rate, which also avoids dividing by zero.
std::string rateText(uint64_t bytes, int64_t fromUs, int64_t toUs) {
  if (toUs <= fromUs) return text(TextId::trafficRateNone);
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.0f", double(bytes) * 1e6 / double(toUs - fromUs));
  return text(TextId::trafficRate, {rate});
}

// Quoting every field keeps commas and line breaks inside it; a quote is doubled, so a"b becomes
// "a""b".
std::string csvField(const std::string &field) {
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string msText(int64_t us) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", double(us) / 1000.0);
  return text;
}


}  // namespace

std::string wallClockText(int64_t wallUs) {
  const std::time_t seconds = static_cast<std::time_t>(wallUs / 1'000'000);
  std::tm local{};
#ifdef _WIN32
  // The two functions take their arguments in opposite order; both fill the caller's tm, not a
  // shared static one as std::localtime does.
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>((wallUs / 1000) % 1000));
  return text;
}

// The order must stay that of titlesIn(), since CSV header and records match only by position. A
// note's empty length becomes a dash in lineText() and an empty quoted field in lineCsv().
std::vector<std::string> lineColumns(const TrafficLine &line) {
  return {msText(line.sinceOpenUs),
          wallClockText(line.wallUs),
          directionText(line.direction),
          line.operation.empty() ? "-" : line.operation,
          line.direction == LineDirection::note ? "" : std::to_string(line.length),
          line.hex,
          line.reading};
}

namespace {

std::vector<std::string> titlesIn(Language language) {
  std::vector<std::string> titles;
  for (TextId id : {TextId::columnTime, TextId::columnClock, TextId::columnDirection, TextId::columnOperation,
                    TextId::columnLength, TextId::columnBytes, TextId::columnReading})
    titles.emplace_back(text(id, language));
  return titles;
}

}  // namespace

const std::vector<std::string> &columnTitles() {
  // One list per language, made on first use.
  static const std::vector<std::string> titles[2] = {titlesIn(Language::zh), titlesIn(Language::en)};
  // The language is asked for on each call, so a switch shows at the next one; references handed
  // out earlier stay valid because both lists are static.
  return titles[textLanguage() == Language::zh ? 0 : 1];
}

namespace {

LineDirection directionOf(serial::TrafficDirection d) {
  switch (d) {
    case serial::TrafficDirection::written: return LineDirection::sent;
    case serial::TrafficDirection::read: return LineDirection::received;
    case serial::TrafficDirection::discarded: return LineDirection::discarded;
  }
  return LineDirection::note;
}

// The constructor takes this offset once, so a later change of the system clock does not shift the
// lines' wall times.
int64_t wallMinusSteadyNow() {
  const int64_t wall =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  return wall - serial::trafficClockUs();
}

}  // namespace

const char *directionText(LineDirection direction) {
  switch (direction) {
    case LineDirection::sent: return text(TextId::directionSent);
    case LineDirection::received: return text(TextId::directionReceived);
    case LineDirection::discarded: return text(TextId::directionDiscarded);
    case LineDirection::note: return text(TextId::directionNote);
  }
  return "";
}

std::string hexText(const uint8_t *data, size_t size, size_t atMost) {
  std::string text;
  const size_t shown = size < atMost ? size : atMost;
  for (size_t i = 0; i < shown; ++i) {
    if (i) text += ' ';
    text += hexByte(data[i]);
  }
  if (shown < size) text += " …";
  return text;
}

std::string lineText(const TrafficLine &line) {
  std::string text;
  for (const std::string &column : lineColumns(line)) {
    // An empty text marks the first column, which works because the time column is never empty.
    if (!text.empty()) text += "  ";
    text += column.empty() ? "-" : column;
  }
  return text;
}

std::string csvHeader() {
  std::string text;
  for (const std::string &title : columnTitles()) text += (text.empty() ? "" : ",") + csvField(title);
  return text;
}

std::string lineCsv(const TrafficLine &line) {
  std::string text;
  for (const std::string &column : lineColumns(line)) {
    if (!text.empty()) text += ',';
    text += csvField(column);
  }
  return text;
}

// A decoded item with where it stands on the line.
struct TrafficLineBuilder::Placed {
  const TrafficItem &item;
  LineDirection direction;
  int64_t firstUs;  // when its first byte moved
  int64_t lastUs;   // when its last byte moved
  const std::string &operation;
};

TrafficLineBuilder::TrafficLineBuilder(uint8_t originExtraAdd, std::optional<int64_t> wallMinusSteadyUs)
    : extraAdd_(originExtraAdd),
      wallMinusSteadyUs_(wallMinusSteadyUs ? *wallMinusSteadyUs : wallMinusSteadyNow()),
      sent_(originExtraAdd),
      received_(originExtraAdd) {}

// Reaches a stream only when add() next finds it with nothing pending, so a half-received frame is
// still decoded with the old value.
void TrafficLineBuilder::setOriginExtraAdd(uint8_t add) { extraAdd_ = add; }

TrafficLine TrafficLineBuilder::lineAt(LineDirection direction, int64_t atUs, const std::string &operation) const {
  TrafficLine line;
  line.direction = direction;
  line.sinceOpenUs = atUs - openedUs_;
  line.wallUs = atUs + wallMinusSteadyUs_;
  line.operation = operation;
  return line;
}

std::vector<TrafficLine> TrafficLineBuilder::portOpened(int64_t atUs, const std::string &text) {
  // Ends the old traffic before openedUs_ changes, so its lines still count from the previous
  // opening.
  std::vector<TrafficLine> out = finish();
  openedUs_ = atUs;
  std::vector<TrafficLine> opened = note(atUs, text);
  out.insert(out.end(), opened.begin(), opened.end());
  return out;
}

std::vector<TrafficLine> TrafficLineBuilder::note(int64_t atUs, const std::string &text) {
  std::vector<TrafficLine> out = finish();
  TrafficLine line = lineAt(LineDirection::note, atUs, "");
  line.reading = text;
  out.push_back(std::move(line));
  return out;
}

std::vector<TrafficLine> TrafficLineBuilder::add(const serial::TrafficRun &run) {
  std::vector<TrafficLine> out;
  const LineDirection direction = directionOf(run.direction);
  const std::string operation = run.operation ? run.operation : "";
  // Set for discarded bytes too; quiet() measures from here.
  lastUs_ = run.timestampUs;
  if (direction == LineDirection::discarded) {
    // Bytes thrown away end whatever the reply stream kept; they form a
    // stream of their own.
    endStream(LineDirection::received, out);
    TrafficDecode decode = decodeTraffic(run.data, run.size, extraAdd_, true);
    for (const TrafficItem &item : joinNoise(decode.items))
      place(Placed{item, direction, run.timestampUs, run.timestampUs, operation}, out);
    return out;
  }
  // A request ends the reply before it, a reply the request before it.
  endStream(direction == LineDirection::sent ? LineDirection::received : LineDirection::sent, out);
  // fed and decoded count bytes over the stream's whole life and are never reset, so they are
  // equal exactly when the decoder holds nothing back.
  Stream &s = stream(direction);
  // A new frame can start only here: the extra-add value in use applies from it.
  if (s.fed == s.decoded) s.decoder = TrafficDecoder(extraAdd_);
  s.fed += run.size;
  // Stores the run's end position, so fed must already include it, and decoded() needs the entry
  // to date the items.
  s.runs.emplace_back(s.fed, run.timestampUs);
  s.operation = operation;
  decoded(s, direction, s.decoder.feed(run.data, run.size), run.timestampUs, out);
  // The tool writes each frame whole, in one write: a frame start that a
  // write leaves unfinished lies in raw data and ends with the write, or it
  // would swallow the rest of an upload and the requests after it.
  if (direction == LineDirection::sent) endStream(direction, out);
  return out;
}

void TrafficLineBuilder::decoded(Stream &s, LineDirection direction, std::vector<TrafficItem> items, int64_t nowUs,
                                 std::vector<TrafficLine> &out) {
  for (const TrafficItem &item : joinNoise(items)) {
    // Read before the runs are dropped below. With 10 bytes at time 100 and 6 at 200, a 12-byte
    // frame starts at 100; the first run (end 10) is then dropped, and the next frame starts at
    // 200.
    const int64_t firstUs = s.runs.empty() ? nowUs : s.runs.front().second;
    s.decoded += item.bytes.size();
    while (!s.runs.empty() && s.runs.front().first <= s.decoded) s.runs.pop_front();
    place(Placed{item, direction, firstUs, nowUs, s.operation}, out);
  }
}

void TrafficLineBuilder::endStream(LineDirection direction, std::vector<TrafficLine> &out) {
  Stream &s = stream(direction);
  if (s.fed == s.decoded) return;
  // Leftover bytes are dated by the last run that brought them, not by the moment the stream is
  // ended.
  decoded(s, direction, s.decoder.finish(), s.runs.empty() ? lastUs_ : s.runs.back().second, out);
  s.runs.clear();
}

std::vector<TrafficLine> TrafficLineBuilder::quiet(int64_t nowUs) {
  // nowUs must come from the clock of the runs' timestamps. After a run at 1,000,000, a call at
  // 3,499,999 does nothing and one at 3,500,000 ends everything, an open bulk run included.
  if (nowUs - lastUs_ < kQuietUs) return {};
  return finish();
}

std::vector<TrafficLine> TrafficLineBuilder::finish() {
  std::vector<TrafficLine> out;
  // The streams go first because their last items may still extend the run that closeRun() then
  // hands out.
  endStream(LineDirection::sent, out);
  endStream(LineDirection::received, out);
  closeRun(out);
  return out;
}

void TrafficLineBuilder::place(const Placed &p, std::vector<TrafficLine> &out) {
  const TrafficItem &item = p.item;
  const bool frame = item.kind == TrafficItem::Kind::cameraFrame || item.kind == TrafficItem::Kind::kolvaFrame;
  // The tool writes nothing but frames with right checksums and the raw data
  // of an upload, in which a frame start may appear by chance.
  const bool raw = p.direction == LineDirection::sent && (!frame || !item.checksumOk);
  const std::optional<uint8_t> refused =
      p.direction == LineDirection::received && item.kind == TrafficItem::Kind::cameraFrame ? refusedStatus(item)
                                                                                           : std::nullopt;
  const bool error = !raw && (!frame || !item.checksumOk || refused);
  std::string key = raw ? "raw" : item.kind == TrafficItem::Kind::kolvaFrame ? "kolva" : item.commandName;
  // Raw data is bulk at any size, even one byte. An error never is, so it always gets a line of
  // its own and breaks the run.
  const bool bulk = !error && (raw || item.bytes.size() >= kBulkBytes);
  const size_t direction = static_cast<size_t>(p.direction);

  if (run_) {
    // length counts every byte, while the stored copy stops at kLineBytesKept: with 4,194,200
    // bytes kept, a 300-byte item adds only 104.
    if (bulk && p.direction == run_->direction && key == run_->key) {
      run_->lastUs = p.lastUs;
      run_->line.length += item.bytes.size();
      ++run_->line.items;
      if (run_->bytes.size() < kLineBytesKept)
        run_->bytes.insert(run_->bytes.end(), item.bytes.begin(),
                           item.bytes.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                    item.bytes.size(), kLineBytesKept - run_->bytes.size())));
      refreshRun();
      return;
    }
    // The camera's short answers to a run of chunks belong to the run.
    if (frame && !error && !bulk && p.direction != run_->direction && key == run_->key &&
        p.direction != LineDirection::discarded) {
      ++run_->answers;
      // An answer also moves the run's end, so the rate covers the time up to the last answer,
      // though its bytes are not counted in length.
      run_->lastUs = p.lastUs;
      refreshRun();
      return;
    }
    // Must come before the code below: it puts the older line out first and updates transfer_,
    // which the next run's offset is read from.
    closeRun(out);
  }
  if (bulk) {
    run_ = std::make_unique<Run>();
    run_->line = lineAt(p.direction, p.lastUs, p.operation);
    run_->line.summary = true;
    run_->line.command = key;
    run_->line.length = item.bytes.size();
    // Stays the first item's hex; later items do not extend it.
    run_->line.hex = hexText(item.bytes.data(), item.bytes.size(), kHexShown);
    run_->direction = p.direction;
    run_->key = key;
    run_->address = item.address;
    run_->firstUs = p.firstUs;
    run_->lastUs = p.lastUs;
    // Continues where this direction's last run stopped. If a reply named 4096 and a raw run of
    // 10,000 bytes was then cut by an answer, the next raw run starts at 14096.
    run_->offset = transfer_[direction];
    run_->bytes.assign(item.bytes.begin(),
                       item.bytes.begin() + static_cast<std::ptrdiff_t>(std::min(item.bytes.size(), kLineBytesKept)));
    refreshRun();
    return;
  }
  // A short item or an error ends the transfer in its own direction only, so a camera's answer
  // leaves the upload's offset standing.
  transfer_[direction] = 0;
  if (p.direction == LineDirection::received && frame && item.checksumOk && !refused)
    if (const std::optional<uint64_t> at = resumeOffset(item)) transfer_[size_t(LineDirection::sent)] = *at;

  TrafficLine line = lineAt(p.direction, p.lastUs, p.operation);
  line.length = item.bytes.size();
  line.hex = hexText(item.bytes.data(), item.bytes.size(), kHexShown);
  line.command = key;
  line.error = error;
  line.bytes = std::make_shared<const Bytes>(item.bytes);
  switch (item.kind) {
    case TrafficItem::Kind::cameraFrame:
      line.reading = (item.commandName.empty() ? text(TextId::trafficCommand, {hexByte(item.command)})
                                               : item.commandName) +
                     " · " + text(TextId::trafficAddress, {hexByte(item.address)}) + " · " +
                     text(TextId::trafficLength, {std::to_string(item.length)}) + " · " +
                     (item.data.empty() ? std::string(text(TextId::trafficNoData))
                                        : text(TextId::trafficData,
                                               {hexText(item.data.data(), item.data.size(), kDataShown)})) +
                     " · " + checksumText(item.checksumOk);
      if (refused) line.reading += " · " + text(TextId::trafficRefusedStatus, {hexByte(*refused)});
      break;
    case TrafficItem::Kind::kolvaFrame:
      line.reading = "Kolva · " + text(TextId::trafficLength, {std::to_string(item.length)}) + " · " +
                     bodyText(item.data) + " · " + checksumText(item.checksumOk);
      break;
    case TrafficItem::Kind::noise:
      line.reading = text(TextId::trafficNoise, {std::to_string(item.bytes.size())});
      break;
    case TrafficItem::Kind::incomplete:
      line.reading = text(TextId::trafficIncomplete) + (item.commandName.empty() ? "" : " " + item.commandName);
      break;
  }
  keep(std::move(line), out);
}

// Rebuilds the whole reading from the totals after each change, so openRun() shows current
// numbers.
void TrafficLineBuilder::refreshRun() {
  Run &r = *run_;
  r.line.sinceOpenUs = r.lastUs - openedUs_;
  r.line.wallUs = r.lastUs + wallMinusSteadyUs_;
  std::string what;
  if (r.key == "raw")
    what = text(TextId::trafficRawData);
  else if (r.key == "kolva")
    what = "Kolva";
  else
    what = r.key + " · " + text(TextId::trafficAddress, {hexByte(r.address)});
  r.line.reading = what + " · " +
                   text(TextId::trafficChunks,
                        {std::to_string(r.line.items), std::to_string(r.offset), std::to_string(r.line.length)}) +
                   " · " + rateText(r.line.length, r.firstUs, r.lastUs);
  if (r.answers) r.line.reading += " · " + text(TextId::trafficAnswers, {std::to_string(r.answers)});
  // Holds for the whole run: apart from raw data, place() lets only frames with a right checksum
  // into one.
  if (r.key != "raw") r.line.reading += std::string(" · ") + checksumText(true);
}

void TrafficLineBuilder::keep(TrafficLine line, std::vector<TrafficLine> &out) {
  // Kept by the hundred thousand: no spare capacity.
  line.hex.shrink_to_fit();
  line.reading.shrink_to_fit();
  out.push_back(std::move(line));
}

void TrafficLineBuilder::closeRun(std::vector<TrafficLine> &out) {
  if (!run_) return;
  // Leaves the end offset for a following run in the same direction; place() clears it if a short
  // item follows instead.
  transfer_[static_cast<size_t>(run_->direction)] = run_->offset + run_->line.length;
  // Attached only now, moved rather than copied, so an open run's line has null bytes.
  run_->line.bytes = std::make_shared<const Bytes>(std::move(run_->bytes));
  keep(std::move(run_->line), out);
  run_.reset();
}

}  // namespace camera
