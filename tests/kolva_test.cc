// The Kolva dialect: its pure functions, and the property request and the
// piecewise picture transfer against the simulated Kolva camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>
#include <tuple>
#include <utility>

#include "camera/buffersource.h"
#include "camera/cameraframe.h"
#include "camera/camerasp.h"
#include "camera/kolva.h"
#include "camera/replycollector.h"
#include "sim/kolvacommands.h"
#include "support/resultof.h"
#include "support/simcamera.h"

namespace {

using testsupport::Bytes;
using testsupport::LogCapture;

// Tells a file that cannot be opened (nullopt) from an empty one (no bytes), so comparing the
// result with a picture also proves that the file exists.
std::optional<Bytes> readFile(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string &name, const Bytes &bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Counts the log lines that begin with "check data": rfind from position 0 can match at the start
// of the line alone. The collection tests below expect one such line for each byte skipped ahead
// of a frame.
size_t checkDataLines(const LogCapture &log) {
  size_t n = 0;
  for (const auto &line : log.lines()) n += line.rfind("check data", 0) == 0;
  return n;
}

// The 111 byte body of the head request. Piece requests are this text with the numbers after
// "offset" and "length" replaced, so its exact spelling matters to the tests that compare sent
// bytes.
const std::string kTemplate =
    R"({"timestamp":0,"seqNum":0,"cmdType":156,"subType":0,"info":{"open_count":10,"angle":9,"offset":0,"length":500}})";

TEST(KolvaChecksum, Crc16ModbusMatchesTheCheckValueAndTheSimulatorsTable) {
  const char *check = "123456789";
  EXPECT_EQ(camera::crc16Modbus(reinterpret_cast<const uint8_t *>(check), 9), 0x4B37);
  Bytes all(256);
  // Because 7 is odd, i * 7 + 3 takes each of the 256 byte values once, so the two implementations
  // are compared over every possible input byte.
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 7 + 3);
  EXPECT_EQ(camera::crc16Modbus(all.data(), all.size()), sim::crcModbus(all, all.size()));
  // No bytes leave the checksum at its starting value, and a null pointer is accepted with length
  // 0.
  EXPECT_EQ(camera::crc16Modbus(nullptr, 0), 0xFFFF);
}

TEST(KolvaRequest, FrameAroundTheBodyAsTheSimulatorDecodesIt) {
  const Bytes body = testsupport::bytesOf(kTemplate);
  Bytes frame = camera::buildKolvaRequest(body);
  // 20 bytes of header, 111 of body and 2 of checksum.
  ASSERT_EQ(frame.size(), 133u);
  // The length stands in the header twice. Bytes 10 and 11 hold 0x0077, high byte first: 119, the
  // body and the 8 header bytes after this field. Bytes 18 and 19 hold 0x6F, low byte first: the
  // 111 bytes of the body alone.
  EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 20),
            (Bytes{0x01, 0x17, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x77, 0xFD, 0xFC, 0xFB, 0xFA, 0x64, 0x00, 0x6F, 0x00}));
  // Decoding takes the frame out of its input, so a copy is handed over; that nothing remains in
  // it shows the frame has no stray bytes at its end.
  Bytes input = frame;
  auto decoded = sim::takeKolvaFrame(input);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->crcOk);
  EXPECT_EQ(decoded->data, body);
  EXPECT_TRUE(input.empty());
}

// The key is searched as plain text, with its quotes and colon, and no JSON is parsed. Spaces
// after it stay, the run of digits that follows is replaced even if it is empty, and a missing key
// gives an empty result. The text may grow: 500 becoming 6500 adds a byte.
TEST(KolvaJson, SetJsonNumberReplacesTheDigitsAfterTheFirstKey) {
  struct Case {
    const char *name;
    std::string json;
    std::string key;
    uint32_t value;
    std::string expected;
  };
  const Case cases[] = {
      {"template offset", kTemplate, R"("offset":)", 500,
       R"({"timestamp":0,"seqNum":0,"cmdType":156,"subType":0,"info":{"open_count":10,"angle":9,"offset":500,"length":500}})"},
      {"digits at the end", R"({"length":500)", R"("length":)", 6500, R"({"length":6500)"},
      {"spaces after the key kept", R"({"offset":  12,"x":1})", R"("offset":)", 500, R"({"offset":  500,"x":1})"},
      {"empty digit run", R"({"offset":,"x":1})", R"("offset":)", 7, R"({"offset":7,"x":1})"},
      {"key at the very end", R"({"offset":)", R"("offset":)", 0, R"({"offset":0)"},
      {"first occurrence only", R"({"offset":1,"offset":2})", R"("offset":)", 4294967295u,
       R"({"offset":4294967295,"offset":2})"},
      {"key missing", R"({"offset":1})", R"("length":)", 5, ""},
      {"unquoted word is not the key", R"({offset:1})", R"("offset":)", 5, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(camera::setJsonNumber(c.json, c.key, c.value), testsupport::bytesOf(c.expected));
  }
}

// A size of 0 is read as a number and differs from nullopt, which stands for a missing key, no
// digits, a minus sign or a value above 2147483647. Whether a size that was read is believable is
// decided later, in the transfer.
TEST(KolvaJson, SizeReadingFromTheFirstReply) {
  struct Case {
    const char *name;
    std::string text;
    std::optional<uint32_t> expected;
  };
  const Case cases[] = {
      {"plain", R"({"result":{"size":13501,"offset":0}}<<BINARY>>)", 13501u},
      {"spaces after the key", R"({"size":   42})", 42u},
      {"zero", R"({"size":0})", 0u},
      {"largest signed 32-bit", R"({"size":2147483647})", 2147483647u},
      {"first occurrence", R"({"size":7,"size":9})", 7u},
      {"missing key", R"({"result":{"length":500}})", std::nullopt},
      {"no digits", R"({"size":,"offset":0})", std::nullopt},
      {"no digits at the end", R"({"size":  )", std::nullopt},
      {"negative", R"({"size":-5})", std::nullopt},
      {"beyond signed 32-bit", R"({"size":2147483648})", std::nullopt},
      {"far beyond", R"({"size":99999999999999999999999})", std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(camera::readKolvaSize(testsupport::bytesOf(c.text)), c.expected);
  }
}

// The picture is what follows the first marker, less the two checksum bytes at the end: "JPEGcc"
// gives "JPEG". With fewer than two bytes after the marker the result is empty rather than a
// negative length, and nullopt is kept for a reply without a marker.
TEST(KolvaJson, MarkerExtractionStopsBeforeTheChecksum) {
  struct Case {
    const char *name;
    std::string reply;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"bytes then crc", R"({"a":1}<<BINARY>>JPEGcc)", std::string("JPEG")},
      {"one byte then crc", "<<BINARY>>Xcc", std::string("X")},
      {"followed by the crc only", R"({"a":1}<<BINARY>>cc)", std::string()},
      {"followed by one byte", "{}<<BINARY>>c", std::string()},
      {"at the very end", "{}<<BINARY>>", std::string()},
      {"first marker counts", "<<BINARY>>a<<BINARY>>bcc", std::string("a<<BINARY>>b")},
      {"missing", R"({"a":1}<<BINARY>JPEGcc)", std::nullopt},
      {"empty reply", "", std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Bytes> got = camera::kolvaPictureBytes(testsupport::bytesOf(c.reply));
    // Stops the row if just one side has a value, so the comparison below can dereference the
    // expected one.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(*got, testsupport::bytesOf(*c.expected));
    }
  }
}

// Kolva replies collected a read at a time, in both modes, as checkKolvaData does.
TEST(KolvaReplyCollection, ShapesOfReplies) {
  const Bytes good = sim::encodeKolvaReply(testsupport::bytesOf(R"({"result":{}})"));
  struct Case {
    const char *name;
    std::vector<Bytes> pieces;
    bool accepted;
    size_t checkDataLines;
  };
  // A frame is as long as its length field plus 6, and the field counts 8 bytes besides the body,
  // so an empty body gives 14 bytes. In the garbage row four bytes precede the frame; the 01 among
  // them is not followed by 17 and is skipped like the rest, which makes four lines.
  const Case cases[] = {
      {"whole", {good}, true, 0},
      {"empty body, 14 bytes", {sim::encodeKolvaReply({})}, true, 0},
      {"pieces", {Bytes(good.begin(), good.begin() + 3), Bytes(good.begin() + 3, good.end())}, true, 0},
      {"garbage and a lone 01 first", {testsupport::joined({0x00, 0x13, 0x01, 0x00}, good)}, true, 4},
      {"trailing bytes", {testsupport::joined(good, {0x00})}, false, 0},
      {"truncated", {Bytes(good.begin(), good.end() - 1)}, false, 0},
      // L = 5 would make an 11-byte frame whose body ends before it starts.
      {"length field below 8", {Bytes{0x01, 0x17, 0x00, 0x05, 0, 0, 0, 0, 0, 0, 0}}, false, 0},
      {"length field 0", {Bytes{0x01, 0x17, 0x00, 0x00, 0, 0, 0, 0, 0}}, false, 0},
  };
  // Both ways of collecting must reach the same verdict and skip the same bytes.
  for (auto mode : {camera::ReplyCollection::frameAware, camera::ReplyCollection::plain}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(mode == camera::ReplyCollection::plain ? "plain" : "frameAware");
      // A new log and source for each row, so that neither lines nor unread bytes carry over into
      // the next count.
      LogCapture log;
      camera::BufferSource source(std::chrono::milliseconds(50));
      source.arriveInReads(c.pieces);
      Bytes buffer;
      camera::ReplyCollector collector(source, mode, camera::ReplyCollector::quietGapAt(230400));
      EXPECT_EQ(collector.collect(buffer, 1000, 10, camera::kKolvaFrame), c.accepted);
      EXPECT_EQ(checkDataLines(log), c.checkDataLines);
    }
  }
}

class KolvaTest : public testsupport::SimCameraTest {
 protected:
  // Replaces the fixture's usual camera with the Kolva model. The simulator has to run before the
  // camera can open its port.
  void SetUp() override {
    startSim(testsupport::fastOptions(sim::Model::kolva));
    openCamera(230400);
  }

  // (offset, length) of every picture request the camera received.
  std::vector<std::pair<uint64_t, uint64_t>> piecePlan() const {
    std::vector<std::pair<uint64_t, uint64_t>> plan;
    // A request without the number yields the largest 64-bit value, which no expected plan
    // contains, so it shows as a mismatch instead of passing for offset 0.
    for (const auto &r : sim->requests())
      plan.emplace_back(sim::kolvaRequestNumber(r.data, R"("offset":)").value_or(~0ull),
                        sim::kolvaRequestNumber(r.data, R"("length":)").value_or(~0ull));
    return plan;
  }

  void setPicture(const Bytes &picture) {
    sim->withState([&](sim::CameraState &s) { s.kolva.fixedPicture = picture; });
  }
};

// Multiplying by 131 alone would repeat every 256 bytes. Mixing in i >> 8 makes neighbouring
// blocks differ: byte 0 is 0 and byte 256 is 1. A piece that is dropped, doubled or put at the
// wrong offset therefore changes the file.
Bytes patternPicture(size_t size) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>((i * 131) ^ (i >> 8));
  return b;
}

// An empty argument makes the camera layer send its own request body. The version is set to an
// unusual value first, so the text returned must come from this reply.
TEST_F(KolvaTest, DefaultPropertyRequestAndTheVersionReply) {
  sim->withState([](sim::CameraState &s) { s.kolva.version = "KV-9.8.7"; });
  EXPECT_EQ(outcomeOf(cam->getKolvaModbusProperty({})), R"({"timestamp":1,"seqNum":1,"cmdType":145,"result":{"version":"KV-9.8.7"}})");

  auto sent = sim->requests();
  ASSERT_EQ(sent.size(), 1u);
  const Bytes &raw = sent[0].raw;
  // A body of 50 bytes and the 22 bytes around it. The header repeats the sums: 0x3A is 50 + 8 and
  // 0x32 is 50.
  ASSERT_EQ(raw.size(), 72u);
  EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 20),
            (Bytes{0x01, 0x17, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x3A, 0xFD, 0xFC, 0xFB, 0xFA, 0x64, 0x00, 0x32, 0x00}));
  EXPECT_EQ(sent[0].data, testsupport::bytesOf(R"({"timestamp":1,"seqNum":1,"cmdType":145,"info":""})"));
  EXPECT_TRUE(sent[0].crcOk);
  EXPECT_FALSE(log.has("error"));
}

TEST_F(KolvaTest, GivenBodyIsSentAsItIs) {
  const Bytes body = testsupport::bytesOf(R"({"timestamp":5,"seqNum":2,"cmdType":145,"info":"x"})");
  EXPECT_NE(outcomeOf(cam->getKolvaModbusProperty(body)).find(R"("version":"KV-2.3.1")"), std::string::npos);
  auto sent = sim->requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].data, body);
  EXPECT_EQ(sent[0].raw.size(), body.size() + 22);
}

TEST_F(KolvaTest, PropertyReplyShapes) {
  const std::string body = R"({"result":{"version":"v"}})";
  const Bytes good = sim::encodeKolvaReply(testsupport::bytesOf(body));
  // Either scripted bytes replace the simulator's reply, or a fault bends the reply it would give.
  // A failed request is expected as the text "<noAnswer>", which keeps it apart from a successful
  // reply with an empty body.
  struct Case {
    const char *name;
    Bytes scripted;
    std::optional<sim::Fault> fault;
    std::string expected;
    bool errorLine;
    size_t checkDataLines;
  };
  // A wrong checksum does not reject a reply, while a single trailing byte or an impossible length
  // does. The garbage row has five bytes before the frame, hence five lines; its 01 and 17 are
  // parted by a 00 and so do not start a frame.
  const Case cases[] = {
      {"14-byte reply: empty body", sim::encodeKolvaReply({}), {}, "", false, 0},
      {"garbage before 01 17", testsupport::joined({0x00, 0x13, 0x01, 0x00, 0x17}, good), {}, body, false, 5},
      {"split across reads", {}, sim::Fault::split, R"({"timestamp":1,"seqNum":1,"cmdType":145,"result":{"version":"KV-2.3.1"}})", false, 0},
      {"checksum not checked", {}, sim::Fault::badChecksum, R"({"timestamp":1,"seqNum":1,"cmdType":145,"result":{"version":"KV-2.3.1"}})", false, 0},
      {"trailing bytes", {}, sim::Fault::trailing, "<noAnswer>", true, 0},
      {"length field below 8", {0x01, 0x17, 0x00, 0x05, 0, 0, 0, 0, 0, 0, 0}, {}, "<noAnswer>", true, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    if (!c.scripted.empty()) sim->scriptReply(c.scripted);
    if (c.fault) sim->injectFault(*c.fault);
    EXPECT_EQ(outcomeOf(cam->getKolvaModbusProperty({})), c.expected);
    EXPECT_EQ(log.has("error"), c.errorLine);
    EXPECT_EQ(checkDataLines(log), c.checkDataLines);
  }
}

TEST_F(KolvaTest, TheKolvaCameraAnswersNoCameraFrame) {
  EXPECT_FALSE(cam->testHeartBeat().ok());
}

TEST_F(KolvaTest, PiecePlanAndFileForPictureSizes) {
  struct Case {
    size_t size;
    std::vector<std::pair<uint64_t, uint64_t>> plan;
  };
  // The head asks for 500 bytes even when the picture is smaller, since the size is learned from
  // its reply. The rest goes in pieces of up to 6500, the last one asking for just what remains:
  // 13501 bytes are 500, 6500, 6500 and 1.
  const Case cases[] = {
      {300, {{0, 500}}},
      {500, {{0, 500}}},
      {501, {{0, 500}, {500, 1}}},
      {7000, {{0, 500}, {500, 6500}}},
      {7001, {{0, 500}, {500, 6500}, {7000, 1}}},
      {500 + 2 * 6500 + 1, {{0, 500}, {500, 6500}, {7000, 6500}, {13500, 1}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    // The file and the requests of the row before must go, or they could stand in for this row's.
    std::filesystem::remove("1.jpg");
    sim->clearRequests();
    const Bytes picture = patternPicture(c.size);
    setPicture(picture);
    EXPECT_TRUE(cam->getKolvaModbusPic(1));
    EXPECT_EQ(piecePlan(), c.plan);
    EXPECT_EQ(readFile("1.jpg"), picture);
    EXPECT_TRUE(log.has("first end"));
  }
}

TEST_F(KolvaTest, PieceRequestsAreTheTemplateWithOffsetAndLengthAfterAPause) {
  setPicture(patternPicture(500 + 2 * 6500 + 1));
  // The first progress report comes as soon as the head is in.
  std::optional<std::chrono::steady_clock::time_point> headIn;
  cam->setProgressCallback([&](const std::string &, uint64_t, uint64_t) {
    // Later reports must not move the time, as the pause is measured from the head's arrival.
    if (!headIn) headIn = std::chrono::steady_clock::now();
  });
  ASSERT_TRUE(cam->getKolvaModbusPic(1));
  auto sent = sim->requests();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].data, testsupport::bytesOf(kTemplate));
  const std::string second =
      R"({"timestamp":0,"seqNum":0,"cmdType":156,"subType":0,"info":{"open_count":10,"angle":9,"offset":500,"length":6500}})";
  // Offset 0 becoming 500 adds two characters and length 500 becoming 6500 adds one, so 111 grows
  // to 114, and the frame's lengths must follow.
  ASSERT_EQ(second.size(), 114u);
  EXPECT_EQ(sent[1].data, testsupport::bytesOf(second));
  EXPECT_EQ(sent[3].data,
            testsupport::bytesOf(R"({"timestamp":0,"seqNum":0,"cmdType":156,"subType":0,"info":{"open_count":10,"angle":9,"offset":13500,"length":1}})"));
  for (const auto &r : sent) EXPECT_TRUE(r.crcOk);
  ASSERT_TRUE(headIn);
  // Measured from the head's report to the arrival of the next request at the simulator.
  EXPECT_GE(sent[1].at - *headIn, std::chrono::milliseconds(30));
}

TEST_F(KolvaTest, TestCardPictureIsWrittenUnderTheNumber) {
  ASSERT_TRUE(cam->getKolvaModbusPic(7));
  Bytes served = sim->withState([](sim::CameraState &s) { return s.kolva.picture; });
  // Larger than the head, so the picture must have been joined from several replies.
  ASSERT_GT(served.size(), 500u);
  // FF D8 is how a JPEG file starts.
  EXPECT_EQ(served[0], 0xFF);
  EXPECT_EQ(served[1], 0xD8);
  EXPECT_EQ(readFile("7.jpg"), served);
  EXPECT_FALSE(std::filesystem::exists("1.jpg"));
}

TEST_F(KolvaTest, ProgressAndTheOperationLockDuringTheTransfer) {
  const size_t size = 500 + 2 * 6500 + 1;
  setPicture(patternPicture(size));
  std::vector<std::tuple<std::string, uint64_t, uint64_t>> calls;
  std::optional<bool> otherThreadGotLock;
  cam->setProgressCallback([&](const std::string &kind, uint64_t done, uint64_t total) {
    calls.emplace_back(kind, done, total);
    // One attempt during the transfer is enough. It is made on another thread because the lock
    // shuts out other threads, and joined at once so that the result is there before the callback
    // returns.
    if (!otherThreadGotLock) {
      std::thread other([&] { otherThreadGotLock = static_cast<bool>(cam->tryLockOperation()); });
      other.join();
    }
  });
  ASSERT_TRUE(cam->getKolvaModbusPic(1));
  ASSERT_FALSE(calls.empty());
  // The first report already carries the size read from the head, with its 500 bytes done; the
  // last one has done equal to total.
  EXPECT_EQ(calls.front(), std::make_tuple(std::string("picture"), uint64_t{500}, uint64_t{size}));
  EXPECT_EQ(calls.back(), std::make_tuple(std::string("picture"), uint64_t{size}, uint64_t{size}));
  EXPECT_EQ(otherThreadGotLock, false);
  EXPECT_TRUE(cam->tryLockOperation());
}

// A reply whose length field is below 8 never completes: the camera layer
// reads its limit of attempts at once when the bytes keep coming.
Bytes endlessReply(size_t bytes) { return testsupport::joined({0x01, 0x17, 0x00, 0x00}, Bytes(bytes, 0x00)); }

TEST_F(KolvaTest, FailedTransfersWriteNoFileAndLeaveAnOlderOneAlone) {
  struct Case {
    const char *name;
    size_t pictureSize;
    std::function<void(sim::KolvaState &)> shape;
    size_t requests;     // the camera received
    std::string line;    // logged for the failure
  };
  const size_t big = 500 + 2 * 6500 + 1;
  // The replies are counted from 0, the head, so replyWithoutMarker = 2 spoils the third and the
  // transfer stops after 3 requests. A size of 400 for a picture of 300 bytes fails at the head,
  // which then owes 400. A size of 7001 for 7000 bytes fails at the third request, for offset
  // 7000, which brings nothing.
  const Case cases[] = {
      {"middle piece without the marker", big, [](sim::KolvaState &k) { k.replyWithoutMarker = 2; }, 3, "no picture marker"},
      {"first piece without the marker", big, [](sim::KolvaState &k) { k.replyWithoutMarker = 1; }, 2, "no picture marker"},
      {"head without the marker", big, [](sim::KolvaState &k) { k.replyWithoutMarker = 0; }, 1, "no picture marker"},
      {"no size", big, [](sim::KolvaState &k) { k.omitSize = true; }, 1, "no picture size"},
      {"size without digits", big, [](sim::KolvaState &k) { k.sizeText = ""; }, 1, "no picture size"},
      {"negative size", big, [](sim::KolvaState &k) { k.sizeText = "-5"; }, 1, "no picture size"},
      {"head shorter than the size", 300, [](sim::KolvaState &k) { k.sizeText = "400"; }, 1,
       "picture piece of 300 bytes, asked 400"},
      {"last piece short of the size", 7000, [](sim::KolvaState &k) { k.sizeText = "7001"; }, 3,
       "picture piece of 0 bytes, asked 1"},
      // Not believed: none of it is asked for.
      {"size 0", big, [](sim::KolvaState &k) { k.sizeText = "0"; }, 1, "picture size not believable:0"},
      {"size 2^31-1", big, [](sim::KolvaState &k) { k.sizeText = "2147483647"; }, 1,
       "picture size not believable:2147483647"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes older = testsupport::bytesOf("older picture");
    writeFile("1.jpg", older);
    sim->clearRequests();
    log.clear();
    sim->withState([&](sim::CameraState &s) {
      // Starts from a fresh state, so the shape of the row before is gone; the row's own shape
      // comes last and can override it.
      s.kolva = sim::KolvaState();
      s.kolva.fixedPicture = patternPicture(c.pictureSize);
      c.shape(s.kolva);
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(cam->getKolvaModbusPic(1));
    // Where silence would cost up to 5000 reads of 50 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(sim->requests().size(), c.requests);
    EXPECT_TRUE(log.has(c.line));
    // The older file must survive whole, so nothing may be written under its name before the last
    // piece is in.
    EXPECT_EQ(readFile("1.jpg"), older);
  }
}

TEST_F(KolvaTest, RepliesThatNeverCompleteEndTheTransferWithItsLines) {
  writeFile("1.jpg", testsupport::bytesOf("older picture"));
  // Enough bytes, 51000, that the collector uses up its attempts on data that keeps arriving. The
  // head itself fails here, so "first end" must not be logged.
  sim->scriptReply(endlessReply(50 * 1000 + 1000));
  EXPECT_FALSE(cam->getKolvaModbusPic(1));
  EXPECT_TRUE(log.has("error"));
  EXPECT_FALSE(log.has("first end"));
  EXPECT_EQ(readFile("1.jpg"), testsupport::bytesOf("older picture"));

  // A piece that never completes: its reply is scripted once the head is in.
  setPicture(patternPicture(500 + 6500));
  log.clear();
  sim->clearRequests();
  cam->setProgressCallback([&](const std::string &, uint64_t done, uint64_t) {
    // Scripted from the callback at 500 bytes done, so that the head gets its normal answer and
    // the endless reply meets the next request, the single piece of 6500.
    if (done == 500) sim->scriptReply(endlessReply(5000 * 1000 + 1000));
  });
  EXPECT_FALSE(cam->getKolvaModbusPic(1));
  auto lines = log.lines();
  auto failed = std::find(lines.begin(), lines.end(), "check2 failed");
  ASSERT_NE(failed, lines.end());
  // Checked before the next line is read, since "check2 failed" could be the last one logged.
  ASSERT_NE(failed + 1, lines.end());
  EXPECT_EQ(*(failed + 1), "read failed");
  // The head and the one piece: the failed piece is not asked for again.
  EXPECT_EQ(sim->requests().size(), 2u);
  EXPECT_EQ(readFile("1.jpg"), testsupport::bytesOf("older picture"));
}

TEST_F(KolvaTest, AFileThatCannotBeWrittenFailsTheTransfer) {
  // A directory of that name cannot be opened as a file, whatever rights the test runs with. The
  // picture itself arrives in full, so the failure comes from the writing.
  std::filesystem::create_directory("1.jpg");
  setPicture(patternPicture(300));
  EXPECT_FALSE(cam->getKolvaModbusPic(1));
  EXPECT_TRUE(log.has("write failed"));
}

TEST_F(KolvaTest, LinkLostMidTransferIsTheResultAndWritesNoFile) {
  writeFile("1.jpg", testsupport::bytesOf("older picture"));
  setPicture(patternPicture(500 + 2 * 6500 + 1));
  // The head request (133 bytes) and the first piece request (136 bytes).
  sim->hangUpAfterReceiving(133 + 136);
  EXPECT_EQ(cam->getKolvaModbusPic(1).kind(), camera::ResultKind::linkLost);
  EXPECT_EQ(readFile("1.jpg"), testsupport::bytesOf("older picture"));
}

}  // namespace
