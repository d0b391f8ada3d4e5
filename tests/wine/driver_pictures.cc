// Both picture families under Wine (Windows side: wincases_pictures.cc): the
// records the Windows side listed, the picture files it wrote compared byte
// for byte with what the camera holds, the requests on the wire, and the
// Windows build's measurement of a picture against this side's.
#include <cmath>

#include "sim/simmd5.h"
#include "station/picturemeasure.h"
#include "winedriver.h"

namespace winedriver {

namespace {

Bytes md5(const Bytes &bytes) {
  auto digest = sim::md5Of(bytes);
  return Bytes(digest.begin(), digest.end());
}

std::string pictureFile(const CaseRun &run, uint32_t id) { return run.dir + "/" + std::to_string(id) + ".jpg"; }

// A picture the camera holds before the Windows side runs; the Windows side
// captures another, which takes id 1.
constexpr uint8_t kOriginId = 200;
constexpr size_t kOriginSize = 3000;
constexpr uint16_t kV1Id = 513;
constexpr uint32_t kV1Date = 3000000000u;
constexpr uint8_t kV1Group = 7;
constexpr size_t kV1Size = 5000;
constexpr uint32_t kCapturedId = 1;

sim::OriginPicture originPicture() {
  sim::OriginPicture p;
  p.id = kOriginId;
  p.triggerMode = 3;
  p.triggerAngle = 45;
  p.createTime = 1700000000u;
  p.jpeg = binaryPattern(kOriginSize);
  return p;
}

sim::V1Picture v1Picture() {
  sim::V1Picture p;
  p.id = kV1Id;
  p.date = kV1Date;
  p.gid = kV1Group;
  p.triggerMode = 1;
  p.triggerAngle = 60;
  p.createTime = 1700000001u;
  p.jpeg = binaryPattern(kV1Size);
  return p;
}

Bytes recordOf(const sim::OriginPicture &p) {
  return joined({{p.id, p.triggerMode, p.triggerAngle}, littleEndian(p.createTime, 4),
              littleEndian(static_cast<uint32_t>(p.jpeg.size()), 4), md5(p.jpeg)});
}

Bytes recordOf(const sim::V1Picture &p) {
  return joined({littleEndian(p.id, 2), littleEndian(p.date, 4), {p.gid, p.triggerMode, p.triggerAngle},
              littleEndian(p.createTime, 4), littleEndian(static_cast<uint32_t>(p.jpeg.size()), 4), md5(p.jpeg)});
}

// The records listed, in order. Each listed picture was fetched into its
// file, whose size and MD5 are those of its record.
std::vector<Bytes> listedPictures(const CaseRun &run, size_t idWidth, size_t sizeAt) {
  std::vector<Bytes> records;
  for (const std::string &text : run.all("record")) {
    Bytes record = hexTextBytes(text);
    const uint32_t id = readLe(record, 0, idWidth);
    const Bytes file = readFile(pictureFile(run, id));
    EXPECT_EQ(file.size(), readLe(record, sizeAt, 4)) << id;
    EXPECT_EQ(hex(md5(file)), hex(Bytes(record.end() - 16, record.end()))) << id;
    records.push_back(record);
  }
  return records;
}

// Setup of the flows: the preloaded picture, and a picture file the fetch must
// replace whole.
void holdOriginPicture(CaseRun &run) {
  run.sim->withState([](sim::CameraState &s) { s.originPictures = {originPicture()}; });
  writeFile(pictureFile(run, kOriginId), Bytes(kOriginSize + 100, 'x'));
}

void holdV1Picture(CaseRun &run) {
  run.sim->withState([](sim::CameraState &s) { s.v1Pictures = {v1Picture()}; });
  writeFile(pictureFile(run, kV1Id), Bytes(kV1Size + 100, 'x'));
}

// Capture, list, fetch both pictures, delete `deleted` (255: all), with the
// command codes shifted by extra.
std::function<void(const CaseRun &)> originFlow(uint8_t extra, uint8_t deleted) {
  return [extra, deleted](const CaseRun &run) {
    EXPECT_EQ(run.result("capture"), "1");
    std::vector<Bytes> records = listedPictures(run, 1, 7);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(hex(records[0]), hex(recordOf(originPicture())));
    EXPECT_EQ(records[1][0], kCapturedId);
    expectSameBytes(readFile(pictureFile(run, kOriginId)), originPicture().jpeg, "the preloaded picture's file");
    EXPECT_EQ(run.result("delete"), "1");

    auto held = run.sim->withState([](sim::CameraState &s) { return s.originPictures; });
    if (deleted == 255) {
      EXPECT_TRUE(held.empty());
    } else {
      ASSERT_EQ(held.size(), 1u);
      EXPECT_EQ(hex(records[1]), hex(recordOf(held[0])));
      expectSameBytes(readFile(pictureFile(run, kCapturedId)), held[0].jpeg, "the captured picture's file");
    }
    auto code = [extra](uint8_t base) { return static_cast<uint8_t>(base + extra); };
    expectRequests(run, {{code(0x06), {}},
                         {code(0x07), {}},
                         {code(0x09), joined({{kOriginId, 0, 0, 0, 0}, littleEndian(kOriginSize, 4)})},
                         {code(0x09), joined({{uint8_t(kCapturedId), 0, 0, 0, 0}, littleEndian(readLe(records[1], 7, 4), 4)})},
                         {code(0x08), {deleted}}});
  };
}

// A fetch of the preloaded picture that fails: the older file stays as it was.
std::function<void(const CaseRun &)> fetchFailed(const char *line) {
  return [line](const CaseRun &run) {
    EXPECT_TRUE(run.printed(line)) << line;
    EXPECT_FALSE(run.printed("read over"));
    expectSameBytes(readFile(pictureFile(run, kOriginId)), Bytes(kOriginSize + 100, 'x'), "the older file");
    expectRequests(run, {{0x09, joined({{kOriginId, 0, 0, 0, 0}, littleEndian(kOriginSize, 4)})}});
  };
}

// The Windows build's TurboJPEG (built without SIMD) gives the figures this
// side's gives, to a thousandth, for a good and a dark picture.
std::function<void(const CaseRun &)> sameFigures() {
  return [](const CaseRun &run) {
    EXPECT_EQ(run.result("taken"), "1");
    auto held = run.sim->withState([](sim::CameraState &s) { return s.originPictures; });
    ASSERT_EQ(held.size(), 1u);
    const station::PictureFigures f = station::measurePicture(held[0].jpeg.data(), held[0].jpeg.size());
    ASSERT_TRUE(f.decoded) << f.error;
    EXPECT_EQ(run.result("decoded"), "1") << run.result("error");
    EXPECT_EQ(run.result("size"), std::to_string(f.width) + "x" + std::to_string(f.height));
    EXPECT_NEAR(double(run.number("brightness")), f.meanBrightness * 1000, 1);
    EXPECT_NEAR(double(run.number("contrast")), f.contrast * 1000, 1);
    EXPECT_NEAR(double(run.number("sharpness")), f.sharpness * 1000, std::max(1.0, f.sharpness));
  };
}

const std::vector<std::string> kFetchArgs = {std::to_string(kOriginId), std::to_string(kOriginSize)};

const WineCase kPictureCases[] = {
    {"OriginCaptureListFetchDelete", "OriginPictures", {"0", std::to_string(kOriginId)}, camera(sim::Model::pell),
     holdOriginPicture, originFlow(0, kOriginId)},
    // Orlo numbers the origin commands from 0x16.
    {"OriginShiftedCodesDeleteAll", "OriginPictures", {"16", "255"}, camera(sim::Model::orlo), holdOriginPicture,
     originFlow(16, 255)},
    {"OriginFetchRefused", "OriginFetch", kFetchArgs, camera(),
     [](CaseRun &run) {
       holdOriginPicture(run);
       run.sim->withState([](sim::CameraState &s) { s.pictureRefusals[0x09] = 1; });
     },
     fetchFailed("read result error")},
    // Half the picture, then nothing: the fetch gives up after its silence.
    {"OriginFetchStopsHalfway", "OriginFetch", kFetchArgs, camera(),
     [](CaseRun &run) {
       holdOriginPicture(run);
       Bytes whole = sim::encodeFrame(0x01, 0x09, joined({{0}, originPicture().jpeg}));
       run.sim->scriptReply(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)));
     },
     fetchFailed("picture transfer stopped: no byte for 2000 ms")},
    // The camera refuses the deletes, so that the picture taken stays for the
    // comparison; takePic goes on whatever they answer.
    {"TakePicWritesTheCapturedPicture", "TakePic", {}, camera(),
     changeState([](sim::CameraState &s) { s.pictureRefusals[0x08] = 3; }),
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("taken"), "1");
       EXPECT_TRUE(run.printed("start of takepic delete result is:3"));
       EXPECT_TRUE(run.printed("end of takepic result is:3"));
       auto held = run.sim->withState([](sim::CameraState &s) { return s.originPictures; });
       ASSERT_EQ(held.size(), 1u);
       expectSameBytes(readFile(run.dir + "/a.jpg"), held[0].jpeg, "a.jpg");
       const uint8_t id = held[0].id;
       expectRequests(run, {{0x08, {0xFF}},
                            {0x06, {}},
                            {0x07, {}},
                            {0x09, joined({{id, 0, 0, 0, 0}, littleEndian(static_cast<uint32_t>(held[0].jpeg.size()), 4)})},
                            {0x08, {0xFF}}});
     }},
    // The deletes refused, so that the picture taken stays for the comparison.
    {"TakenPictureMeasuredAlike", "MeasureTakenPicture", {}, camera(),
     changeState([](sim::CameraState &s) { s.pictureRefusals[0x08] = 3; }), sameFigures()},
    {"DarkPictureMeasuredAlike", "MeasureTakenPicture", {}, camera(), changeState([](sim::CameraState &s) {
       s.pictureRefusals[0x08] = 3;
       s.captureFault = sim::PictureFault::dark;
     }),
     sameFigures()},
    {"V1CaptureListFetchDelete", "V1Pictures", {std::to_string(kV1Id), std::to_string(kV1Date), std::to_string(kV1Group)},
     camera(sim::Model::dongxiaoDynamic), holdV1Picture,
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("capture"), "1");
       std::vector<Bytes> records = listedPictures(run, 2, 13);
       ASSERT_EQ(records.size(), 2u);
       EXPECT_EQ(hex(records[0]), hex(recordOf(v1Picture())));
       expectSameBytes(readFile(pictureFile(run, kV1Id)), v1Picture().jpeg, "the preloaded picture's file");
       EXPECT_EQ(run.result("delete"), "1");
       auto held = run.sim->withState([](sim::CameraState &s) { return s.v1Pictures; });
       ASSERT_EQ(held.size(), 1u);
       EXPECT_EQ(held[0].id, kCapturedId);
       EXPECT_EQ(hex(records[1]), hex(recordOf(held[0])));
       expectSameBytes(readFile(pictureFile(run, kCapturedId)), held[0].jpeg, "the captured picture's file");
       const auto capturedSize = static_cast<uint32_t>(held[0].jpeg.size());
       expectRequests(run, {{0xC6, {}},
                            {0xC7, {}},
                            {0xC9, joined({littleEndian(kV1Id, 2), {0, 0, 0, 0}, littleEndian(kV1Size, 4)})},
                            {0xC9, joined({littleEndian(kCapturedId, 2), {0, 0, 0, 0}, littleEndian(capturedSize, 4)})},
                            {0xC8, joined({littleEndian(kV1Id, 2), littleEndian(kV1Date, 4), {kV1Group}})}});
     }},
};

WINE_CASES(Pictures, kPictureCases);

}  // namespace

}  // namespace winedriver
