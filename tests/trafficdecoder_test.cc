// Naming the bytes on the line: camera frames, Kolva frames, noise and
// unfinished frames, whole and cut anywhere across calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/cameraframe.h"
#include "camera/cameramodel.h"
#include "camera/kolva.h"
#include "camera/trafficdecoder.h"
#include "sim/simframe.h"

namespace {

using camera::Bytes;
using camera::TrafficItem;
using Kind = TrafficItem::Kind;

// Layout by example: AA 5A starts the frame, then address 01, command 01, the data length in four
// bytes with the low byte first (01 00 00 00 is 1), one data byte 00 and two checksum bytes 5E FA.
// That is 8 + 1 + 2 = 11 bytes.
const Bytes kHeartbeatRequest{0xAA, 0x5A, 0x01, 0x01, 0x01, 0, 0, 0, 0x00, 0x5E, 0xFA};

// Takes the length field from data, so a frame built here always announces just what it carries.
// Tests that need a wrong or cut frame alter the result or spell out the bytes.
Bytes frame(uint8_t command, const Bytes &data, uint8_t address = 0x01) {
  return camera::buildFrame(command, static_cast<uint32_t>(data.size()), data.data(), address);
}

// Joins the parts in order with nothing between them, as they would follow each other on the line.
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// What a decoded item must be; an empty command name is also expected empty.
struct Expected {
  Kind kind;
  Bytes bytes;
  std::string commandName;
  bool checksumOk;
  Bytes data;
};

// Passes true as the last argument because the stream is all there is: a frame cut off at its end
// must then come out as an incomplete item instead of being held back for more bytes.
std::vector<TrafficItem> decodeWhole(const Bytes &stream, uint8_t extraAdd) {
  return camera::decodeTraffic(stream.data(), stream.size(), extraAdd, true).items;
}

// A wrong number of items ends only this helper, before the loop could index past the shorter
// list; the calling test goes on with its next case.
void expectItems(const std::vector<TrafficItem> &items, const std::vector<Expected> &expected) {
  ASSERT_EQ(items.size(), expected.size());
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].kind, expected[i].kind);
    EXPECT_EQ(items[i].bytes, expected[i].bytes);
    EXPECT_EQ(items[i].commandName, expected[i].commandName);
    EXPECT_EQ(items[i].checksumOk, expected[i].checksumOk);
    EXPECT_EQ(items[i].data, expected[i].data);
  }
}

TEST(TrafficDecoder, RunsOfBytesBecomeFramesAndNoise) {
  const Bytes heartbeatReply = frame(0x01, {0x01});
  Bytes badCrc = frame(0x02, {0x0F, 0x00, 0x32});
  // Only the last checksum byte changes. The announced length still fits, so the bytes must stay
  // one named frame with its data, and only checksumOk turns false.
  badCrc.back() ^= 0xFF;
  const Bytes kolvaReply = sim::encodeKolvaReply(text(R"({"result":{}})"));
  Bytes kolvaBadCrc = kolvaReply;
  // The changed byte lies behind the body, which is why the case below still expects the whole
  // body as data.
  kolvaBadCrc[kolvaBadCrc.size() - 2] ^= 0x01;
  const Bytes kolvaRequest = camera::buildKolvaRequest(text(camera::kKolvaPropertyBody));
  // Announces 3 data bytes, so the full frame would take 8 + 3 + 2 = 13 bytes, of which 9 are
  // here. The command byte has arrived, so the name is known, but the one data byte present is not
  // reported as data.
  const Bytes truncated{0xAA, 0x5A, 0x01, 0x02, 0x03, 0x00, 0x00, 0x00, 0x0F};
  // The length field reads 0xFFFFFFFF. Taken at its word, the decoder would wait for 4 GB and hold
  // back everything after it; hence noise is expected here, not an incomplete frame.
  const Bytes huge{0xAA, 0x5A, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF};
  // The shift this model adds to some command codes. With it both 0x16 and 0x06 must read as
  // originCapture, whereas the last case decodes 0x16 with shift 0 and expects no name.
  const uint8_t orlo = camera::cameraModelFor(1).extraAdd.value();
  struct Case {
    const char *name;
    Bytes stream;
    uint8_t extraAdd;
    std::vector<Expected> items;
  };
  // An AA counts as a possible frame start only while the next byte can still be 5A: followed by
  // 00 it stays in the noise, as the last byte of the stream it is incomplete. A lone 5A can start
  // nothing and is noise. In the short Kolva case the length bytes 00 05 give 5, less than the 8
  // bytes that the length itself counts before the body.
  const Case cases[] = {
      {"heartbeat request", kHeartbeatRequest, 0, {{Kind::cameraFrame, kHeartbeatRequest, "heartbeat", true, {0x00}}}},
      {"heartbeat exchange",
       concat({kHeartbeatRequest, heartbeatReply}),
       0,
       {{Kind::cameraFrame, kHeartbeatRequest, "heartbeat", true, {0x00}},
        {Kind::cameraFrame, heartbeatReply, "heartbeat", true, {0x01}}}},
      {"wrong checksum", badCrc, 0, {{Kind::cameraFrame, badCrc, "readItem", false, {0x0F, 0x00, 0x32}}}},
      {"noise around a frame",
       concat({{0x00, 0x13, 0xAA, 0x00}, heartbeatReply, {0x5A}}),
       0,
       {{Kind::noise, {0x00, 0x13, 0xAA, 0x00}, "", false, {}},
        {Kind::cameraFrame, heartbeatReply, "heartbeat", true, {0x01}},
        {Kind::noise, {0x5A}, "", false, {}}}},
      {"incomplete frame", truncated, 0, {{Kind::incomplete, truncated, "readItem", false, {}}}},
      {"lone magic byte at the end", {0x00, 0xAA}, 0, {{Kind::noise, {0x00}, "", false, {}}, {Kind::incomplete, {0xAA}, "", false, {}}}},
      {"a length no frame has is noise", huge, 0, {{Kind::noise, huge, "", false, {}}}},
      {"code the tool never sends", frame(0x77, {}), 0, {{Kind::cameraFrame, frame(0x77, {}), "", true, {}}}},
      {"Kolva reply", kolvaReply, 0, {{Kind::kolvaFrame, kolvaReply, "", true, text(R"({"result":{}})")}}},
      {"Kolva reply, wrong CRC", kolvaBadCrc, 0, {{Kind::kolvaFrame, kolvaBadCrc, "", false, text(R"({"result":{}})")}}},
      {"Kolva request", kolvaRequest, 0, {{Kind::kolvaFrame, kolvaRequest, "", true, text(camera::kKolvaPropertyBody)}}},
      {"Kolva length below 8 is noise", {0x01, 0x17, 0x00, 0x05, 0, 0, 0, 0, 0, 0, 0}, 0,
       {{Kind::noise, {0x01, 0x17, 0x00, 0x05, 0, 0, 0, 0, 0, 0, 0}, "", false, {}}}},
      {"Orlo shifted capture and picture data",
       concat({frame(0x16, {}), frame(0x19, {0x01}), frame(0x06, {})}),
       orlo,
       {{Kind::cameraFrame, frame(0x16, {}), "originCapture", true, {}},
        {Kind::cameraFrame, frame(0x19, {0x01}), "originPictureData", true, {0x01}},
        {Kind::cameraFrame, frame(0x06, {}), "originCapture", true, {}}}},
      {"unshifted model: 0x16 is no command", frame(0x16, {}), 0, {{Kind::cameraFrame, frame(0x16, {}), "", true, {}}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    expectItems(decodeWhole(c.stream, c.extraAdd), c.items);
  }
}

// The address is reported as it stands on the line, here 0xEE instead of the usual 0x01. The
// length of a camera frame counts its data alone, 2 here, unlike the Kolva length checked below.
TEST(TrafficDecoder, HeaderFieldsOfAFrame) {
  const auto items = decodeWhole(frame(0x03, {0x0F, 0x32}, 0xEE), 0);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].address, 0xEE);
  EXPECT_EQ(items[0].command, 0x03);
  EXPECT_EQ(items[0].length, 2u);
  const Bytes kolva = sim::encodeKolvaReply(text("{}"));
  EXPECT_EQ(decodeWhole(kolva, 0).at(0).length, 10u);  // L: the body and the 8 bytes before it
}

// Every cut into two calls, and a byte per call, give the items of the whole
// stream once adjacent noise is joined; nothing is lost or doubled.
TEST(TrafficDecoder, AStreamCutAnywhereGivesTheSameFrames) {
  // The noise ends in AA right before the AA 5A of the heartbeat. The decoder must give up the
  // first AA without losing the second, or the frame after it would be missed. The last three
  // bytes begin a frame that never ends.
  const Bytes stream = concat({{0x00, 0xAA}, kHeartbeatRequest, {0x13}, frame(0x01, {0x01}),
                               sim::encodeKolvaReply(text("{}")), {0xAA, 0x5A, 0x01}});
  auto same = [](const std::vector<TrafficItem> &a, const std::vector<TrafficItem> &b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].kind, b[i].kind);
      EXPECT_EQ(a[i].bytes, b[i].bytes);
      EXPECT_EQ(a[i].commandName, b[i].commandName);
    }
  };
  // Noise is joined on both sides of the comparison because a cut inside it may split it: cut
  // after one byte, the leading 00 AA can come out as two items.
  const auto whole = camera::joinNoise(decodeWhole(stream, 0));
  ASSERT_EQ(whole.size(), 6u);  // noise, frame, noise, frame, Kolva frame, incomplete
  EXPECT_EQ(whole.back().kind, Kind::incomplete);

  auto collect = [](camera::TrafficDecoder &decoder, std::vector<TrafficItem> &into, const uint8_t *data, size_t n) {
    auto items = decoder.feed(data, n);
    into.insert(into.end(), items.begin(), items.end());
  };
  // Both ends are included, so an empty first call and an empty second call are covered too. Each
  // cut needs a new decoder, as one keeps unfinished bytes from call to call.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    camera::TrafficDecoder decoder(0);
    std::vector<TrafficItem> items;
    collect(decoder, items, stream.data(), cut);
    collect(decoder, items, stream.data() + cut, stream.size() - cut);
    // Hands over what the decoder still holds. Without it the unfinished AA 5A 01 at the end would
    // be missing and the count would fall short of six.
    auto rest = decoder.finish();
    items.insert(items.end(), rest.begin(), rest.end());
    same(camera::joinNoise(items), whole);
  }
  camera::TrafficDecoder bytewise(0);
  std::vector<TrafficItem> items;
  // The pointer is to the loop's own variable, which holds another byte in the next round, so the
  // decoder has to keep its own copy of the bytes it carries over.
  for (uint8_t b : stream) collect(bytewise, items, &b, 1);
  auto rest = bytewise.finish();
  items.insert(items.end(), rest.begin(), rest.end());
  same(camera::joinNoise(items), whole);
}

}  // namespace
