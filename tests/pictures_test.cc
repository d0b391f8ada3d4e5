// Both picture families against the simulated camera: request bytes, list
// replies, results, picture files, the bounded picture wait, takePic.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "camera/camerasp.h"
#include "camera/picturerecords.h"
#include "camera/picturerun.h"
#include "camera/runstop.h"
#include "sim/simmd5.h"
#include "sim/testcard.h"
#include "support/shortlimits.h"
#include "support/simcamera.h"

namespace {

using testsupport::Bytes;
using testsupport::joined;
using testsupport::littleEndian;
using testsupport::fastOptions;
using Clock = std::chrono::steady_clock;

// Turns the digest into Bytes so that it can be joined into an expected record or compared with
// the tail of a received one.
Bytes md5Bytes(const Bytes &b) {
  auto d = sim::md5Of(b);
  return Bytes(d.begin(), d.end());
}

// A reply of the camera at address 1, built with the simulator's own codec.
Bytes cameraReply(uint8_t command, const Bytes &data) { return sim::encodeFrame(0x01, command, data); }

// A whole reply frame without data whose checksum bytes are 00 00 (the tool
// does not examine them).
Bytes noDataReply(uint8_t command) { return {0xAA, 0x5A, 0x01, command, 0, 0, 0, 0, 0x00, 0x00}; }

bool fileExists(const std::string &name) { return std::ifstream(name).good(); }

// A file that cannot be opened gives empty Bytes, the same as an empty file, so tests that expect
// an empty picture also ask fileExists.
Bytes fileBytes(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the camera operation that follows.
void writeFile(const std::string &name, const Bytes &bytes) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// Looks only at the start marker FF D8 and the end marker FF D9. The size test comes first so that
// the indexes from both ends stay in range.
bool isJpeg(const Bytes &b) {
  return b.size() > 4 && b[0] == 0xFF && b[1] == 0xD8 && b[b.size() - 2] == 0xFF && b[b.size() - 1] == 0xD9;
}

class PictureTest : public testsupport::SimCameraTest {
 protected:
  Bytes addOrigin(uint8_t id, uint32_t time, Bytes jpeg = {}) {
    if (jpeg.empty()) jpeg = sim::makeTestCard(id, time);
    sim->withState([&](sim::CameraState &s) {
      sim::OriginPicture p;
      p.id = id;
      p.triggerMode = 3;
      p.triggerAngle = 45;
      p.createTime = time;
      p.jpeg = jpeg;
      s.originPictures.push_back(p);
    });
    return jpeg;
  }
  Bytes addV1(uint16_t id, uint32_t date, uint8_t gid, Bytes jpeg = {}) {
    if (jpeg.empty()) jpeg = sim::makeTestCard(id, date);
    sim->withState([&](sim::CameraState &s) {
      sim::V1Picture p;
      p.id = id;
      p.date = date;
      p.gid = gid;
      p.triggerMode = 1;
      p.triggerAngle = 60;
      p.createTime = date + 1;
      p.jpeg = jpeg;
      s.v1Pictures.push_back(p);
    });
    return jpeg;
  }
  void refuse(uint8_t command, uint8_t code) {
    sim->withState([&](sim::CameraState &s) { s.pictureRefusals[command] = code; });
  }
  void useModel(sim::Model model) { useCamera(fastOptions(model)); }
  // A camera of its own, started with options, in place of the one before.
  void useCamera(const sim::CameraSim::Options &options) {
    cam.reset();
    sim.reset();
    startSim(options);
    openCamera();
  }
  // The one request the camera got since the last clearRequests().
  sim::Request onlyRequest() {
    auto all = sim->requests();
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? sim::Request{} : all.front();
  }
  // The lines of a list operation the operator reads, in order.
  std::vector<std::string> listLines() {
    std::vector<std::string> out;
    for (const auto &line : log.lines())
      if (line.rfind("pic num:", 0) == 0 || line.rfind("图片数据:", 0) == 0 || line.rfind("pic id:", 0) == 0)
        out.push_back(line);
    return out;
  }
  // Runs the list shapes against one family's list operation.
  template <size_t N, typename List>
  void checkListShapes(uint8_t command, size_t idWidth, List list);
  size_t linesStartingWith(const std::string &prefix) {
    size_t n = 0;
    for (const auto &line : log.lines()) n += line.rfind(prefix, 0) == 0;
    return n;
  }
  // No test here is about the pauses between the steps of a picture run.
  testsupport::ScopedLimits pauses{testsupport::shortPauses()};
};

// A list reply: the count byte, whole records, then `extra` bytes of a record
// that does not fit. The walk takes whole records ending before the checksum.
struct ListShape {
  const char *name;
  // False leaves the data part empty, so there is not even a count byte to read.
  bool hasCount;
  // The count byte as the camera states it. It may disagree with the records that follow, and the
  // number of results must come from the records.
  uint8_t count;
  size_t records;
  // With 27-byte records, 1 here means 26 extra bytes. The two checksum bytes after them would
  // bring the tail to 28, enough to pass for a record if the walk ran into the checksum.
  size_t extraShort;  // extra = record size - extraShort (0: no extra bytes)
  // Used only when extraShort is 0.
  size_t extraBytes;  // or a fixed number of extra bytes
  size_t expected;
};

// Shapes are independent of the record size, so one table serves the 27-byte and the 33-byte
// records. The row two bytes short is the exact limit: 25 + 2 checksum bytes make 27, a whole
// false record.
const ListShape kListShapes[] = {
    {"count byte 0 only", true, 0, 0, 0, 0, 0},
    {"no data at all", false, 0, 0, 0, 0, 0},
    {"two whole records", true, 2, 2, 0, 0, 2},
    {"two records and ten more bytes", true, 2, 2, 0, 10, 2},
    {"trailing record one byte short", true, 3, 2, 1, 0, 2},
    {"trailing record two bytes short", true, 3, 2, 2, 0, 2},
    {"count says five, one record there", true, 5, 1, 0, 0, 1},
};

template <size_t N, typename List>
void PictureTest::checkListShapes(uint8_t command, size_t idWidth, List list) {
  for (const ListShape &shape : kListShapes) {
    SCOPED_TRACE(shape.name);
    log.clear();
    Bytes data;
    if (shape.hasCount) data.push_back(shape.count);
    std::vector<Bytes> records;
    for (size_t i = 0; i < shape.records; ++i) {
      Bytes r(N);
      for (size_t j = 0; j < N; ++j) r[j] = static_cast<uint8_t>(0x40 + i * N + j);
      Bytes id = littleEndian(static_cast<uint32_t>(idWidth == 1 ? 10 + i : 513 + i), static_cast<int>(idWidth));
      std::copy(id.begin(), id.end(), r.begin());
      records.push_back(r);
      data.insert(data.end(), r.begin(), r.end());
    }
    size_t extra = shape.extraShort ? N - shape.extraShort : shape.extraBytes;
    data.insert(data.end(), extra, 0xEE);
    sim->scriptReply(cameraReply(command, data));

    auto listed = list();
    ASSERT_TRUE(listed);
    const auto &got = listed.value();
    ASSERT_EQ(got.size(), shape.expected);
    std::vector<std::string> expectedLines;
    if (shape.hasCount) expectedLines.push_back("pic num:" + std::to_string(shape.count));
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(Bytes(got[i]->begin(), got[i]->end()), records[i]);
      expectedLines.push_back("图片数据:" + camera::toHex(records[i].data(), N));
      expectedLines.push_back("pic id:" + std::to_string(idWidth == 1 ? 10 + i : 513 + i));
    }
    if (shape.hasCount) {
      EXPECT_EQ(listLines(), expectedLines);
    } else {
      EXPECT_EQ(linesStartingWith("pic id:"), 0u);
    }
  }
}

// ---------------------------------------------------------------- origin family

TEST_F(PictureTest, OriginRequestBytesShiftedByTheExtraAdd) {
  constexpr uint32_t kSize = 0x00010203;  // four distinct size bytes
  struct Case {
    const char *name;
    std::function<void(CameraSp &)> run;
    uint8_t base;
    Bytes data;
    Bytes answer;  // reply data
  };
  const Case cases[] = {
      {"capture", [](CameraSp &c) { c.originCapture().ok(); }, 0x06, {}, {0, 1}},
      {"list", [](CameraSp &c) { c.getOriginPicInfos(); }, 0x07, {}, {0}},
      {"delete one", [](CameraSp &c) { c.delOriginPic(7).ok(); }, 0x08, {0x07}, {0}},
      {"delete all", [](CameraSp &c) { c.delOriginPic(255).ok(); }, 0x08, {0xFF}, {0}},
      {"picture 200", [](CameraSp &c) { c.getOriginTargetPic(200, kSize); }, 0x09,
       {200, 0, 0, 0, 0, 0x03, 0x02, 0x01, 0x00}, joined({{0}, Bytes(kSize, 0x5A)})},
  };
  // The shift is taken modulo 256: with 0xF8 the codes become FE FF 00 01.
  for (int extra : {0, 16, 0xF8}) {
    cam->setOriginPicCmdExtraAdd(static_cast<uint8_t>(extra));
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.name) + " extra " + std::to_string(extra));
      const uint8_t code = static_cast<uint8_t>(c.base + extra);
      sim->clearRequests();
      sim->scriptReply(cameraReply(code, c.answer));
      c.run(*cam);
      sim::Request r = onlyRequest();
      EXPECT_EQ(r.command, code);
      EXPECT_EQ(r.data, c.data);
      EXPECT_EQ(r.raw, sim::encodeFrame(0x01, code, c.data));
    }
  }
  EXPECT_EQ(fileBytes("200.jpg"), Bytes(kSize, 0x5A));
}

// Literal bytes, so this check does not depend on the simulator's encoder as the table test does.
// After AA 5A come address 01, command 07, four length bytes of zero for the empty data, and two
// checksum bytes.
TEST_F(PictureTest, OriginListRequestPinned) {
  cam->getOriginPicInfos();
  EXPECT_EQ(onlyRequest().raw, (Bytes{0xAA, 0x5A, 0x01, 0x07, 0x00, 0x00, 0x00, 0x00, 0x38, 0x2C}));
}

TEST_F(PictureTest, OriginListRepliesWalkedByWholeRecords) {
  // An origin record is 27 bytes: id, trigger mode and angle at one byte each, time and size at
  // four each, and a 16-byte MD5.
  checkListShapes<27>(0x07, 1, [this] { return cam->getOriginPicInfos(); });
}

// The records carry what the camera holds: fields in place, size and MD5 of
// the stored JPEG.
TEST_F(PictureTest, OriginListCarriesTheStoredPictures) {
  Bytes a = addOrigin(0, 3000000000u);
  Bytes b = addOrigin(200, 17);
  OriginPicList list = cam->getOriginPicInfos().value();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(Bytes(list[0]->begin(), list[0]->end()),
            joined({{0, 3, 45}, littleEndian(3000000000u, 4), littleEndian(uint32_t(a.size()), 4), md5Bytes(a)}));
  EXPECT_EQ((*list[1])[0], 200);
  EXPECT_EQ(camera::littleEndian(list[1]->data() + 7, 4), b.size());
  EXPECT_TRUE(log.has("pic num:2"));
  EXPECT_TRUE(log.has("pic id:200"));
}

// Both families' capture and delete answers; the rows of a family run in
// order on one camera. The origin deletes run with the timeouts the camera
// was opened with (50 ms), so the malformed reply fails after half a second;
// the captures then set 1000 ms.
TEST_F(PictureTest, CaptureAndDeleteResults) {
  enum class Family { origin, v1 };
  struct Case {
    Family family;
    const char *name;
    std::function<bool(CameraSp &)> run;
    Bytes scripted;  // empty: the simulator's own answer
    uint8_t refuseWith;
    bool expected;
    const char *errorLine;  // nullptr: no error line
  };
  const Case cases[] = {
      {Family::origin, "delete done", [](CameraSp &c) { return c.delOriginPic(3).ok(); }, {}, 0, true, nullptr},
      {Family::origin, "delete all done", [](CameraSp &c) { return c.delOriginPic(255).ok(); }, {}, 0, true, nullptr},
      {Family::origin, "delete refused", [](CameraSp &c) { return c.delOriginPic(3).ok(); }, {}, 2, false, nullptr},
      // Never a whole frame: the size differs from the announced one.
      {Family::origin, "delete reply with trailing bytes", [](CameraSp &c) { return c.delOriginPic(3).ok(); },
       joined({cameraReply(0x08, {0}), {0x00, 0x01}}), 0, false, "error in delOriginPic deletepic"},
      {Family::origin, "capture taken", [](CameraSp &c) { return c.originCapture().ok(); }, {}, 0, true, nullptr},
      {Family::origin, "capture refused", [](CameraSp &c) { return c.originCapture().ok(); }, {}, 1, false, nullptr},
      // A whole frame without data has no result code: its checksum byte 00
      // must not pass for one.
      {Family::origin, "capture reply without data", [](CameraSp &c) { return c.originCapture().ok(); },
       noDataReply(0x06), 0, false, nullptr},
      {Family::origin, "delete reply without data", [](CameraSp &c) { return c.delOriginPic(3).ok(); },
       noDataReply(0x08), 0, false, nullptr},
      {Family::v1, "capture taken", [](CameraSp &c) { return c.captureV1().ok(); }, {}, 0, true, nullptr},
      {Family::v1, "capture refused", [](CameraSp &c) { return c.captureV1().ok(); }, {}, 1, false, nullptr},
      {Family::v1, "capture reply with trailing bytes", [](CameraSp &c) { return c.captureV1().ok(); },
       joined({cameraReply(0xC6, {0}), {0x00}}), 0, false, "error in captureV1"},
      {Family::v1, "delete done", [](CameraSp &c) { return c.delPicV1(1, 2, 3).ok(); }, {}, 0, true, nullptr},
      {Family::v1, "delete refused", [](CameraSp &c) { return c.delPicV1(1, 2, 3).ok(); }, {}, 4, false, nullptr},
      {Family::v1, "delete reply with trailing bytes", [](CameraSp &c) { return c.delPicV1(0xFFFF, 0, 0).ok(); },
       joined({cameraReply(0xC8, {0}), {0x00}}), 0, false, "error in delPicV1 deletepic"},
      {Family::v1, "capture reply without data", [](CameraSp &c) { return c.captureV1().ok(); }, noDataReply(0xC6), 0,
       false, nullptr},
      {Family::v1, "delete reply without data", [](CameraSp &c) { return c.delPicV1(1, 2, 3).ok(); }, noDataReply(0xC8),
       0, false, nullptr},
  };
  // A reply that never completes takes every attempt: 100 ms each here.
  camera::OperationLimits quick;
  quick.pictureDelete.readMs = quick.v1Capture.readMs = 100;
  cam->setLimits(quick);
  Family family = Family::origin;  // the fixture's Pell camera
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.family == Family::origin ? "origin " : "V1 ") + c.name);
    if (c.family != family) {
      useModel(sim::Model::dongxiaoDynamic);
      cam->setLimits(quick);
      family = c.family;
    }
    log.clear();
    sim->withState([](sim::CameraState &s) { s.pictureRefusals.clear(); });
    if (c.refuseWith) {
      const bool origin = c.family == Family::origin;
      refuse(origin ? 0x06 : 0xC6, c.refuseWith);
      refuse(origin ? 0x08 : 0xC8, c.refuseWith);
    }
    if (!c.scripted.empty()) sim->scriptReply(c.scripted);
    EXPECT_EQ(c.run(*cam), c.expected);
    EXPECT_EQ(linesStartingWith("error in"), c.errorLine ? 1u : 0u);
    if (c.errorLine) {
      EXPECT_TRUE(log.has(c.errorLine));
    }
  }
}

// Delete and the V1 capture set their own read limit, as the origin capture
// does: an answer 1.2 s late is taken after a property read left the port's
// read limit at 50 ms (ten attempts of 50 ms would give up at 0.5 s).
TEST_F(PictureTest, DeleteAndV1CaptureWaitWithTheirOwnReadLimit) {
  struct Case {
    sim::Model model;
    const char *name;
    std::function<bool(CameraSp &)> run;
  };
  const Case cases[] = {
      {sim::Model::pell, "origin delete", [](CameraSp &c) { return c.delOriginPic(3).ok(); }},
      {sim::Model::dongxiaoDynamic, "V1 capture", [](CameraSp &c) { return c.captureV1().ok(); }},
      {sim::Model::dongxiaoDynamic, "V1 delete", [](CameraSp &c) { return c.delPicV1(1, 2, 3).ok(); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    sim::CameraSim::Options options = fastOptions(c.model);
    options.lateReplyMs = 1200;
    useCamera(options);
    ASSERT_TRUE(cam->getCommonProperty(0x0F, 0x02));
    sim->injectFault(sim::Fault::lateReply);
    EXPECT_TRUE(c.run(*cam));
  }
}

// A list that comes after its read window, or never ends, is a failure,
// never "no pictures": the camera holds one here. The windows are short
// (1 s; a read limit of 50 ms for V1), as the camera's ten seconds are.
TEST_F(PictureTest, AListLateOrEndlessIsNoAnswerNotAnEmptyList) {
  struct Case {
    const char *name;
    sim::Model model;
    std::function<void(sim::CameraSim &)> fault;
    std::function<camera::ResultKind(CameraSp &)> list;
  };
  // Records header and far more record bytes than the reads may take.
  const Bytes endless = testsupport::joined({0xAA, 0x5A, 0x01, 0xC7, 0xFF, 0xFF, 0x00, 0x00}, Bytes(40000, 0x11));
  const Case cases[] = {
      {"origin list 1.2 s late", sim::Model::pell, [](sim::CameraSim &camera) { camera.injectFault(sim::Fault::lateReply); },
       [](CameraSp &c) { return c.getOriginPicInfos().kind(); }},
      {"V1 list 1.2 s late", sim::Model::dongxiaoDynamic,
       [](sim::CameraSim &camera) { camera.injectFault(sim::Fault::lateReply); },
       [](CameraSp &c) { return c.getPicInfosV1().kind(); }},
      {"endless V1 list", sim::Model::dongxiaoDynamic, [&](sim::CameraSim &camera) { camera.scriptReply(endless); },
       [](CameraSp &c) { return c.getPicInfosV1().kind(); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    sim::CameraSim::Options options = fastOptions(c.model);
    options.lateReplyMs = 1200;
    useCamera(options);
    camera::OperationLimits limits = cam->getLimits();
    limits.originList = {50, 50, 1024, 20};
    limits.v1List = {50, 50, 1024, 20};
    cam->setLimits(limits);
    addOrigin(1, 1);
    addV1(1, 1, 0);
    c.fault(*sim);
    EXPECT_EQ(c.list(*cam), camera::ResultKind::noAnswer);
  }
}

TEST_F(PictureTest, OriginDeleteRemovesOneOrAll) {
  addOrigin(3, 1);
  addOrigin(4, 2);
  addOrigin(5, 3);
  ASSERT_TRUE(cam->delOriginPic(4).ok());
  EXPECT_EQ(cam->getOriginPicInfos().value().size(), 2u);
  ASSERT_TRUE(cam->delOriginPic(255).ok());
  EXPECT_TRUE(cam->getOriginPicInfos().value().empty());
  EXPECT_EQ(requestsFor(0x08).back().data, Bytes{0xFF});
}

// Capture, list, fetch: the file holds exactly the JPEG the camera took, and
// its size and MD5 are those of the record.
TEST_F(PictureTest, OriginCaptureListFetchGivesTheCamerasJpeg) {
  ASSERT_TRUE(cam->originCapture().ok());
  OriginPicList list = cam->getOriginPicInfos().value();
  ASSERT_EQ(list.size(), 1u);
  const uint8_t id = (*list[0])[0];
  const uint32_t size = camera::littleEndian(list[0]->data() + 7, 4);
  cam->getOriginTargetPic(id, size);

  Bytes stored = sim->withState([](sim::CameraState &s) { return s.originPictures.at(0).jpeg; });
  Bytes file = fileBytes(std::to_string(id) + ".jpg");
  EXPECT_EQ(file, stored);
  EXPECT_EQ(file.size(), size);
  EXPECT_EQ(md5Bytes(file), Bytes(list[0]->begin() + 11, list[0]->end()));
  EXPECT_TRUE(isJpeg(file));
  QImage image;
  EXPECT_TRUE(image.loadFromData(file.data(), static_cast<int>(file.size()), "JPG"));
}

TEST_F(PictureTest, OriginPictureFiles) {
  struct Case {
    const char *name;
    uint8_t id;
    bool preload;
    uint32_t size;       // 0xFFFFFFFF: the stored picture's size
    uint8_t refuseWith;  // result code of the picture reply
    const char *file;
    bool written;
  };
  constexpr uint32_t kWhole = 0xFFFFFFFF;
  const Case cases[] = {
      {"id 7", 7, true, kWhole, 0, "7.jpg", true},
      {"id 0", 0, true, kWhole, 0, "0.jpg", true},
      {"id 200", 200, true, kWhole, 0, "200.jpg", true},
      {"result 1 writes nothing", 7, true, kWhole, 1, "7.jpg", false},
      {"unknown picture: the camera says 1", 42, false, 1000, 0, "42.jpg", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    sim->withState([](sim::CameraState &s) {
      s.originPictures.clear();
      s.pictureRefusals.clear();
    });
    const Bytes old{'o', 'l', 'd'};
    writeFile(c.file, old);
    Bytes jpeg = c.preload ? addOrigin(c.id, 1700000000u + c.id) : Bytes{};
    if (c.refuseWith) refuse(0x09, c.refuseWith);
    const uint32_t size = c.size == kWhole ? static_cast<uint32_t>(jpeg.size()) : c.size;
    sim->clearRequests();

    cam->getOriginTargetPic(c.id, size);

    EXPECT_EQ(requestsFor(0x09).at(0).data, joined({{c.id, 0, 0, 0, 0}, littleEndian(size, 4)}));
    EXPECT_TRUE(log.has("recv size:" + std::to_string(size + 11) + "  picTotalSize:" + std::to_string(size)));
    if (c.written) {
      EXPECT_EQ(fileBytes(c.file), Bytes(jpeg.begin(), jpeg.begin() + size));
      EXPECT_TRUE(log.has("readResult:0"));
      EXPECT_TRUE(log.has("read over"));
      EXPECT_FALSE(log.has("read result error"));
    } else {
      EXPECT_EQ(fileBytes(c.file), old);
      EXPECT_TRUE(log.has("readResult:" + std::to_string(c.refuseWith ? c.refuseWith : 1)));
      EXPECT_TRUE(log.has("read result error"));
      EXPECT_FALSE(log.has("read over"));
    }
  }
}

// The picture request has nine data bytes and ten of framing, so 19 "sdata:" lines are expected,
// in sending order and in decimal. The first is "sdata:170" for 0xAA.
TEST_F(PictureTest, OriginTransferLogsEveryRequestByte) {
  Bytes jpeg = addOrigin(5, 1);
  cam->getOriginTargetPic(5, static_cast<uint32_t>(jpeg.size()));
  const Bytes raw = requestsFor(0x09).at(0).raw;
  std::vector<std::string> expected;
  for (uint8_t b : raw) expected.push_back("sdata:" + std::to_string(b));
  std::vector<std::string> got;
  for (const auto &line : log.lines())
    if (line.rfind("sdata:", 0) == 0) got.push_back(line);
  EXPECT_EQ(got, expected);
}

TEST_F(PictureTest, PictureTransferReportsProgress) {
  // A fixed 200000 bytes instead of a test card, so the total reported is 200011.
  Bytes jpeg = addOrigin(5, 1, Bytes(200000, 0x33));
  std::vector<std::pair<uint64_t, uint64_t>> calls;
  std::vector<std::string> kinds;
  cam->setProgressCallback([&](const std::string &kind, uint64_t done, uint64_t total) {
    kinds.push_back(kind);
    calls.emplace_back(done, total);
  });
  cam->getOriginTargetPic(5, static_cast<uint32_t>(jpeg.size()));
  // The callback holds references to kinds and calls, which end with this test. It is removed so
  // that no later transfer on cam can reach them.
  cam->setProgressCallback(nullptr);
  ASSERT_FALSE(calls.empty());
  const uint64_t frame = jpeg.size() + 11;
  // The last call must report completion, with done equal to the total. Both count the whole
  // frame, not just the JPEG bytes.
  EXPECT_EQ(calls.back(), std::make_pair(frame, frame));
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(kinds[i], "picture");
    EXPECT_EQ(calls[i].second, frame);
    if (i) {
      // Equal values are allowed, so a repeated report of the same progress is no failure, but the
      // count must not go back.
      EXPECT_GE(calls[i].first, calls[i - 1].first);
    }
  }
}

// ------------------------------------------------------- the bounded picture wait

// A camera that stops in the middle of a picture: the transfer gives up once
// nothing has come for a while, whatever timeouts the operation before it
// left, writes no file and leaves an older one as it was.
TEST_F(PictureTest, PictureWaitGivesUpOnACameraThatStops) {
  enum class Family { origin, v1 };
  enum class Stop { halfway, lastBytes, nothing };
  struct Case {
    const char *name;
    Family family;
    Stop stop;
  };
  const Case cases[] = {
      {"origin, half the picture", Family::origin, Stop::halfway},
      {"origin, all but the last bytes", Family::origin, Stop::lastBytes},
      {"origin, nothing", Family::origin, Stop::nothing},
      {"V1, half the picture", Family::v1, Stop::halfway},
      {"V1, all but the last bytes", Family::v1, Stop::lastBytes},
  };
  useModel(sim::Model::dongxiaoStatic);  // speaks both sets
  // A first byte may take longer than the silence that ends a transfer later.
  camera::OperationLimits times = cam->getLimits();
  times.transfer.firstByte = std::chrono::milliseconds(600);
  times.transfer.silence = std::chrono::milliseconds(300);
  cam->setLimits(times);
  const std::string noFirstByte = "picture transfer stopped: no first byte within 600 ms";
  const std::string noByte = "picture transfer stopped: no byte for 300 ms";
  const Bytes jpeg = sim::makeTestCard(513, 5);
  const uint32_t size = static_cast<uint32_t>(jpeg.size());
  addOrigin(6, 5, jpeg);
  addV1(513, 5, 0, jpeg);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const bool origin = c.family == Family::origin;
    const std::string file = origin ? "6.jpg" : "513.jpg";
    const Bytes old{'o', 'l', 'd'};
    writeFile(file, old);
    // Operations that leave long read timeouts behind.
    if (origin) {
      ASSERT_TRUE(cam->originCapture().ok());
    } else {
      ASSERT_FALSE(cam->getPicInfosV1().value().empty());
    }
    log.clear();
    const Bytes whole = cameraReply(origin ? 0x09 : 0xC9, joined({{0}, jpeg}));
    switch (c.stop) {
      case Stop::halfway: sim->scriptReply(Bytes(whole.begin(), whole.begin() + whole.size() / 2)); break;
      case Stop::lastBytes: sim->injectFault(sim::Fault::truncate); break;
      case Stop::nothing: sim->injectFault(sim::Fault::silence); break;
    }
    const auto start = Clock::now();
    if (origin) {
      cam->getOriginTargetPic(6, size);
    } else {
      cam->getTargetPicV1(513, size);
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
    EXPECT_EQ(fileBytes(file), old);
    EXPECT_TRUE(log.has(c.stop == Stop::nothing ? noFirstByte : noByte));
    EXPECT_FALSE(log.has("read over"));
    EXPECT_FALSE(log.has("read result error"));
    EXPECT_EQ(linesStartingWith("readResult:"), 0u);
    // The line is usable again afterwards.
    EXPECT_TRUE(cam->testHeartBeat().ok());
  }
}

// A picture of 0 bytes, or larger than the table's limit, is not believed:
// nothing is asked of the camera (no memory is taken for it), the result is a
// bad reply naming the size, and an older file stays. The limit itself is
// believed. Both families.
TEST_F(PictureTest, AnUnbelievableSizeIsRefusedBeforeTheTransfer) {
  useModel(sim::Model::dongxiaoStatic);  // speaks both sets
  camera::OperationLimits limits;
  limits.pictureSizeLimit = 1000;
  cam->setLimits(limits);
  addOrigin(7, 1, Bytes(1000, 0x11));
  addV1(7, 1, 0, Bytes(1000, 0x22));
  const std::pair<bool, std::function<camera::Result<Bytes>(uint32_t)>> families[] = {
      {true, [this](uint32_t size) { return cam->getOriginTargetPic(7, size); }},
      {false, [this](uint32_t size) { return cam->getTargetPicV1(7, size); }},
  };
  for (const auto &[origin, fetch] : families) {
    for (const uint32_t size : {0u, 1001u, 0xFFFFFFF8u}) {
      SCOPED_TRACE(std::string(origin ? "origin " : "V1 ") + std::to_string(size));
      writeFile("7.jpg", {'o', 'l', 'd'});
      sim->clearRequests();
      const camera::Result<Bytes> fetched = fetch(size);
      EXPECT_EQ(fetched.kind(), camera::ResultKind::badReply);
      EXPECT_EQ(camera::reasonText(fetched.failure()), "摄像头报告的图片大小 " + std::to_string(size) + " 字节不可信");
      EXPECT_TRUE(sim->requests().empty());
      EXPECT_EQ(fileBytes("7.jpg"), (Bytes{'o', 'l', 'd'}));
    }
    const camera::Result<Bytes> whole = fetch(1000);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole.value(), Bytes(1000, origin ? 0x11 : 0x22));
    EXPECT_EQ(fileBytes("7.jpg"), whole.value());
  }
  // size + 11 in 64 bits: a size near 4 GiB cannot wrap round to a few bytes.
  EXPECT_EQ(camera::pictureFrameSize(0xFFFFFFFFu), 4294967306ull);
}

// With its record's digest, a picture one byte of which the line flipped is
// a bad reply ("图片校验失败") and no file is written; with the right bytes
// the file holds them.
TEST_F(PictureTest, APictureWhoseDigestDiffersFromItsRecordIsNotKept) {
  useModel(sim::Model::dongxiaoStatic);
  const Bytes jpeg = addOrigin(6, 1);
  addV1(6, 1, 0, jpeg);
  camera::Md5Digest digest;
  const Bytes expected = md5Bytes(jpeg);
  std::copy(expected.begin(), expected.end(), digest.begin());
  const std::pair<bool, std::function<camera::Result<Bytes>()>> families[] = {
      {true, [&] { return cam->getOriginTargetPic(6, uint32_t(jpeg.size()), digest); }},
      {false, [&] { return cam->getTargetPicV1(6, uint32_t(jpeg.size()), digest); }},
  };
  for (const auto &[origin, fetch] : families) {
    SCOPED_TRACE(origin ? "origin" : "V1");
    writeFile("6.jpg", {'o', 'l', 'd'});
    sim->withState([](sim::CameraState &s) { s.flipPictureByte = true; });
    const camera::Result<Bytes> flipped = fetch();
    EXPECT_EQ(flipped.kind(), camera::ResultKind::badReply);
    EXPECT_EQ(camera::operatorText("获取图片", flipped), "获取图片失败：图片校验失败");
    EXPECT_EQ(fileBytes("6.jpg"), (Bytes{'o', 'l', 'd'}));
    sim->withState([](sim::CameraState &s) { s.flipPictureByte = false; });
    const camera::Result<Bytes> whole = fetch();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole.value(), jpeg);
    EXPECT_EQ(fileBytes("6.jpg"), jpeg);
  }
}

// A list that does not come whole is a failure, never an empty list: a
// silent camera, one at another address, a list that claims more than it
// sends (65,535 records, 4 GB). An empty list is a whole reply without records.
TEST_F(PictureTest, AFailedListIsNoEmptyList) {
  useModel(sim::Model::dongxiaoStatic);
  camera::OperationLimits quick;
  quick.originList = {20, 20, 1024, 5};
  quick.v1List = {20, 20, 1024, 5};
  cam->setLimits(quick);
  struct Case {
    const char *name;
    std::function<void()> fault;
    camera::ResultKind kind;
  };
  const Case cases[] = {
      {"silent", [this] { sim->injectFault(sim::Fault::silence); }, camera::ResultKind::noAnswer},
      {"another address", [this] { cam->setSlaveAddress(9); }, camera::ResultKind::noAnswer},
      {"65535 records claimed",
       [this] { sim->scriptReply(joined({{0xAA, 0x5A, 0x01, 0x07}, littleEndian(65535u * 27 + 1, 4), {0xFF}})); },
       camera::ResultKind::noAnswer},
      {"4 GB claimed", [this] { sim->scriptReply(joined({{0xAA, 0x5A, 0x01, 0x07}, littleEndian(0xFFFFFFF0u, 4), {0x01}})); },
       camera::ResultKind::noAnswer},
      {"no pictures", [] {}, camera::ResultKind::ok},
  };
  for (const auto &c : cases) {
    for (const bool origin : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (origin ? " origin" : " V1"));
      c.fault();
      const camera::ResultKind kind =
          origin ? cam->getOriginPicInfos().kind() : cam->getPicInfosV1().kind();
      EXPECT_EQ(kind, c.kind);
      cam->setSlaveAddress(1);
      sim->clearFaults();
    }
  }
  EXPECT_TRUE(cam->getOriginPicInfos().value().empty());
}

TEST_F(PictureTest, LostLinkDuringAPictureIsTheResult) {
  Bytes jpeg = addOrigin(5, 1);
  sim->hangUpAfterReceiving(10);  // mid-request: the camera goes away
  EXPECT_EQ(cam->getOriginTargetPic(5, static_cast<uint32_t>(jpeg.size())).kind(), camera::ResultKind::linkLost);
  EXPECT_FALSE(fileExists("5.jpg"));
}

// ---------------------------------------------------------------- the picture run

// The one runner every front end uses: its steps at their pace (lower bounds
// only, from the clear's request), the picture the capture made, and a stop
// asked between two steps that ends the run before the next one.
TEST_F(PictureTest, ThePictureRunPacesItsStepsAndEndsAtAStopBetweenThem) {
  const camera::OperationLimits limits = cam->getLimits();
  const CameraSp::OperationGuard held = cam->tryLockOperation();
  camera::RunStop stop;
  stop.hold(*cam);
  sim->clearRequests();
  const camera::PictureRunResult run =
      camera::runPictureRun(*cam, camera::kOriginPictureRun, stop, camera::PictureWrite::byCaller);
  ASSERT_TRUE(run.picture) << run.picture.detail();
  ASSERT_TRUE(run.fetched);
  const Bytes stored = sim->withState([&](sim::CameraState &s) { return s.originPictures.front().jpeg; });
  EXPECT_EQ(*run.picture, stored);
  const auto sent = sim->requests();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].command, 0x08);
  EXPECT_EQ(sent[1].command, 0x06);
  EXPECT_EQ(sent[2].command, 0x07);
  EXPECT_EQ(sent[3].command, 0x09);
  EXPECT_GE(sent[1].at - sent[0].at, limits.captureAfterClear);
  EXPECT_GE(sent[2].at - sent[0].at, limits.listAfterClear);
  EXPECT_GE(sent[3].at - sent[0].at, limits.listAfterClear + limits.fetchAfterPass);

  sim->clearRequests();
  const camera::PictureRunResult stopped = camera::runPictureRun(
      *cam, camera::kOriginPictureRun, stop, camera::PictureWrite::byCaller,
      [&](camera::PictureRunStep step, const camera::PictureRunResult &) {
        if (step == camera::PictureRunStep::list) stop.request();
      });
  EXPECT_EQ(stopped.picture.kind(), camera::ResultKind::stopped);
  EXPECT_FALSE(stopped.fetched);
  for (const auto &request : sim->requests()) EXPECT_NE(request.command, 0x09);
  stop.letGo();
}

// ---------------------------------------------------------------- takePic

// The one-call sequence sends the plain codes whatever the extra add. The
// camera refuses its deletes here, so the picture stays to compare with.
TEST_F(PictureTest, TakePicRunsTheWholeSequenceUnshifted) {
  cam->setOriginPicCmdExtraAdd(16);
  refuse(0x08, 1);
  ASSERT_TRUE(cam->takePic().ok());

  std::vector<uint8_t> codes;
  for (const auto &r : sim->requests()) codes.push_back(r.command);
  EXPECT_EQ(codes, (std::vector<uint8_t>{0x08, 0x06, 0x07, 0x09, 0x08}));
  auto all = sim->requests();
  EXPECT_EQ(all[0].data, Bytes{0xFF});
  EXPECT_EQ(all[4].data, Bytes{0xFF});

  sim::OriginPicture taken = sim->withState([](sim::CameraState &s) { return s.originPictures.at(0); });
  const uint32_t size = static_cast<uint32_t>(taken.jpeg.size());
  EXPECT_EQ(all[3].data, joined({{taken.id, 0, 0, 0, 0}, littleEndian(size, 4)}));
  EXPECT_EQ(fileBytes("a.jpg"), taken.jpeg);
  EXPECT_FALSE(fileExists(std::to_string(taken.id) + ".jpg"));

  EXPECT_TRUE(log.has("start of takepic delete result is:1"));
  EXPECT_TRUE(log.has("pic_id:" + std::to_string(taken.id)));
  EXPECT_TRUE(log.has("start sleeep for capture"));
  EXPECT_TRUE(log.has("end sleep for capture"));
  EXPECT_EQ(linesStartingWith("infos:"), all[2].raw.size());
  EXPECT_TRUE(log.has("infos:170"));
  EXPECT_TRUE(log.has("size-trans:" + std::to_string(size & 0xFF) + "  " + std::to_string((size >> 8) & 0xFF) +
                      "  " + std::to_string((size >> 16) & 0xFF) + "  " + std::to_string(size >> 24)));
  EXPECT_TRUE(log.has("readResult:0"));
  EXPECT_TRUE(log.has("read over"));
  EXPECT_TRUE(log.has("end of takepic result is:1"));
}

// The camera names a picture its list does not hold: there is no size to ask
// for, so the sequence stops.
TEST_F(PictureTest, TakePicStopsWhenTheListLacksTheNewPicture) {
  addOrigin(3, 1);
  sim->scriptReply(cameraReply(0x08, {0}));
  sim->scriptReply(cameraReply(0x06, {0, 77}));
  EXPECT_FALSE(cam->takePic().ok());
  EXPECT_TRUE(log.has("pic_id:77"));
  EXPECT_TRUE(log.has("error in takepic no record of pic_id:77"));
  EXPECT_TRUE(requestsFor(0x09).empty());
  EXPECT_FALSE(fileExists("a.jpg"));
}

// A capture reply with its result code but no picture id: the checksum after
// the result must not be taken for the id.
TEST_F(PictureTest, TakePicStopsWhenTheCaptureNamesNoPicture) {
  addOrigin(0, 1);
  sim->scriptReply(cameraReply(0x08, {0}));
  sim->scriptReply({0xAA, 0x5A, 0x01, 0x06, 1, 0, 0, 0, 0x00, 0x00, 0x00});
  EXPECT_FALSE(cam->takePic().ok());
  EXPECT_TRUE(log.has("error in takepic cmd 0x06 no pic_id"));
  EXPECT_TRUE(requestsFor(0x07).empty());
  EXPECT_FALSE(fileExists("a.jpg"));
}

// A picture that stops, or that the camera refuses with its result code,
// writes no file and leaves the older one.
TEST_F(PictureTest, TakePicWritesNoFileWhenThePictureStopsOrIsRefused) {
  camera::OperationLimits times = cam->getLimits();
  times.transfer.silence = std::chrono::milliseconds(300);
  cam->setLimits(times);
  const Bytes jpeg = sim::makeTestCard(5, 9);
  const uint32_t size = static_cast<uint32_t>(jpeg.size());
  const Bytes whole = cameraReply(0x09, joined({{0}, jpeg}));
  const struct {
    const char *name;
    Bytes picture;
    const char *line;
  } cases[] = {
      {"stops halfway", Bytes(whole.begin(), whole.begin() + whole.size() / 2),
       "picture transfer stopped: no byte for 300 ms"},
      {"refused", cameraReply(0x09, joined({{1}, jpeg})), "read result error"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    sim->clearRequests();
    writeFile("a.jpg", {'o', 'l', 'd'});
    sim->scriptReply(cameraReply(0x08, {0}));
    sim->scriptReply(cameraReply(0x06, {0, 5}));
    sim->scriptReply(cameraReply(0x07, joined({{1, 5, 0, 0}, littleEndian(9, 4), littleEndian(size, 4), md5Bytes(jpeg)})));
    sim->scriptReply(c.picture);
    EXPECT_FALSE(cam->takePic().ok());
    EXPECT_EQ(fileBytes("a.jpg"), (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(log.has(c.line));
    EXPECT_FALSE(log.has("read over"));
    EXPECT_EQ(requestsFor(0x08).size(), 1u);  // no closing delete into a broken exchange
  }
}

// ---------------------------------------------------------------- V1 family

class V1PictureTest : public PictureTest {
 protected:
  // Replaces the base set-up instead of extending it, so only one simulator is started. This model
  // has the V1 codes 0xC6 to 0xC9 and neither origin set.
  void SetUp() override {
    startSim(fastOptions(sim::Model::dongxiaoDynamic));
    openCamera();
  }
};

TEST_F(V1PictureTest, V1RequestBytes) {
  struct Case {
    const char *name;
    std::function<void(CameraSp &)> run;
    uint8_t command;
    Bytes data;
  };
  const Case cases[] = {
      {"picture 513", [](CameraSp &c) { c.getTargetPicV1(513, 5000); }, 0xC9,
       {0x01, 0x02, 0, 0, 0, 0, 0x88, 0x13, 0x00, 0x00}},
      {"capture", [](CameraSp &c) { c.captureV1().ok(); }, 0xC6, {}},
      {"list", [](CameraSp &c) { c.getPicInfosV1(); }, 0xC7, {}},
      {"delete all: two bytes whatever date and gid", [](CameraSp &c) { c.delPicV1(0xFFFF, 3000000000u, 9).ok(); },
       0xC8, {0xFF, 0xFF}},
      {"delete 255 is a single picture", [](CameraSp &c) { c.delPicV1(255, 0, 0).ok(); }, 0xC8,
       {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {"delete 513 of 3000000000-7", [](CameraSp &c) { c.delPicV1(513, 3000000000u, 7).ok(); }, 0xC8,
       {0x01, 0x02, 0x00, 0x5E, 0xD0, 0xB2, 0x07}},
  };
  cam->setOriginPicCmdExtraAdd(16);  // not for this family
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    sim->clearRequests();
    c.run(*cam);
    sim::Request r = onlyRequest();
    EXPECT_EQ(r.command, c.command);
    EXPECT_EQ(r.data, c.data);
    EXPECT_EQ(r.raw, sim::encodeFrame(0x01, c.command, c.data));
  }
  sim->clearRequests();
  addV1(513, 1, 0, Bytes(5000, 0x11));
  cam->getTargetPicV1(513, 5000);
  // Picture 513 as 01 02, written as 513.jpg.
  EXPECT_EQ(onlyRequest().raw, (Bytes{0xAA, 0x5A, 0x01, 0xC9, 0x0A, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00,
                                      0x00, 0x88, 0x13, 0x00, 0x00, 0xF8, 0x7A}));
  EXPECT_EQ(fileBytes("513.jpg"), Bytes(5000, 0x11));
}

TEST_F(V1PictureTest, V1DeleteAllRequestPinned) {
  ASSERT_TRUE(cam->delPicV1(0xFFFF, 1, 2).ok());
  EXPECT_EQ(onlyRequest().raw, (Bytes{0xAA, 0x5A, 0x01, 0xC8, 0x02, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x63, 0x9E}));
}

TEST_F(V1PictureTest, V1ListRepliesWalkedByWholeRecords) {
  // A V1 record is 33 bytes: a two-byte id, a four-byte date, group, mode and angle at one byte
  // each, creation time and size at four each, and a 16-byte MD5.
  checkListShapes<33>(0xC7, 2, [this] { return cam->getPicInfosV1(); });
}

TEST_F(V1PictureTest, V1ListCarriesTheStoredPictures) {
  Bytes a = addV1(513, 3000000000u, 7);
  Bytes b = addV1(2, 17, 3);
  PicInfoV1List list = cam->getPicInfosV1().value();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(Bytes(list[0]->begin(), list[0]->end()),
            joined({littleEndian(513, 2), littleEndian(3000000000u, 4), {7, 1, 60}, littleEndian(3000000001u, 4), littleEndian(uint32_t(a.size()), 4),
                 md5Bytes(a)}));
  EXPECT_EQ(camera::littleEndian(list[1]->data() + 13, 4), b.size());
  EXPECT_TRUE(log.has("pic num:2"));
  EXPECT_TRUE(log.has("pic id:513"));
}

TEST_F(V1PictureTest, V1DeleteNamesThePictureByIdDateAndGroup) {
  addV1(513, 3000000000u, 7);
  addV1(513, 3000000000u, 8);
  addV1(255, 0, 0);
  addV1(256, 0, 0);
  ASSERT_TRUE(cam->delPicV1(513, 3000000000u, 7).ok());
  ASSERT_TRUE(cam->delPicV1(255, 0, 0).ok());
  auto left = sim->withState([](sim::CameraState &s) { return s.v1Pictures; });
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].gid, 8);
  EXPECT_EQ(left[1].id, 256);
  ASSERT_TRUE(cam->delPicV1(0xFFFF, 0, 0).ok());
  EXPECT_TRUE(cam->getPicInfosV1().value().empty());
}

// The camera is given 500 ms to take the picture, even when it answers at once.
TEST_F(V1PictureTest, V1CaptureWaitsBeforeReading) {
  const auto start = Clock::now();
  ASSERT_TRUE(cam->captureV1().ok());
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(V1PictureTest, V1CaptureListFetchGivesTheCamerasJpeg) {
  sim->withState([](sim::CameraState &s) { s.nextV1PictureId = 513; });
  ASSERT_TRUE(cam->captureV1().ok());
  PicInfoV1List list = cam->getPicInfosV1().value();
  ASSERT_EQ(list.size(), 1u);
  const uint16_t id = static_cast<uint16_t>(camera::littleEndian(list[0]->data(), 2));
  EXPECT_EQ(id, 513);
  const uint32_t size = camera::littleEndian(list[0]->data() + 13, 4);
  cam->getTargetPicV1(id, size);
  Bytes stored = sim->withState([](sim::CameraState &s) { return s.v1Pictures.at(0).jpeg; });
  Bytes file = fileBytes("513.jpg");
  EXPECT_EQ(file, stored);
  EXPECT_EQ(md5Bytes(file), Bytes(list[0]->begin() + 17, list[0]->end()));
  EXPECT_TRUE(isJpeg(file));
  EXPECT_TRUE(log.has("read over"));
}

// A refused picture is no picture: the V1 transfer writes nothing and leaves
// an older file as it was, as the origin transfer does.
TEST_F(V1PictureTest, V1TransferWithAResultCodeWritesNothing) {
  addV1(4, 1, 0, Bytes(300, 0x77));
  writeFile("4.jpg", {'o', 'l', 'd'});
  refuse(0xC9, 1);
  cam->getTargetPicV1(4, 300);
  EXPECT_TRUE(log.has("readResult:1"));
  EXPECT_TRUE(log.has("read result error"));
  EXPECT_FALSE(log.has("read over"));
  EXPECT_EQ(fileBytes("4.jpg"), (Bytes{'o', 'l', 'd'}));
}


// ---------------------------------------------------------------- both families

// One operation at a time on the line: while another holder has the lock, an
// operation sends nothing, and runs once it is free.
TEST_F(PictureTest, EveryPictureOperationWaitsForTheOperationLock) {
  useModel(sim::Model::dongxiaoStatic);
  const Bytes jpeg = addOrigin(1, 1);
  addV1(1, 1, 0, jpeg);
  const uint32_t size = static_cast<uint32_t>(jpeg.size());
  const std::pair<const char *, std::function<void(CameraSp &)>> operations[] = {
      {"originCapture", [](CameraSp &c) { c.originCapture().ok(); }},
      {"getOriginPicInfos", [](CameraSp &c) { c.getOriginPicInfos(); }},
      {"getOriginTargetPic", [size](CameraSp &c) { c.getOriginTargetPic(1, size); }},
      {"delOriginPic", [](CameraSp &c) { c.delOriginPic(9).ok(); }},
      {"captureV1", [](CameraSp &c) { c.captureV1().ok(); }},
      {"getPicInfosV1", [](CameraSp &c) { c.getPicInfosV1(); }},
      {"getTargetPicV1", [size](CameraSp &c) { c.getTargetPicV1(1, size); }},
      {"delPicV1", [](CameraSp &c) { c.delPicV1(9, 1, 0).ok(); }},
      {"takePic", [](CameraSp &c) { c.takePic().ok(); }},
  };
  for (const auto &op : operations) {
    SCOPED_TRACE(op.first);
    sim->clearRequests();
    CameraSp::OperationGuard held = cam->tryLockOperation();
    ASSERT_TRUE(held.owns_lock());
    std::thread worker([&] { op.second(*cam); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(sim->requests().empty());
    held.unlock();
    worker.join();
    EXPECT_FALSE(sim->requests().empty());
  }
}

// ---------------------------------------------------------------- the simulator

TEST(SimPictures, ModelsAnswerTheirCommandSets) {
  // Which command sets a model is expected to have: the plain origin codes, the origin codes
  // shifted by 16, and the V1 codes.
  struct Case {
    sim::Model model;
    bool origin06;
    bool origin16;
    bool v1;
  };
  const Case cases[] = {
      {sim::Model::pell, true, false, false},          {sim::Model::orlo, false, true, false},
      {sim::Model::dongxiaoStatic, true, false, true}, {sim::Model::kolva, false, false, false},
      {sim::Model::dongxiaoDynamic, false, false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.model));
    sim::CommandTable t = sim::buildCommandTable(c.model);
    // k runs over the four codes of a set, which are capture, list, delete and fetch in that
    // order. A model has all four of a set or none of them.
    for (uint8_t k = 0; k < 4; ++k) {
      EXPECT_EQ(t.camera.count(uint8_t(0x06 + k)), c.origin06 ? 1u : 0u);
      EXPECT_EQ(t.camera.count(uint8_t(0x16 + k)), c.origin16 ? 1u : 0u);
      EXPECT_EQ(t.camera.count(uint8_t(0xC6 + k)), c.v1 ? 1u : 0u);
    }
  }
}

TEST_F(PictureTest, OrloAnswersTheShiftedOriginSet) {
  useModel(sim::Model::orlo);
  cam->setOriginPicCmdExtraAdd(16);
  ASSERT_TRUE(cam->originCapture().ok());
  OriginPicList list = cam->getOriginPicInfos().value();
  ASSERT_EQ(list.size(), 1u);
  cam->getOriginTargetPic((*list[0])[0], camera::littleEndian(list[0]->data() + 7, 4));
  EXPECT_TRUE(isJpeg(fileBytes(std::to_string((*list[0])[0]) + ".jpg")));
  ASSERT_TRUE(cam->delOriginPic(255).ok());
  EXPECT_TRUE(sim->withState([](sim::CameraState &s) { return s.originPictures.empty(); }));
}

TEST_F(PictureTest, SimCapturesTakeFreeIdsAndKeepABoundedStore) {
  sim->withState([](sim::CameraState &s) { s.nextOriginPictureId = 254; });
  addOrigin(1, 1);
  ASSERT_TRUE(cam->originCapture().ok());
  ASSERT_TRUE(cam->originCapture().ok());
  auto ids = sim->withState([](sim::CameraState &s) {
    std::vector<int> out;
    for (const auto &p : s.originPictures) out.push_back(p.id);
    return out;
  });
  EXPECT_EQ(ids, (std::vector<int>{1, 254, 2}));  // 255 names all pictures, 1 is taken
}

TEST(SimMd5, Rfc1321Vectors) {
  // A text and its digest as lower-case hex, the form that toHex gives.
  struct Case {
    std::string text;
    const char *digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // The simulator's digests are what the picture tests compare records and files with, so the
  // function is checked here against known values.
  for (const auto &c : cases) {
    auto d = sim::md5Of(Bytes(c.text.begin(), c.text.end()));
    EXPECT_EQ(camera::toHex(d.data(), d.size()), c.digest) << c.text;
  }
  // Lengths around the padding boundary: bytes 0, 1, 2, ...
  const std::pair<size_t, const char *> lengths[] = {
      {55, "6912ee65fff2d9f9ce2508cddf8bcda0"}, {56, "51fdd1acda72405dfdfa03fcb85896d7"},
      {63, "48a6295221902e8e0938f773a7185e72"}, {64, "b2d3f56bc197fd985d5965079b5e7148"},
      {65, "8bd7053801c768420faf816fadba971c"}, {119, "1c772251899a7ff007400b888d6b2042"},
      {120, "b7ba1efc6022e9ed272f00b8831e26e6"},
  };
  for (const auto &l : lengths) {
    Bytes b(l.first);
    // The longest input is 120 bytes, so the values stay below 256 and each byte equals its
    // position.
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i);
    auto d = sim::md5Of(b);
    EXPECT_EQ(camera::toHex(d.data(), d.size()), l.second) << l.first;
  }
}

}  // namespace
