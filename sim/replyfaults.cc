/*
 * Turns one reply into the pieces, pauses and hang-up that a sender is to put on the line. Faults
 * that alter bytes edit the reply inside the switch and leave through the last return as one
 * piece; those that alter timing, drop the reply or hang up build their own Delivery and return at
 * once. Nothing here sleeps, writes or keeps state. One table gives the names in both directions.
 */
#include "sim/replyfaults.h"

namespace sim {

namespace {

// Both lookups scan this table. A fault without an entry would print as "?" and could not be
// chosen by name.
const std::pair<Fault, const char *> kFaultNames[] = {
    {Fault::silence, "silence"},   {Fault::noise, "noise"},
    {Fault::split, "split"},       {Fault::trailing, "trailing"},
    {Fault::badChecksum, "checksum"}, {Fault::wrongAddress, "address"},
    {Fault::truncate, "truncate"}, {Fault::hangUp, "hangup"},
    {Fault::wrongCommand, "command"}, {Fault::none, "none"},
    {Fault::lateReply, "late"},    {Fault::trailingAfterPause, "trailing-pause"},
    {Fault::lateFirstByte, "late-first-byte"},
};

// Bytes that never start a frame of either dialect.
const Bytes kNoise{0x00, 0x13, 0x7F, 0xAA, 0x00, 0x55};
const Bytes kTrailing{0x00, 0xEE, 0x11};

Delivery inOnePiece(Bytes bytes, std::chrono::milliseconds pauseBefore = std::chrono::milliseconds(0)) {
  Delivery d;
  d.pieces.push_back({pauseBefore, std::move(bytes)});
  return d;
}

Bytes slice(const Bytes &bytes, size_t from, size_t to) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

}  // namespace

const char *faultName(Fault fault) {
  for (const auto &f : kFaultNames)
    if (f.first == fault) return f.second;
  return "?";
}

std::optional<Fault> faultByName(const std::string &name) {
  for (const auto &f : kFaultNames)
    if (name == f.second) return f.first;
  return std::nullopt;
}

Delivery shapeReply(std::optional<Fault> fault, Bytes reply, bool cameraFrame, const FaultTimings &timings) {
  if (!fault) return inOnePiece(std::move(reply));
  switch (*fault) {
    case Fault::silence: return Delivery();
    case Fault::hangUp: {
      Delivery d;
      d.hangUp = true;
      return d;
    }
    case Fault::noise: reply.insert(reply.begin(), kNoise.begin(), kNoise.end()); break;
    case Fault::split: {
      // Integer division still covers the whole reply: 20 bytes are cut at 6 and 13, giving pieces
      // of 6, 7 and 7. Below three bytes the first piece is empty.
      const size_t first = reply.size() / 3, second = 2 * reply.size() / 3;
      Delivery d;
      d.pieces.push_back({std::chrono::milliseconds(0), slice(reply, 0, first)});
      d.pieces.push_back({timings.splitPause, slice(reply, first, second)});
      d.pieces.push_back({timings.splitPause, slice(reply, second, reply.size())});
      return d;
    }
    case Fault::trailing: reply.insert(reply.end(), kTrailing.begin(), kTrailing.end()); break;
    case Fault::badChecksum:
      if (reply.size() >= 2) {
        // Flipping all the bits guarantees that both bytes differ from the right ones, whatever
        // the checksum was.
        reply[reply.size() - 1] ^= 0xFF;
        reply[reply.size() - 2] ^= 0xFF;
      }
      break;
    case Fault::wrongAddress:
      // The cast wraps 0xFF to 0x00, so the address changes for every value.
      if (cameraFrame && reply.size() > 2) reply[2] = static_cast<uint8_t>(reply[2] + 1);
      break;
    // Three bytes take the two checksum bytes and one more. A reply of three or fewer becomes one
    // empty piece.
    case Fault::truncate: reply.resize(reply.size() > 3 ? reply.size() - 3 : 0); break;
    case Fault::wrongCommand:
      if (cameraFrame && reply.size() > 3) reply[3] = static_cast<uint8_t>(reply[3] + 1);
      break;
    case Fault::none: break;
    case Fault::lateReply: return inOnePiece(std::move(reply), timings.lateReply);
    case Fault::lateFirstByte: return inOnePiece(std::move(reply), timings.firstByteDelay);
    case Fault::trailingAfterPause: {
      Delivery d = inOnePiece(std::move(reply));
      d.pieces.push_back({timings.trailingPause, kTrailing});
      return d;
    }
  }
  return inOnePiece(std::move(reply));
}

}  // namespace sim
