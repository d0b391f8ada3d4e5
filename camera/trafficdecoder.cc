/*
 * Cuts a run of bytes into camera frames, Kolva frames and noise. decodeTraffic() asks
 * frameStart() about each position in turn: no start moves one byte on, a whole frame is itemised
 * and skipped, and an unfinished one stops the decode or, at the end of the stream, becomes an
 * incomplete item. TrafficDecoder holds the undecided bytes between calls and hands them in again
 * with the next run. The describe functions fill an item's fields once its extent is known.
 */
#include "camera/trafficdecoder.h"

#include "camera/bytes.h"
#include "camera/cameraframe.h"
#include "camera/kolva.h"
#include "camera/protocol.h"

namespace camera {

namespace {

struct NamedCommand {
  uint8_t code;
  const char *name;
};

// refusedStatus() in camera/trafficlines.cc compares names from this table and the next as text; a
// name it lists, changed here alone, would hide that command's refusals.
const NamedCommand kOriginCommands[] = {
    {command::kOriginCapture, "originCapture"},
    {command::kOriginList, "originList"},
    {command::kOriginDelete, "originDelete"},
    {command::kOriginPictureData, "originPictureData"},
};

const NamedCommand kOtherCommands[] = {
    {command::kHeartbeat, "heartbeat"},
    {command::kReadItem, "readItem"},
    {command::kWriteItem, "writeItem"},
    {command::kResetToFactory, "resetToFactory"},
    {command::kReboot, "reboot"},
    {command::kFirmwareQuery, "firmwareQuery"},
    {command::kAppQuery, "appQuery"},
    {command::kModelQuery, "modelQuery"},
    {command::kV1AppQuery, "v1AppQuery"},
    {command::kV1AppData, "v1AppData"},
    {command::kDeviceInfo, "deviceInfo"},
    {command::kV1Capture, "v1Capture"},
    {command::kV1List, "v1List"},
    {command::kV1Delete, "v1Delete"},
    {command::kV1PictureData, "v1PictureData"},
    {command::kDoor, "door"},
};

const char *nameIn(const NamedCommand *table, size_t count, uint8_t code) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].code == code) return table[i].name;
  return nullptr;
}

// What the bytes at a position are: no frame start, a frame start whose
// verdict needs `size` bytes in all, or a whole frame of `size` bytes. Only
// bytes present are looked at, in order, so a verdict never changes when more
// bytes follow.
enum class Verdict { noStart, needMore, frame };
struct Start {
  Verdict verdict;
  TrafficItem::Kind kind;
  size_t size;
};

constexpr Start kNoStart{Verdict::noStart, TrafficItem::Kind::noise, 0};

Start wholeOrMore(TrafficItem::Kind kind, size_t size, size_t have) {
  return {have >= size ? Verdict::frame : Verdict::needMore, kind, size};
}

// The Kolva dialect's length fields are big-endian.
uint16_t be16(const uint8_t *b) { return static_cast<uint16_t>(b[0] << 8 | b[1]); }

constexpr size_t kKolvaReplyOverhead = 6;     // 01 17, L, CRC
constexpr size_t kKolvaRequestOverhead = 14;  // 01 17, 8 zero bytes, M, CRC
constexpr size_t kKolvaRequestBody = 20;
// A length of 8 means an empty body: a request is then 22 bytes, and its body runs from byte 20 to
// the CRC at byte 20. Anything less would put the body's end before its start.
constexpr size_t kKolvaMinimumLength = 8;
const uint8_t kKolvaRequestMark[] = {0xFD, 0xFC, 0xFB, 0xFA, 0x64, 0x00};

Start cameraStart(const uint8_t *b, size_t have) {
  using K = TrafficItem::Kind;
  if (b[0] != 0xAA) return kNoStart;
  if (have < 2) return {Verdict::needMore, K::cameraFrame, 2};
  if (b[1] != 0x5A) return kNoStart;
  if (have < kFrameHeaderSize) return {Verdict::needMore, K::cameraFrame, kFrameHeaderSize};
  uint32_t n = littleEndian(b + 4, 4);
  // Without this limit a chance AA 5A in noise could make the decoder wait for gigabytes. A header
  // with N = 5 asks for 15 bytes in all.
  if (n > kMaxCameraFrameData) return kNoStart;
  return wholeOrMore(K::cameraFrame, size_t(n) + kFrameOverhead, have);
}

Start kolvaStart(const uint8_t *b, size_t have) {
  using K = TrafficItem::Kind;
  if (b[0] != 0x01) return kNoStart;
  if (have < 2) return {Verdict::needMore, K::kolvaFrame, 2};
  if (b[1] != 0x17) return kNoStart;
  if (have < 4) return {Verdict::needMore, K::kolvaFrame, 4};
  uint16_t l = be16(b + 2);
  if (l != 0) return l < kKolvaMinimumLength ? kNoStart : wholeOrMore(K::kolvaFrame, l + kKolvaReplyOverhead, have);
  // A request: zeros up to its length at 10, then the mark.
  for (size_t i = 4; i < 10; ++i) {
    // Each byte is judged as soon as it is there, so a wrong one frees the stream for the next
    // start without waiting for the full header.
    if (have <= i) return {Verdict::needMore, K::kolvaFrame, i + 1};
    if (b[i] != 0) return kNoStart;
  }
  if (have < 12) return {Verdict::needMore, K::kolvaFrame, 12};
  uint16_t m = be16(b + 10);
  if (m < kKolvaMinimumLength) return kNoStart;
  for (size_t i = 0; i < sizeof kKolvaRequestMark; ++i) {
    if (have <= 12 + i) return {Verdict::needMore, K::kolvaFrame, 13 + i};
    if (b[12 + i] != kKolvaRequestMark[i]) return kNoStart;
  }
  return wholeOrMore(K::kolvaFrame, m + kKolvaRequestOverhead, have);
}

Start frameStart(const uint8_t *b, size_t have) {
  // The two dialects start with different bytes, AA and 01, so at most one can claim a position.
  Start s = cameraStart(b, have);
  return s.verdict == Verdict::noStart ? kolvaStart(b, have) : s;
}

TrafficItem itemOf(TrafficItem::Kind kind, const uint8_t *b, size_t size) {
  TrafficItem item;
  item.kind = kind;
  item.bytes.assign(b, b + size);
  return item;
}

void describeCamera(TrafficItem &item, const uint8_t *b, size_t size, uint8_t extraAdd) {
  if (size < kFrameHeaderSize) return;
  item.address = b[2];
  item.command = b[3];
  item.commandName = commandName(b[3], extraAdd);
  item.length = littleEndian(b + 4, 4);
  // An incomplete item stops here, since its data and checksum may lie past the bytes at hand. Its
  // checksumOk stays false.
  if (item.kind != TrafficItem::Kind::cameraFrame) return;
  const size_t end = kFrameHeaderSize + item.length;
  item.data.assign(b + kFrameHeaderSize, b + end);
  item.checksumOk = crc16Xmodem(b, end) == littleEndian(b + end, 2);
}

void describeKolva(TrafficItem &item, const uint8_t *b, size_t size) {
  if (size < 4) return;
  const bool request = be16(b + 2) == 0;
  // A request has zero in the first length field and its real length M at byte 10; until that has
  // come, the item's length stays 0.
  if (request && size < 12) return;
  item.length = request ? be16(b + 10) : be16(b + 2);
  if (item.kind != TrafficItem::Kind::kolvaFrame) return;
  const size_t bodyFrom = request ? kKolvaRequestBody : kKolvaBodyOffset;
  const size_t end = size - 2;
  item.data.assign(b + bodyFrom, b + end);
  item.checksumOk = crc16Modbus(b, end) == littleEndian(b + end, 2);
}

}  // namespace

std::string commandName(uint8_t command, uint8_t originExtraAdd) {
  const size_t origins = sizeof kOriginCommands / sizeof kOriginCommands[0];
  // The cast makes the subtraction wrap within a byte. Origin codes are tried shifted, then as
  // they stand, before the other table, so an origin name wins where codes coincide.
  const char *name = nameIn(kOriginCommands, origins, static_cast<uint8_t>(command - originExtraAdd));
  if (!name) name = nameIn(kOriginCommands, origins, command);
  if (!name) name = nameIn(kOtherCommands, sizeof kOtherCommands / sizeof kOtherCommands[0], command);
  return name ? name : "";
}

TrafficDecode decodeTraffic(const uint8_t *data, size_t size, uint8_t originExtraAdd, bool streamEnds) {
  TrafficDecode out;
  size_t noiseFrom = 0;
  auto endNoise = [&](size_t at) {
    if (at > noiseFrom) out.items.push_back(itemOf(TrafficItem::Kind::noise, data + noiseFrom, at - noiseFrom));
  };
  size_t p = 0;
  while (p < size) {
    const Start s = frameStart(data + p, size - p);
    if (s.verdict == Verdict::noStart) {
      ++p;
      continue;
    }
    endNoise(p);
    const bool whole = s.verdict == Verdict::frame;
    // Noise before the start has been reported, so used stops right at the frame's first byte.
    if (!whole && !streamEnds) {
      out.used = p;
      out.restNeeds = s.size;
      return out;
    }
    // At the end of the stream the unfinished start takes all the bytes left; they are not
    // searched for another frame.
    const size_t taken = whole ? s.size : size - p;
    TrafficItem item = itemOf(whole ? s.kind : TrafficItem::Kind::incomplete, data + p, taken);
    if (s.kind == TrafficItem::Kind::cameraFrame)
      describeCamera(item, data + p, taken, originExtraAdd);
    else
      describeKolva(item, data + p, taken);
    out.items.push_back(std::move(item));
    p += taken;
    noiseFrom = p;
  }
  endNoise(size);
  out.used = size;
  return out;
}

std::vector<TrafficItem> joinNoise(const std::vector<TrafficItem> &items) {
  std::vector<TrafficItem> out;
  for (const TrafficItem &item : items) {
    if (!out.empty() && out.back().kind == TrafficItem::Kind::noise && item.kind == TrafficItem::Kind::noise)
      out.back().bytes.insert(out.back().bytes.end(), item.bytes.begin(), item.bytes.end());
    else
      out.push_back(item);
  }
  return out;
}

std::vector<TrafficItem> TrafficDecoder::feed(const uint8_t *data, size_t size) {
  kept.insert(kept.end(), data, data + size);
  // Saves decoding a long frame again for each small piece. The need can grow in steps: a lone AA
  // needs 2 bytes, AA 5A needs 8, and the full header gives the total.
  if (kept.size() < keptNeeds) return {};
  TrafficDecode decoded = decodeTraffic(kept.data(), kept.size(), extraAdd, false);
  // After this, kept is either empty or begins with an undecided frame start.
  kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(decoded.used));
  keptNeeds = decoded.restNeeds;
  return std::move(decoded.items);
}

std::vector<TrafficItem> TrafficDecoder::finish() {
  TrafficDecode decoded = decodeTraffic(kept.data(), kept.size(), extraAdd, true);
  kept.clear();
  keptNeeds = 0;
  return std::move(decoded.items);
}

}  // namespace camera
