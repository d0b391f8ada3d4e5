// The Kolva camera: one handler for every request of its dialect. The
// property request (cmdType 145) is answered with the version; picture
// requests (cmdType 156) with a JSON head carrying the total size, the marker
// "<<BINARY>>" and the picture bytes asked for by offset and length. A request
// of another shape gets no answer.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "sim/commands.h"
#include "sim/kolvacommands.h"
#include "sim/testcard.h"

namespace sim {

namespace {

constexpr uint64_t kPropertyRequest = 145;
constexpr uint64_t kPictureRequest = 156;

void append(Bytes &out, const std::string &text) { out.insert(out.end(), text.begin(), text.end()); }

std::string jsonString(const std::string &text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The fixed fields the camera expects around the body: zeros, the byte count
// from offset 12, FD FC FB FA, 64 00 and the body length.
bool wellFormed(const Request &r) {
  const Bytes &raw = r.raw;
  const size_t n = r.data.size();
  if (raw.size() != n + 22) return false;
  if (!std::all_of(raw.begin() + 2, raw.begin() + 10, [](uint8_t b) { return b == 0; })) return false;
  const Bytes fixed{0xFD, 0xFC, 0xFB, 0xFA, 0x64, 0x00};
  return std::equal(fixed.begin(), fixed.end(), raw.begin() + 12) && raw[18] == (n & 0xFF) &&
         raw[19] == ((n >> 8) & 0xFF);
}

Bytes propertyReply(const KolvaState &k) {
  Bytes body;
  append(body, R"({"timestamp":1,"seqNum":1,"cmdType":145,"result":{"version":)" + jsonString(k.version) + "}}");
  return body;
}

Bytes pictureReply(CameraState &state, uint64_t offset, uint64_t length) {
  KolvaState &k = state.kolva;
  if (offset == 0) {
    k.picture = !k.fixedPicture.empty()
                    ? k.fixedPicture
                    : makeTestCard(++k.picturesTaken, static_cast<uint32_t>(std::time(nullptr)), kTestCardWidth,
                                   kTestCardHeight, state.captureFault);
    k.pictureReplies = 0;
  }
  const size_t from = static_cast<size_t>(std::min<uint64_t>(offset, k.picture.size()));
  const size_t to = static_cast<size_t>(std::min<uint64_t>(from + length, k.picture.size()));
  const bool withMarker = k.pictureReplies++ != k.replyWithoutMarker;

  std::string head = R"({"timestamp":0,"seqNum":0,"cmdType":156,"result":{)";
  if (!k.omitSize) head += R"("size":)" + (k.sizeText ? *k.sizeText : std::to_string(k.picture.size())) + ",";
  head += R"("offset":)" + std::to_string(offset) + R"(,"length":)" + std::to_string(withMarker ? to - from : 0) + "}}";
  Bytes body;
  append(body, head);
  if (withMarker) {
    append(body, "<<BINARY>>");
    body.insert(body.end(), k.picture.begin() + static_cast<std::ptrdiff_t>(from),
                k.picture.begin() + static_cast<std::ptrdiff_t>(to));
  }
  return body;
}

void answer(Exchange &ex) {
  if (!wellFormed(ex.request)) return;
  const Bytes &body = ex.request.data;
  std::optional<uint64_t> type = kolvaRequestNumber(body, R"("cmdType":)");
  if (type == kPropertyRequest) {
    ex.replyRaw(encodeKolvaReply(propertyReply(ex.state.kolva)));
  } else if (type == kPictureRequest) {
    std::optional<uint64_t> offset = kolvaRequestNumber(body, R"("offset":)");
    std::optional<uint64_t> length = kolvaRequestNumber(body, R"("length":)");
    if (offset && length) ex.replyRaw(encodeKolvaReply(pictureReply(ex.state, *offset, *length)), true);
  }
}

}  // namespace

std::optional<uint64_t> kolvaRequestNumber(const Bytes &body, const std::string &key) {
  auto at = std::search(body.begin(), body.end(), key.begin(), key.end());
  if (at == body.end()) return std::nullopt;
  at += static_cast<std::ptrdiff_t>(key.size());
  while (at != body.end() && *at == ' ') ++at;
  uint64_t value = 0;
  auto digit = at;
  for (; digit != body.end() && *digit >= '0' && *digit <= '9'; ++digit) {
    if (value > (uint64_t(1) << 40)) return std::nullopt;  // no request asks for that much
    value = value * 10 + (*digit - '0');
  }
  if (digit == at) return std::nullopt;
  return value;
}

void installKolvaCommands(CommandTable &table, Model model) {
  if (model != Model::kolva) return;
  table.kolva = answer;
}

}  // namespace sim
