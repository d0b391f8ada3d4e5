// The four uploads against the simulated camera, through the real serial
// layer: what the camera holds afterwards, byte for byte, and what it was sent.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "camera/md5.h"
#include "camera/upload.h"
#include "sim/simframe.h"
#include "support/uploadcamera.h"

namespace {

using testsupport::Bytes;
using testsupport::Kind;
using testsupport::kindName;
using testsupport::joined;
using testsupport::littleEndian;
using testsupport::readLe;
using testsupport::prefix;
using testsupport::testFile;
using testsupport::writeFile;
using Clock = std::chrono::steady_clock;

// The chunk plans of the uploads: raw chunks of 512, V1 data frames of 1024.
TEST(UploadPlan, ChunksFromTheResumeOffset) {
  struct Case {
    uint32_t from, size, limit;
    std::vector<std::pair<uint32_t, uint32_t>> chunks;
  };
  const Case cases[] = {
      {0, 1000, 512, {{0, 512}, {512, 488}}},
      {600, 1000, 512, {{600, 400}}},
      {1000, 1000, 512, {}},
      {1001, 1000, 512, {}},
      {0, 0, 512, {}},
      {0, 1024, 512, {{0, 512}, {512, 512}}},
      {0, 2500, 1024, {{0, 1024}, {1024, 1024}, {2048, 452}}},
      {0xFFFFFF00u, 0xFFFFFFFFu, 512, {{0xFFFFFF00u, 0xFF}}},
  };
  for (const auto &c : cases) {
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    EXPECT_TRUE(camera::forEachChunk(c.from, c.size, c.limit, [&](uint32_t at, uint32_t n) {
      seen.emplace_back(at, n);
      return true;
    }));
    EXPECT_EQ(seen, c.chunks) << c.from << " " << c.size;
  }
  int calls = 0;
  EXPECT_FALSE(camera::forEachChunk(0, 2000, 512, [&](uint32_t, uint32_t) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
}

enum class Outcome { succeeds, fails, cannotOpen };

using Answers = void (*)(sim::UploadState &);

constexpr size_t kNoFile = SIZE_MAX;
constexpr size_t kFolder = SIZE_MAX - 1;
// A camera that checks a whole file this long answers within the tool's pause
// after the query.
constexpr int kQuickCheckMs = int(testsupport::kShortPause.count() / 4);

struct UploadCase {
  const char *name;
  Kind kind;
  size_t fileSize;    // kNoFile: the path names no file; kFolder: a folder
  size_t heldBefore;  // the camera already holds this much of the file
  Answers answers;    // how the camera answers; null: as it is
  Bytes queryReply;   // non-empty: the query is answered with these data bytes
  Outcome outcome;
  const char *raised;  // text raised, for Outcome::cannotOpen
  size_t dataSent;     // file bytes that reached the camera
  size_t heldAfter;    // the camera holds this much of the file afterwards
  const char *line;    // a line the update logs; "" for none
  const char *absent;  // a line it must not log; "" for none
};

void PrintTo(const UploadCase &c, std::ostream *os) { *os << kindName(c.kind) << "_" << c.name; }


const UploadCase kCases[] = {
    // Full, resumed, already whole, empty.
    {"FullFromZero", Kind::firmware, 1000, 0, nullptr, {}, Outcome::succeeds, "", 1000, 1000, "fireware can update,offset is 0", ""},
    {"FullFromZero", Kind::app, 1000, 0, nullptr, {}, Outcome::succeeds, "", 1000, 1000, "can update,offset is 0", ""},
    {"FullFromZero", Kind::model, 1000, 0, nullptr, {}, Outcome::succeeds, "", 1000, 1000, "update end-result:0  type:\x01", ""},
    {"FullFromZero", Kind::appV1, 1000, 0, nullptr, {}, Outcome::succeeds, "", 1000, 1000, "packageResult:0", ""},
    {"SeveralChunks", Kind::app, 2500, 0, nullptr, {}, Outcome::succeeds, "", 2500, 2500, "offset:0", ""},
    {"SeveralChunks", Kind::appV1, 2500, 0, nullptr, {}, Outcome::succeeds, "", 2500, 2500, "data offset:2048", ""},
    {"ResumeFrom600", Kind::firmware, 1000, 600, nullptr, {}, Outcome::succeeds, "", 400, 1000, "fireware offset:600", ""},
    {"ResumeFrom600", Kind::app, 1000, 600, nullptr, {}, Outcome::succeeds, "", 400, 1000, "can update,offset is 600", ""},
    {"ResumeFrom600", Kind::model, 1000, 600, nullptr, {}, Outcome::succeeds, "", 400, 1000, "can update2,offset is 600", ""},
    {"ResumeFrom600", Kind::appV1, 1000, 600, nullptr, {}, Outcome::succeeds, "", 400, 1000, "data offset:600", ""},
    {"AlreadyWhole", Kind::firmware, 1000, 1000, nullptr, {}, Outcome::succeeds, "", 0, 1000, "fireware offset:1000", ""},
    {"AlreadyWhole", Kind::app, 1000, 1000, nullptr, {}, Outcome::succeeds, "", 0, 1000, "can update,offset is 1000", ""},
    {"AlreadyWhole", Kind::model, 1000, 1000, nullptr, {}, Outcome::succeeds, "", 0, 1000, "can update2,offset is 1000", ""},
    {"AlreadyWhole", Kind::appV1, 1000, 1000, nullptr, {}, Outcome::succeeds, "", 0, 1000, "after data-send2", "data offset:1000"},
    // A camera that checks a whole file quickly answers inside the tool's
    // pause after the query: that closing frame is the upload's result.
    {"AlreadyWholeQuickCheck", Kind::app, 1000, 1000, [](sim::UploadState &u) { u.checkMs = kQuickCheckMs; }, {},
     Outcome::succeeds, "", 0, 1000, "can update,offset is 1000", "update-end failed"},
    {"AlreadyWholeQuickCheck", Kind::model, 1000, 1000, [](sim::UploadState &u) { u.checkMs = kQuickCheckMs; }, {},
     Outcome::succeeds, "", 0, 1000, "update end-result:0  type:\x01", ""},
    {"EmptyFile", Kind::firmware, 0, 0, nullptr, {}, Outcome::succeeds, "", 0, 0, "md5Value:d41d8cd98f00b204e9800998ecf8427e", ""},
    {"EmptyFile", Kind::app, 0, 0, nullptr, {}, Outcome::succeeds, "", 0, 0, "md5Value2:d41d8cd98f00b204e9800998ecf8427e", ""},
    {"EmptyFile", Kind::model, 0, 0, nullptr, {}, Outcome::succeeds, "", 0, 0, "fsize:0", ""},
    {"EmptyFile", Kind::appV1, 0, 0, nullptr, {}, Outcome::succeeds, "", 0, 0, "packageResult:0", ""},

    // A file that cannot be opened: nothing goes on the line.
    {"NoFile", Kind::firmware, kNoFile, 0, nullptr, {}, Outcome::cannotOpen, "file cant open in firewareUpdate", 0, 0, "", "fsize:0"},
    {"NoFile", Kind::app, kNoFile, 0, nullptr, {}, Outcome::cannotOpen, "file cant open in appUpdate", 0, 0, "", ""},
    {"NoFile", Kind::model, kNoFile, 0, nullptr, {}, Outcome::cannotOpen, "file cant open in appUpdate", 0, 0, "", ""},
    {"NoFile", Kind::appV1, kNoFile, 0, nullptr, {}, Outcome::fails, "", 0, 0, "appupdate2 file cant open", ""},
    {"Folder", Kind::app, kFolder, 0, nullptr, {}, Outcome::cannotOpen, "file cant open in appUpdate", 0, 0, "", "fsize:"},
    {"Folder", Kind::appV1, kFolder, 0, nullptr, {}, Outcome::fails, "", 0, 0, "appupdate2 file cant open", "fsize:"},

    // The camera refuses.
    {"ModelQueryRefused", Kind::model, 1000, 0, [](sim::UploadState &u) { u.modelQueryType = 0x00; }, {},
     Outcome::fails, "", 0, 0, "cant update:0  0", "offset:0"},
    {"ModelStatusRefused", Kind::model, 1000, 0, [](sim::UploadState &u) { u.modelQueryStatus = 0x03; }, {},
     Outcome::fails, "", 0, 0, "cant update:3  1", ""},
    // A non-zero status only changes the line: the data still goes, and the
    // firmware update, which reads no closing frame, reports success.
    {"NonZeroStatusStillSends", Kind::firmware, 1000, 0, [](sim::UploadState &u) { u.queryStatus = 0x02; }, {},
     Outcome::succeeds, "", 1000, 0, "fireware cant update", ""},
    {"NonZeroStatusStillSends", Kind::app, 1000, 0, [](sim::UploadState &u) { u.queryStatus = 0x02; }, {},
     Outcome::fails, "", 1000, 0, "cant update", ""},
    {"V1StatusRefused", Kind::appV1, 1000, 0, [](sim::UploadState &u) { u.v1QueryStatus = 0x01; }, {},
     Outcome::fails, "", 0, 0, "cant update", "after data-send"},
    {"NoClosingFrame", Kind::app, 1000, 0, [](sim::UploadState &u) { u.closingFrame = false; u.closingNoise = 512; }, {},
     Outcome::fails, "", 1000, 1000, "appupdate update-end failed", ""},
    {"NoClosingFrame", Kind::model, 1000, 0, [](sim::UploadState &u) { u.closingFrame = false; u.closingNoise = 512; }, {},
     Outcome::fails, "", 1000, 1000, "modelupdate update-end failed2", ""},
    {"BadClosingStatus", Kind::app, 1000, 0, [](sim::UploadState &u) { u.closingStatus = 0x05; }, {},
     Outcome::fails, "", 1000, 1000, "offset:0", ""},
    {"BadClosingStatus", Kind::model, 1000, 0, [](sim::UploadState &u) { u.closingStatus = 0x05; }, {},
     Outcome::fails, "", 1000, 1000, "update end-result:5  type:\x01", ""},
    // Closing and end replies too short to hold what is read from them.
    {"ClosingReplyWithoutData", Kind::app, 1000, 0, [](sim::UploadState &u) { u.closingData = Bytes{}; }, {},
     Outcome::fails, "", 1000, 1000, "end reply too short, size:10", ""},
    {"ClosingReplyWithoutStatus", Kind::model, 1000, 0, [](sim::UploadState &u) { u.closingData = Bytes{0x01}; }, {},
     Outcome::fails, "", 1000, 1000, "end reply too short, size:11", "update end-result"},
    {"EndReplyWithoutData", Kind::appV1, 1000, 0, [](sim::UploadState &u) { u.v1EndReply = Bytes{}; }, {},
     Outcome::fails, "", 1000, 1000, "continue last cmd", "now packageResult"},
    {"PackageResultOne", Kind::appV1, 1000, 0, [](sim::UploadState &u) { u.v1PackageResult = 1; }, {},
     Outcome::succeeds, "", 1000, 1000, "packageResult:1", ""},
    {"PackageResultTwo", Kind::appV1, 1000, 0, [](sim::UploadState &u) { u.v1PackageResult = 2; }, {},
     Outcome::fails, "", 1000, 1000, "now packageResult:2", "packageResult:2"},

    // Replies that cannot be used: too short to hold status and offset, or an
    // offset past the end of the file.
    {"QueryReplyTooShort", Kind::firmware, 1000, 0, nullptr, {0x00, 0x00, 0x00, 0x00}, Outcome::fails, "", 0, 0,
     "query reply too short, size:14", "fireware offset:0"},
    {"QueryReplyTooShort", Kind::app, 1000, 0, nullptr, {0x00}, Outcome::fails, "", 0, 0,
     "query reply too short, size:11", "offset:0"},
    {"QueryReplyTooShort", Kind::model, 1000, 0, nullptr, {0x01, 0x00, 0x00, 0x00, 0x00}, Outcome::fails, "", 0, 0,
     "query reply too short, size:15", "offset:0"},
    {"QueryReplyOf12Bytes", Kind::appV1, 1000, 0, nullptr, {0x01, 0x00}, Outcome::fails, "", 0, 0, "",
     "can update,offset is 0"},
    {"QueryReplyOf15Bytes", Kind::appV1, 1000, 0, nullptr, {0x01, 0x00, 0x00, 0x00, 0x00}, Outcome::fails, "", 0, 0,
     "", "can update,offset is 0"},
    {"OffsetPastTheEnd", Kind::firmware, 1000, 0, nullptr, joined({0x00}, littleEndian(1001, 4)), Outcome::fails, "", 0, 0,
     "offset beyond the file, size:1000", ""},
    {"OffsetPastTheEnd", Kind::app, 1000, 0, nullptr, joined({0x00}, littleEndian(1001, 4)), Outcome::fails, "", 0, 0,
     "offset beyond the file, size:1000", ""},
    {"OffsetPastTheEnd", Kind::model, 1000, 0, nullptr, joined({0x01, 0x00}, littleEndian(5000, 4)), Outcome::fails, "", 0, 0,
     "offset beyond the file, size:1000", ""},
    {"OffsetPastTheEnd", Kind::appV1, 1000, 0, nullptr, joined({0x01, 0x00}, littleEndian(1001, 4)), Outcome::fails, "", 0, 0,
     "after data-send3", "after data-send2"},
};

class UploadCaseTest : public testsupport::UploadCameraTest, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(UploadCaseTest, CameraHoldsWhatWasSent) {
  const UploadCase &c = GetParam();
  startFor(c.kind);
  const bool noFile = c.fileSize == kNoFile || c.fileSize == kFolder;
  const Bytes file = testFile(noFile ? 0 : c.fileSize);
  std::string path = c.fileSize == kNoFile ? "no-such-file.bin" : "folder.bin";
  if (c.fileSize == kFolder)
    std::filesystem::create_directories(path);
  else if (!noFile)
    path = writeFile("upload.bin", file);
  if (c.heldBefore > 0) holdBefore(c.kind, file, c.heldBefore);
  if (c.answers) answers(c.answers);
  if (!c.queryReply.empty()) {
    if (c.kind == Kind::appV1)
      answers([&](sim::UploadState &u) { u.v1QueryReply = c.queryReply; });
    else
      sim->scriptReply(sim::encodeFrame(1, testsupport::queryCommand(c.kind), c.queryReply));
  }
  markSent();

  switch (c.outcome) {
    case Outcome::succeeds: EXPECT_TRUE(run(c.kind, path)); break;
    case Outcome::fails: EXPECT_FALSE(run(c.kind, path)); break;
    case Outcome::cannotOpen: {
      const camera::Result<> sent = run(c.kind, path);
      EXPECT_EQ(sent.kind(), camera::ResultKind::fileError);
      EXPECT_EQ(sent.detail(), c.raised);
      break;
    }
  }

  EXPECT_EQ(dataSent(c.kind), c.dataSent);
  EXPECT_EQ(held(c.kind), prefix(file, c.heldAfter));
  if (noFile) {
    EXPECT_EQ(sim->bytesReceived(), 0u);
  }
  if (*c.line) {
    EXPECT_TRUE(log.has(c.line)) << c.line;
  }
  if (*c.absent) {
    EXPECT_FALSE(log.has(c.absent)) << c.absent;
  }
  if (c.kind == Kind::appV1) {
    // Data frames cover the rest of the file in order, 1024 bytes but the last.
    uint32_t at = static_cast<uint32_t>(c.heldBefore);
    for (const auto &f : dataFramesV1()) {
      EXPECT_EQ(readLe(f.data, 0, 4), at);
      const uint32_t n = readLe(f.data, 4, 4);
      EXPECT_EQ(f.data.size(), 8 + size_t(n));
      EXPECT_EQ(n, std::min<size_t>(1024, file.size() - at));
      at += n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Uploads, UploadCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UploadCase> &info) {
                           return std::string(kindName(info.param.kind)) + "_" + info.param.name;
                         });

class QueryFrameTest : public testsupport::UploadCameraTest {};

// The query names the file by size and MD5 (checked with the simulator's own
// digest), the model query also by its type byte and name.
TEST_F(QueryFrameTest, QueryFramesAndTheirLogLines) {
  const Bytes file = testFile(4);
  const std::string path = writeFile("four.bin", file);
  const sim::Md5Digest md5 = sim::md5Of(file);
  const Bytes id = joined(littleEndian(4, 4), Bytes(md5.begin(), md5.end()));
  struct Case {
    Kind kind;
    Bytes data;
    const char *firstByteLine;
  };
  // The firmware last: the camera restarts after it.
  const Case cases[] = {
      {Kind::model, joined(joined({0x01}, id), Bytes{'m', 'o', 'd', 'e', 'l', '_', 'v', '1'}), "every:aa"},
      {Kind::app, id, "every:aa"},
      {Kind::firmware, id, "cert:170"},
  };
  startFor(Kind::firmware);
  for (const auto &c : cases) {
    SCOPED_TRACE(kindName(c.kind));
    // The application upload before restarts the camera: wait until it answers.
    for (int i = 0; i < 50 && !cam->testHeartBeat().ok(); ++i) {
    }
    sim->clearRequests();
    log.clear();
    EXPECT_TRUE(run(c.kind, path));
    auto sent = requestsFor(testsupport::queryCommand(c.kind));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, c.data);
    EXPECT_TRUE(sent[0].crcOk);
    EXPECT_EQ(log.count(c.firstByteLine), 1u);
    // One line per byte of the frame, in order.
    const std::string label = c.kind == Kind::firmware ? "cert:" : "every:";
    std::vector<std::string> byteLines;
    for (const auto &line : log.lines())
      if (line.rfind(label, 0) == 0) byteLines.push_back(line);
    ASSERT_EQ(byteLines.size(), sent[0].raw.size());
    for (size_t i = 0; i < byteLines.size(); ++i) {
      char expected[16];
      std::snprintf(expected, sizeof expected, c.kind == Kind::firmware ? "%d" : "%x", sent[0].raw[i]);
      EXPECT_EQ(byteLines[i], label + expected);
    }
  }
  EXPECT_EQ(cases[0].data.size(), 29u);
}

// A cut line costs nothing but a restart: the camera keeps what arrived, and
// the next upload on a new port sends only the rest.
class HangUpTest : public testsupport::UploadCameraTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(HangUpTest, ResumesOnANewPortAndSendsOnlyTheMissingBytes) {
  const Kind kind = GetParam();
  startFor(kind);
  // Larger than the pty buffers, so the line is cut while the tool still writes.
  const Bytes file = testFile(256 * 1024, 7);
  const std::string path = writeFile("big.bin", file);
  const size_t queryBytes = 10 + 20 + (kind == Kind::model ? 1 + std::string(testsupport::kModelName).size() : 0) +
                            (kind == Kind::appV1 ? 1 + std::string(testsupport::kV1FileName).size() : 0);
  // V1: five queries and two whole data frames, then a cut inside the third.
  const size_t cutAt = isRaw(kind) ? queryBytes + 3000 : 5 * queryBytes + 2 * (10 + 8 + 1024) + 300;
  const size_t heldAtCut = isRaw(kind) ? 3000 : 2048;
  sim->hangUpAfterReceiving(cutAt);
  EXPECT_EQ(run(kind, path).kind(), camera::ResultKind::linkLost);
  EXPECT_EQ(held(kind), prefix(file, heldAtCut));

  sim->reopen();
  cam.reset();
  openCamera();
  markSent();
  EXPECT_TRUE(run(kind, path));
  const Bytes whole = held(kind);
  EXPECT_EQ(sim::md5Of(whole), sim::md5Of(file));
  EXPECT_EQ(whole, file);
  EXPECT_EQ(dataSent(kind), file.size() - heldAtCut);
  if (kind == Kind::appV1) {
    auto frames = dataFramesV1();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(readLe(frames.front().data, 0, 4), heldAtCut);
  }
}

INSTANTIATE_TEST_SUITE_P(Uploads, HangUpTest,
                         ::testing::Values(Kind::firmware, Kind::app, Kind::model, Kind::appV1),
                         [](const ::testing::TestParamInfo<Kind> &info) { return kindName(info.param); });

// A file larger than the read buffers (the digest's 512-byte blocks, the
// stdio buffer, the chunks), sent from a resume offset that is none of their
// multiples: the query names it by its own size and MD5, and the camera ends
// up with it byte for byte, sent once.
struct LargeFile {
  Kind kind;
  size_t heldBefore;
};

void PrintTo(const LargeFile &c, std::ostream *os) { *os << kindName(c.kind) << "_" << c.heldBefore; }

class LargeFileTest : public testsupport::UploadCameraTest, public ::testing::WithParamInterface<LargeFile> {};

TEST_P(LargeFileTest, DigestAndBytesSentAreTheFiles) {
  const LargeFile &c = GetParam();
  startFor(c.kind);
  const Bytes file = testFile(3 * 65536 + 777, 11);
  const std::string path = writeFile("large.bin", file);
  if (c.heldBefore > 0) holdBefore(c.kind, file, c.heldBefore);
  markSent();
  ASSERT_TRUE(run(c.kind, path));
  const sim::Md5Digest md5 = sim::md5Of(file);
  const auto queries = requestsFor(testsupport::queryCommand(c.kind));
  ASSERT_FALSE(queries.empty());
  const size_t at = c.kind == Kind::firmware || c.kind == Kind::app ? 0 : 1;
  ASSERT_GE(queries[0].data.size(), at + 20);
  EXPECT_EQ(readLe(queries[0].data, at, 4), file.size());
  EXPECT_EQ(Bytes(queries[0].data.begin() + at + 4, queries[0].data.begin() + at + 20), Bytes(md5.begin(), md5.end()));
  EXPECT_EQ(held(c.kind), file);
  EXPECT_EQ(dataSent(c.kind), file.size() - c.heldBefore);
}

INSTANTIATE_TEST_SUITE_P(Uploads, LargeFileTest,
                         ::testing::Values(LargeFile{Kind::firmware, 0}, LargeFile{Kind::app, 70001},
                                           LargeFile{Kind::model, 0}, LargeFile{Kind::appV1, 70001}),
                         [](const ::testing::TestParamInfo<LargeFile> &info) {
                           return std::string(kindName(info.param.kind)) + "_" + std::to_string(info.param.heldBefore);
                         });

// The file changes size while it is sent: the upload fails with a line that
// says so, the camera holds the part of the file sent so far and nothing
// else, and a retry (the line kept quiet for the camera's raw receive) sends
// the file as it is now.
struct FileChange {
  Kind kind;
  bool truncated;  // else grown
};

void PrintTo(const FileChange &c, std::ostream *os) {
  *os << kindName(c.kind) << (c.truncated ? "_truncated" : "_grown");
}

class FileChangeTest : public testsupport::UploadCameraTest, public ::testing::WithParamInterface<FileChange> {};

TEST_P(FileChangeTest, FailsAndTheCameraHoldsOnlyWhatTheFileWas) {
  const FileChange &c = GetParam();
  startFor(c.kind);
  // Longer than the pause the tool makes between the query and the data.
  answers([](sim::UploadState &u) { u.rawIdleMs = 1000; });
  camera::OperationLimits times = cam->getLimits();
  times.rawReceiveIdle = std::chrono::milliseconds(1000);
  cam->setLimits(times);
  const Bytes file = testFile(512 * 1024, 5);
  const std::string path = writeFile("changing.bin", file);
  const Bytes now = c.truncated ? prefix(file, 1000) : joined(file, testFile(100, 6));

  std::atomic<bool> done{false};
  bool result = true;
  std::thread upload([&] {
    result = run(c.kind, path).ok();
    done = true;
  });
  while (!done && heldSize(c.kind) < 32 * 1024) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (c.truncated)
    std::filesystem::resize_file(path, now.size());
  else
    std::ofstream(path, std::ios::binary | std::ios::app).write(reinterpret_cast<const char *>(now.data() + file.size()), 100);
  upload.join();

  EXPECT_FALSE(result);
  EXPECT_TRUE(log.has("upload file changed size from " + std::to_string(file.size()) + " to " +
                      std::to_string(now.size())));
  const Bytes kept = held(c.kind);
  EXPECT_GE(kept.size(), 32u * 1024);
  EXPECT_LT(kept.size(), file.size());
  EXPECT_EQ(kept, prefix(file, kept.size()));

  markSent();
  EXPECT_TRUE(run(c.kind, path));
  EXPECT_EQ(held(c.kind), now);
  EXPECT_EQ(dataSent(c.kind), now.size());
}

INSTANTIATE_TEST_SUITE_P(Uploads, FileChangeTest,
                         ::testing::Values(FileChange{Kind::firmware, true}, FileChange{Kind::app, true},
                                           FileChange{Kind::model, true}, FileChange{Kind::appV1, true},
                                           FileChange{Kind::firmware, false}, FileChange{Kind::app, false},
                                           FileChange{Kind::model, false}, FileChange{Kind::appV1, false}),
                         [](const ::testing::TestParamInfo<FileChange> &info) {
                           return std::string(kindName(info.param.kind)) + (info.param.truncated ? "_truncated" : "_grown");
                         });

// The file is overwritten in place, keeping its size, while it is sent: the
// bytes sent are not those of the digest announced, so the upload fails
// whatever the camera answers, and a retry sends the file as it is now.
class OverwrittenTest : public testsupport::UploadCameraTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(OverwrittenTest, FailsAndTheRetrySendsTheFileAsItIsNow) {
  startFor(GetParam());
  const Bytes file = testFile(512 * 1024, 5);
  const std::string path = writeFile("overwritten.bin", file);
  Bytes now = file;
  for (size_t i = now.size() - 1000; i < now.size(); ++i) now[i] ^= 0x5A;

  std::atomic<bool> done{false};
  camera::Result<> result;
  std::thread upload([&] {
    result = runRaw(GetParam(), path);
    done = true;
  });
  while (!done && heldSize(GetParam()) < 32 * 1024) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(std::streamoff(now.size() - 1000));
    out.write(reinterpret_cast<const char *>(now.data() + now.size() - 1000), 1000);
  }
  upload.join();
  EXPECT_EQ(result.kind(), camera::ResultKind::fileError);
  EXPECT_EQ(camera::operatorText("上传", result), "上传失败：文件在升级过程中被修改");

  EXPECT_TRUE(run(GetParam(), path));
  EXPECT_EQ(held(GetParam()), now);
}

INSTANTIATE_TEST_SUITE_P(Uploads, OverwrittenTest, ::testing::Values(Kind::firmware, Kind::app, Kind::model),
                         [](const ::testing::TestParamInfo<Kind> &info) { return std::string(kindName(info.param)); });

// A camera that stops reading: the tool's writes hand over nothing, the
// update fails within its write limits, and the next call resumes.
class StopsReadingTest : public testsupport::UploadCameraTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(StopsReadingTest, FailsWithinTheWriteLimitsAndTheNextCallResumes) {
  const Kind kind = GetParam();
  startFor(kind);
  const Bytes file = testFile(1024 * 1024, 3);
  const std::string path = writeFile("big.bin", file);

  std::atomic<bool> done{false};
  bool result = true;
  Clock::time_point stoppedAt;
  std::thread upload([&] {
    result = run(kind, path).ok();
    done = true;
  });
  while (!done && heldSize(kind) < 64 * 1024) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  sim->setReading(false);
  stoppedAt = Clock::now();
  upload.join();
  const auto failedAfter = Clock::now() - stoppedAt;
  EXPECT_FALSE(result);
  EXPECT_LT(failedAfter, std::chrono::seconds(10));
  const char *shortWrite = kind == Kind::firmware ? "warning:::::: writeLength:" : "Warning :write length !=targetGap  writeLength:";
  bool warned = false;
  for (const auto &line : log.lines()) warned |= line.rfind(shortWrite, 0) == 0;
  EXPECT_TRUE(warned);
  const size_t heldAtStop = heldSize(kind);
  ASSERT_GT(heldAtStop, 0u);
  ASSERT_LT(heldAtStop, file.size());

  // The camera's receive has timed out by the time it reads again; what was
  // left on the line is no longer data.
  int rawIdleMs = 0;
  answers([&](sim::UploadState &u) {
    rawIdleMs = u.rawIdleMs;
    u.rawIdleMs = 300;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  sim->setReading(true);
  for (size_t last = SIZE_MAX; last != sim->bytesReceived();) {
    last = sim->bytesReceived();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  EXPECT_EQ(held(kind), prefix(file, heldAtStop));
  answers([&](sim::UploadState &u) { u.rawIdleMs = rawIdleMs; });

  markSent();
  EXPECT_TRUE(run(kind, path));
  EXPECT_EQ(held(kind), file);
  EXPECT_EQ(dataSent(kind), file.size() - heldAtStop);
}

INSTANTIATE_TEST_SUITE_P(Uploads, StopsReadingTest, ::testing::Values(Kind::firmware, Kind::app, Kind::model),
                         [](const ::testing::TestParamInfo<Kind> &info) { return kindName(info.param); });

// After a good system or application image the camera restarts: silent for a
// while, then answering heartbeats. A model file needs no restart.
class RestartTest : public testsupport::UploadCameraTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(RestartTest, SilentAfterTheUploadThenAnswers) {
  const Kind kind = GetParam();
  auto options = testsupport::fastOptions();
  options.restartSilenceMs = 2500;
  startFor(kind, options);
  const std::string path = writeFile("image.bin", testFile(1500));
  ASSERT_TRUE(run(kind, path));
  if (kind == Kind::model) {
    EXPECT_TRUE(cam->testHeartBeat().ok());
    return;
  }
  EXPECT_FALSE(cam->testHeartBeat().ok());
  bool back = false;
  for (auto until = Clock::now() + std::chrono::seconds(10); !back && Clock::now() < until;) back = cam->testHeartBeat().ok();
  EXPECT_TRUE(back);
}

INSTANTIATE_TEST_SUITE_P(Uploads, RestartTest, ::testing::Values(Kind::firmware, Kind::app, Kind::model),
                         [](const ::testing::TestParamInfo<Kind> &info) { return kindName(info.param); });

class UploadProgressTest : public testsupport::UploadCameraTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(UploadProgressTest, ReportsUploadProgressEndingAtTheSize) {
  const Kind kind = GetParam();
  startFor(kind);
  const Bytes file = testFile(300 * 1024);
  const std::string path = writeFile("image.bin", file);
  holdBefore(kind, file, 1000);
  std::vector<std::pair<uint64_t, uint64_t>> seen;
  std::vector<std::string> kinds;
  cam->setProgressCallback([&](const std::string &what, uint64_t done, uint64_t total) {
    kinds.push_back(what);
    seen.emplace_back(done, total);
  });
  ASSERT_TRUE(run(kind, path));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), std::make_pair(uint64_t{1000}, uint64_t{file.size()}));
  EXPECT_EQ(seen.back(), std::make_pair(uint64_t{file.size()}, uint64_t{file.size()}));
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1].first, seen[i].first);
  for (const auto &k : kinds) EXPECT_EQ(k, "upload");
}

INSTANTIATE_TEST_SUITE_P(Uploads, UploadProgressTest, ::testing::Values(Kind::app, Kind::appV1),
                         [](const ::testing::TestParamInfo<Kind> &info) { return kindName(info.param); });

class UploadLockTest : public testsupport::UploadCameraTest {};

TEST_F(UploadLockTest, AnUploadHoldsTheCameraForItsWholeRun) {
  startFor(Kind::app);
  const std::string path = writeFile("image.bin", testFile(2000));
  bool result = false;
  std::thread upload([&] { result = run(Kind::app, path).ok(); });
  ASSERT_TRUE(sim->waitForRequests(1, std::chrono::seconds(5)));
  EXPECT_FALSE(cam->tryLockOperation().owns_lock());
  upload.join();
  EXPECT_TRUE(result);
  EXPECT_TRUE(cam->tryLockOperation().owns_lock());
}

// V1: the query five times, data frames each acknowledged, the end frame
// eleven times whatever the replies say.
class UploadV1Test : public testsupport::UploadCameraTest {
 protected:
  void SetUp() override { startFor(Kind::appV1); }
  // How often the data frame for each offset was sent, in order.
  std::vector<std::pair<uint32_t, int>> sendsPerOffset() const {
    std::vector<std::pair<uint32_t, int>> out;
    for (const auto &f : dataFramesV1()) {
      uint32_t at = readLe(f.data, 0, 4);
      if (!out.empty() && out.back().first == at)
        ++out.back().second;
      else
        out.emplace_back(at, 1);
    }
    return out;
  }
};

TEST_F(UploadV1Test, FivePassesOfTheQueryAndElevenOfTheEnd) {
  const Bytes file = testFile(3000);
  const std::string path = writeFile("app.bin", file);
  markSent();
  ASSERT_TRUE(run(Kind::appV1, path));
  auto queries = requestsFor(0x1D);
  ASSERT_EQ(queries.size(), 5u);
  for (const auto &q : queries) EXPECT_EQ(q.raw, queries[0].raw);
  EXPECT_TRUE(log.has("1D cmd:" + camera::toHex(queries[0].raw.data(), queries[0].raw.size())));
  EXPECT_EQ(sendsPerOffset(), (std::vector<std::pair<uint32_t, int>>{{0, 1}, {1024, 1}, {2048, 1}}));
  auto ends = endFramesV1();
  ASSERT_EQ(ends.size(), 11u);
  for (const auto &e : ends) EXPECT_EQ(e.data, joined(littleEndian(3000, 4), littleEndian(0, 4)));
  EXPECT_EQ(log.count("now packageResult:0"), 11u);
  EXPECT_EQ(held(Kind::appV1), file);
  // The last frame in order: the end frames after every data frame.
  EXPECT_EQ(sim->requests().back().data, joined(littleEndian(3000, 4), littleEndian(0, 4)));
}

TEST_F(UploadV1Test, AnUnacknowledgedChunkIsSentAgain) {
  const Bytes file = testFile(3000);
  const std::string path = writeFile("app.bin", file);
  answers([](sim::UploadState &u) { u.v1DropAcks = 1; });
  markSent();
  ASSERT_TRUE(run(Kind::appV1, path));
  EXPECT_EQ(sendsPerOffset(), (std::vector<std::pair<uint32_t, int>>{{0, 2}, {1024, 1}, {2048, 1}}));
  EXPECT_TRUE(log.has("resend offset:0"));
  EXPECT_EQ(held(Kind::appV1), file);
}

TEST_F(UploadV1Test, AChunkRefusedThreeTimesIsStoredAtTheFourthSend) {
  const Bytes file = testFile(3000);
  const std::string path = writeFile("app.bin", file);
  answers([](sim::UploadState &u) { u.v1RefuseChunks = 3; });
  markSent();
  ASSERT_TRUE(run(Kind::appV1, path));
  EXPECT_EQ(sendsPerOffset(), (std::vector<std::pair<uint32_t, int>>{{0, 4}, {1024, 1}, {2048, 1}}));
  EXPECT_EQ(held(Kind::appV1), file);
}

TEST_F(UploadV1Test, AChunkRefusedFourTimesFailsAndTheNextCallResumes) {
  const Bytes file = testFile(3000);
  const std::string path = writeFile("app.bin", file);
  holdBefore(Kind::appV1, file, 1024);
  answers([](sim::UploadState &u) { u.v1RefuseChunks = 4; });
  markSent();
  EXPECT_FALSE(run(Kind::appV1, path));
  EXPECT_EQ(sendsPerOffset(), (std::vector<std::pair<uint32_t, int>>{{1024, 4}}));
  EXPECT_TRUE(log.has("data send failed, offset:1024"));
  EXPECT_TRUE(endFramesV1().empty());
  EXPECT_EQ(held(Kind::appV1), prefix(file, 1024));

  markSent();
  EXPECT_TRUE(run(Kind::appV1, path));
  EXPECT_EQ(sendsPerOffset(), (std::vector<std::pair<uint32_t, int>>{{1024, 1}, {2048, 1}}));
  EXPECT_EQ(held(Kind::appV1), file);
}

TEST_F(UploadV1Test, AcknowledgementsNamingAnotherOffsetAreSkipped) {
  const Bytes file = testFile(3000);
  const std::string path = writeFile("app.bin", file);
  answers([](sim::UploadState &u) { u.v1StaleAcks = 2; });
  markSent();
  ASSERT_TRUE(run(Kind::appV1, path));
  EXPECT_EQ(sendsPerOffset(), (std::vector<std::pair<uint32_t, int>>{{0, 1}, {1024, 1}, {2048, 1}}));
  EXPECT_TRUE(log.has("stale ack offset:1"));
  EXPECT_TRUE(log.has("stale ack offset:1025"));
  EXPECT_EQ(held(Kind::appV1), file);
}

TEST_F(UploadV1Test, ChunksAreLoggedByOffsetNotByContent) {
  const Bytes file = testFile(5000);
  const std::string path = writeFile("app.bin", file);
  ASSERT_TRUE(run(Kind::appV1, path));
  size_t logged = 0;
  for (const auto &line : log.lines()) {
    logged += line.size();
    EXPECT_NE(line.rfind("data cmd:", 0), 0u) << line;
  }
  for (uint32_t at : {0u, 1024u, 2048u, 3072u, 4096u}) EXPECT_TRUE(log.has("data offset:" + std::to_string(at)));
  EXPECT_LT(logged, file.size());
}

}  // namespace
