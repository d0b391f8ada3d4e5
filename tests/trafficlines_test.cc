// The traffic as lines: one line per frame with its reading, noise and
// unfinished frames marked, bulk transfers summarised per run, and the text
// and CSV forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/cameraframe.h"
#include "camera/kolva.h"
#include "camera/trafficlines.h"
#include "serial/trafficqueue.h"
#include "support/uploadcamera.h"

namespace {

using camera::Bytes;
using camera::LineDirection;
using camera::TrafficLine;
using serial::TrafficDirection;

// A whole 11-byte frame: the two start bytes AA 5A, address 0x01, command 0x01, the data length 1
// in four little-endian bytes, one data byte 00 and two check bytes. Eight bytes of header, one of
// data and two of check add up to the length 11 that the lines report.
const Bytes kHeartbeatRequest{0xAA, 0x5A, 0x01, 0x01, 0x01, 0, 0, 0, 0x00, 0x5E, 0xFA};

// The last argument is the address, which the readings show as 地址 0x01. The frame is ten bytes
// longer than its data, so tests that count bytes must use the size of the result.
Bytes frame(uint8_t command, const Bytes &data) {
  return camera::buildFrame(command, static_cast<uint32_t>(data.size()), data.data(), 0x01);
}

// The builder with the port opened at 0 and the wall clock at the steady one.
class Lines {
 public:
  // The lines that portOpened returns are dropped here, so the counts in these tests cover traffic
  // alone, without the note for the opened port.
  Lines() { builder.portOpened(0, "opened"); }
  // The run passed to add points into bytes instead of copying them, so bytes must live until add
  // returns. One call stands for one write or one read, and that boundary matters to how raw data
  // is split.
  void run(TrafficDirection direction, int64_t atUs, const Bytes &bytes) {
    append(builder.add(serial::TrafficRun{direction, atUs, bytes.data(), bytes.size(), "op"}));
  }
  void send(int64_t atUs, const Bytes &bytes) { run(TrafficDirection::written, atUs, bytes); }
  void receive(int64_t atUs, const Bytes &bytes) { run(TrafficDirection::read, atUs, bytes); }
  // Ends whatever the builder still holds open, such as an unfinished frame or a running transfer,
  // so it has to come after the last run. It returns a reference to a member, so the Lines object
  // must outlive its use.
  const std::vector<TrafficLine> &finish() {
    append(builder.finish());
    return lines;
  }
  void append(const std::vector<TrafficLine> &more) { lines.insert(lines.end(), more.begin(), more.end()); }

  camera::TrafficLineBuilder builder{0, 0};
  std::vector<TrafficLine> lines;
};

TEST(TrafficLines, FramesBecomeOneLineEachWithTheirReading) {
  // Flipping the last byte spoils the check but leaves the header and length intact, so the frame
  // still ends where it should and is named readItem while being marked as an error.
  Bytes badCrc = frame(0x02, {0x0F, 0x00, 0x32});
  badCrc.back() ^= 0xFF;
  struct Expected {
    LineDirection direction;
    std::string command;
    bool error;
    // Matched as a substring, so a case states just the part of the reading it is about.
    std::string readingPart;
  };
  struct Case {
    const char *name;
    std::vector<std::pair<TrafficDirection, Bytes>> runs;
    std::vector<Expected> lines;
  };
  // In the Kolva cases 长度 counts 8 bytes more than the body: a body of 13 bytes reads 21 and one
  // of 4 bytes reads 12.
  const Case cases[] = {
      {"heartbeat exchange",
       {{TrafficDirection::written, kHeartbeatRequest}, {TrafficDirection::read, frame(0x01, {0x01})}},
       {{LineDirection::sent, "heartbeat", false, "heartbeat · 地址 0x01 · 长度 1 · 数据 00 · 校验正确"},
        {LineDirection::received, "heartbeat", false, "heartbeat · 地址 0x01 · 长度 1 · 数据 01 · 校验正确"}}},
      {"wrong checksum", {{TrafficDirection::read, badCrc}}, {{LineDirection::received, "readItem", true, "校验错误"}}},
      {"noise before a reply",
       {{TrafficDirection::read, {0x00, 0x13}}, {TrafficDirection::read, frame(0x01, {0x01})}},
       {{LineDirection::received, "", true, "噪声 / 不完整 · 2 字节不成帧"},
        {LineDirection::received, "heartbeat", false, "校验正确"}}},
      {"a reply cut short, then the next request",
       {{TrafficDirection::read, {0xAA, 0x5A, 0x01, 0x02, 0x03, 0, 0, 0}}, {TrafficDirection::written, kHeartbeatRequest}},
       {{LineDirection::received, "readItem", true, "噪声 / 不完整 · 未完成的帧 readItem"},
        {LineDirection::sent, "heartbeat", false, "校验正确"}}},
      {"refused status", {{TrafficDirection::read, frame(0x03, {0x0F, 0x01})}},
       {{LineDirection::received, "writeItem", true, "状态 0x01 拒绝"}}},
      {"item read accepted", {{TrafficDirection::read, frame(0x02, {0x0F, 0x00, 0x32})}},
       {{LineDirection::received, "readItem", false, "数据 0F 00 32"}}},
      {"discarded bytes", {{TrafficDirection::discarded, frame(0x01, {0x01})}},
       {{LineDirection::discarded, "heartbeat", false, "heartbeat"}}},
      {"Kolva request",
       {{TrafficDirection::written, camera::buildKolvaRequest(Bytes{'{', '}'})}},
       {{LineDirection::sent, "kolva", false, "Kolva · 长度 "}}},
      // A body's control characters are escaped, so the line stays text.
      {"Kolva reply with control characters",
       {{TrafficDirection::read, camera::buildKolvaRequest(Bytes{'{', '"', 'v', '"', ':', '"', 0x00, 0x1B, '[', '2', 'J', '"', '}'})}},
       {{LineDirection::received, "kolva", false, R"(Kolva · 长度 21 · {"v":"\x00\x1b[2J"} · )"}}},
      {"Kolva reply that is not text",
       {{TrafficDirection::read, camera::buildKolvaRequest(Bytes{'{', 0xFF, 0xFE, '}'})}},
       {{LineDirection::received, "kolva", false, "Kolva · 长度 12 · 二进制 4 字节 · "}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new builder for each case, so an unfinished frame of one case can't run into the next.
    Lines l;
    int64_t at = 1000;
    // The time is raised before it is used, so the runs arrive at 2000, 3000 and so on. Each case
    // yields one line per run in the same order, which is why line i is expected at 2000 + 1000 *
    // i. A case whose runs and lines don't pair up would break that check.
    for (const auto &[direction, bytes] : c.runs) l.run(direction, at += 1000, bytes);
    const std::vector<TrafficLine> &lines = l.finish();
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(lines[i].direction, c.lines[i].direction);
      EXPECT_EQ(lines[i].command, c.lines[i].command);
      EXPECT_EQ(lines[i].error, c.lines[i].error);
      EXPECT_NE(lines[i].reading.find(c.lines[i].readingPart), std::string::npos) << lines[i].reading;
      EXPECT_EQ(lines[i].sinceOpenUs, 2000 + 1000 * int64_t(i));
      ASSERT_TRUE(lines[i].bytes);
      EXPECT_EQ(lines[i].length, lines[i].bytes->size());
    }
  }
}

TEST(TrafficLines, RawChunksOfAnUploadBecomeOneSummaryLine) {
  Lines l;
  l.send(1000, frame(0x1B, {0x00, 0x10}));
  l.receive(2000, frame(0x1B, {0x00, 0, 0, 0, 0}));
  const Bytes chunk(512, 0x55);
  for (int i = 0; i < 2000; ++i) l.send(10'000 + i * 1000, chunk);
  // While chunks keep coming the run is still open and has produced no line. Its growing length
  // can be read through openRun: 2000 * 512 = 1,024,000 bytes here.
  ASSERT_NE(l.builder.openRun(), nullptr);
  EXPECT_EQ(l.builder.openRun()->length, 2000u * 512);
  l.receive(3'000'000, frame(0x1B, {0x00}));
  const std::vector<TrafficLine> &lines = l.finish();
  ASSERT_EQ(lines.size(), 4u);
  const TrafficLine &run = lines[2];
  EXPECT_TRUE(run.summary);
  EXPECT_FALSE(run.error);
  EXPECT_EQ(run.command, "raw");
  EXPECT_EQ(run.items, 2000u);
  EXPECT_EQ(run.length, 2000u * 512);
  // The line keeps the full bytes of the run although its hex text is cut short.
  EXPECT_EQ(run.bytes->size(), 2000u * 512);
  // Three characters per shown byte, plus room for a space and the ellipsis, which takes three
  // bytes in UTF-8.
  EXPECT_LE(run.hex.size(), 3 * camera::kHexShown + 4);
  EXPECT_NE(run.reading.find("原始数据 · 2000 块 · 偏移 0 · 长度 1024000 字节 · 速率 "), std::string::npos)
      << run.reading;
}

TEST(TrafficLines, AFrameStartInRawDataEndsWithItsWrite) {
  Lines l;
  // A header announcing a megabyte of data, by chance inside a chunk.
  Bytes startsAFrame(512, 0x55);
  // The length bytes 00 00 10 00 are little-endian, 0x00100000 = 1,048,576. A reader that waited
  // for that much data would swallow the chunks that follow and the heartbeat too.
  const Bytes header{0xAA, 0x5A, 0x01, 0x01, 0x00, 0x00, 0x10, 0x00};
  std::copy(header.begin(), header.end(), startsAFrame.begin() + 100);
  const Bytes chunk(512, 0x55);
  l.send(1000, chunk);
  l.send(2000, startsAFrame);
  for (int i = 0; i < 3; ++i) {
    l.send(3000 + i * 1000, chunk);
    ASSERT_NE(l.builder.openRun(), nullptr);
    // Two writes came before the loop, so the run holds 3, 4 and then 5 chunks. The false frame
    // start must neither close the run nor hold bytes back from its length.
    EXPECT_EQ(l.builder.openRun()->length, (3u + i) * 512);
  }
  // A complete frame in a write of its own ends the raw run, which leaves 5 * 512 = 2560 bytes on
  // the first line and the 11 bytes of the heartbeat on the second.
  l.send(10'000, kHeartbeatRequest);
  const std::vector<TrafficLine> &lines = l.finish();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].command, "raw");
  EXPECT_EQ(lines[0].length, 5u * 512);
  EXPECT_FALSE(lines[0].error);
  EXPECT_EQ(lines[1].command, "heartbeat");
  EXPECT_EQ(lines[1].length, kHeartbeatRequest.size());
}

TEST(TrafficLines, ChunksWithTheirAnswersAreOneRunAndABadAnswerSplitsIt) {
  Lines l;
  // Here the file data travels in frames: 1024 data bytes make a frame of 1034, and the summary's
  // length and offset count whole frames, 10 * 1034 = 10,340.
  const Bytes chunk = frame(0x1E, Bytes(1024, 0x11));
  for (int i = 0; i < 10; ++i) {
    l.send(1000 + i * 100, chunk);
    l.receive(1050 + i * 100, frame(0x1E, {0x00}));
  }
  // One flipped bit makes the check fail. Good answers are merely counted in the run's 应答, but
  // this one needs a line of its own, so the run is closed before it.
  Bytes bad = frame(0x1E, {0x00});
  bad.back() ^= 0x01;
  l.receive(3000, bad);
  l.send(4000, chunk);
  const std::vector<TrafficLine> &lines = l.finish();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].reading.find("v1AppData · 地址 0x01 · 10 块 · 偏移 0 · 长度 " +
                                  std::to_string(10 * chunk.size()) + " 字节"),
            std::string::npos)
      << lines[0].reading;
  EXPECT_NE(lines[0].reading.find("应答 10"), std::string::npos);
  EXPECT_TRUE(lines[1].error);
  // The transfer goes on after the bad answer: its next run starts where the first ended.
  EXPECT_NE(lines[2].reading.find("偏移 " + std::to_string(10 * chunk.size())), std::string::npos)
      << lines[2].reading;
}

TEST(TrafficLines, AQuietLineEndsAnUnfinishedReply) {
  Lines l;
  l.receive(1000, {0xAA, 0x5A, 0x01, 0x02, 0x03, 0, 0, 0});
  // The header announces three data bytes that never arrive. The limit is inclusive: one
  // microsecond short of kQuietUs gives no line, and exactly kQuietUs after the last bytes ends
  // the frame as an error.
  EXPECT_TRUE(l.builder.quiet(1000 + camera::kQuietUs - 1).empty());
  const std::vector<TrafficLine> lines = l.builder.quiet(1000 + camera::kQuietUs);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].error);
}

TEST(TrafficLines, TextAndCsvForms) {
  TrafficLine line;
  line.direction = LineDirection::received;
  line.sinceOpenUs = 12'345;
  line.length = 3;
  line.hex = "01 02 03";
  line.reading = R"(Kolva · {"a":1})";
  const std::string text = camera::lineText(line);
  // 12,345 microseconds are written as milliseconds with three decimals.
  EXPECT_EQ(text.substr(0, 8), "12.345  ");
  // The "-" takes the place of the operation's name, which this line doesn't have.
  EXPECT_NE(text.find("  收  -  3  01 02 03  Kolva · {\"a\":1}"), std::string::npos) << text;
  const std::string csv = camera::lineCsv(line);
  // Quotes inside a CSV field are doubled, so the JSON body stays one field.
  EXPECT_NE(csv.find(R"("收","-","3","01 02 03","Kolva · {""a"":1}")"), std::string::npos) << csv;
  EXPECT_EQ(camera::hexText(kHeartbeatRequest.data(), kHeartbeatRequest.size(), 3), "AA 5A 01 …");
}

// A real upload through the camera's own observer: its file data is one
// summary line, not a line per chunk; a resumed upload's line says the
// offset it begins at.
class UploadLinesTest : public testsupport::UploadCameraTest, public ::testing::WithParamInterface<testsupport::Kind> {};

TEST_P(UploadLinesTest, TheFileDataIsOneSummaryLine) {
  const testsupport::Kind kind = GetParam();
  // A raw upload is also run with 60,000 bytes already held, which leaves 40,000 of the 100,000 to
  // send.
  const std::vector<size_t> heldCounts =
      testsupport::isRaw(kind) ? std::vector<size_t>{0, 60'000} : std::vector<size_t>{0};
  for (const size_t heldBefore : heldCounts) {
    SCOPED_TRACE(heldBefore);
    startFor(kind);
    auto queue = std::make_shared<serial::TrafficQueue>(1 << 16, size_t(16) << 20);
    cam->setTrafficObserver(queue);
    const Bytes file = testsupport::testFile(100'000);
    if (heldBefore) holdBefore(kind, file, heldBefore);
    ASSERT_TRUE(run(kind, testsupport::writeFile("upload.bin", file)));
    cam->setTrafficObserver(nullptr);

    camera::TrafficLineBuilder builder(0);
    std::vector<TrafficLine> lines = builder.portOpened(0, "opened");
    serial::TrafficQueue::Batch batch = queue->take();
    // A lost entry would make the sums below meaningless, so the test stops here.
    ASSERT_EQ(batch.lost, 0u);
    for (const auto &e : batch.entries) {
      std::vector<TrafficLine> more =
          builder.add(serial::TrafficRun{e.direction, e.timestampUs, e.bytes.data(), e.bytes.size(), e.operation});
      lines.insert(lines.end(), more.begin(), more.end());
    }
    std::vector<TrafficLine> rest = builder.finish();
    lines.insert(lines.end(), rest.begin(), rest.end());

    std::vector<const TrafficLine *> summaries;
    for (const TrafficLine &l : lines) {
      EXPECT_FALSE(l.error) << camera::lineText(l);
      // These pointers point into lines, which must not grow after this loop begins.
      if (l.summary) summaries.push_back(&l);
    }
    EXPECT_LT(lines.size(), 40u);
    ASSERT_EQ(summaries.size(), 1u);
    const TrafficLine &data = *summaries.front();
    EXPECT_EQ(data.direction, LineDirection::sent);
    if (kind == testsupport::Kind::appV1) {
      EXPECT_EQ(data.command, "v1AppData");
      // Rounded up to whole chunks: (100,000 + 1023) / 1024 = 98, the last one partly filled.
      EXPECT_EQ(data.items, (file.size() + 1023) / 1024);
      EXPECT_NE(data.reading.find("应答 " + std::to_string(data.items)), std::string::npos) << data.reading;
    } else {
      EXPECT_EQ(data.command, "raw");
      EXPECT_EQ(data.length, file.size() - heldBefore);
      EXPECT_EQ(*data.bytes, Bytes(file.begin() + std::ptrdiff_t(heldBefore), file.end()));
      // The space after the number keeps offset 60000 from matching a longer number that begins
      // the same way.
      EXPECT_NE(data.reading.find("偏移 " + std::to_string(heldBefore) + " "), std::string::npos) << data.reading;
    }
  }
}

// The kind's name becomes the end of the test's name, so it must be unique and made of characters
// gtest accepts there.
INSTANTIATE_TEST_SUITE_P(Uploads, UploadLinesTest,
                         ::testing::Values(testsupport::Kind::app, testsupport::Kind::model,
                                           testsupport::Kind::appV1),
                         [](const auto &info) { return std::string(testsupport::kindName(info.param)); });

}  // namespace
