// The four uploads under Wine (Windows side: wincases_uploads.cc), each from
// a file under a Chinese folder name opened from its UTF-8 path: what the
// camera holds afterwards (byte for byte, its MD5 checked), how much of the
// file crossed the line, and the query that named the file.
#include <filesystem>

#include "sim/simmd5.h"
#include "winedriver.h"

namespace winedriver {

namespace {

const std::string kFolder = "固件";

struct Upload {
  std::string kind;  // as the Windows side names it
  std::string file;  // in kFolder
  size_t size;       // of the file; 0: there is no file
  size_t held;       // the camera holds this much of it before
  std::string name;  // model name or V1 file name
};

Bytes contentsOf(const Upload &u) { return binaryPattern(u.size); }

sim::UploadStore &storeOf(sim::UploadState &up, const std::string &kind) {
  if (kind == "firmware") return up.firmware;
  if (kind == "app") return up.app;
  if (kind == "model") return up.model;
  return up.appV1;
}

uint8_t queryCommand(const std::string &kind) {
  if (kind == "firmware") return 0x0B;
  if (kind == "app") return 0x1B;
  if (kind == "model") return 0xCB;
  return 0x1D;
}

// File bytes that crossed the line: raw uploads send them outside any frame,
// V1 in the data frames (offset, length, bytes).
size_t dataSent(const CaseRun &run, const Upload &u) {
  size_t framed = 0, carried = 0;
  for (const sim::Request &r : run.sim->requests()) {
    framed += r.raw.size();
    if (r.command == 0x1E && r.data.size() > 8) carried += r.data.size() - 8;
  }
  return u.kind == "appV1" ? carried : run.sim->bytesReceived() - framed;
}

// The query names the file by its size and MD5, the model and V1 queries also
// by 0x01 before them and the name after them.
void expectQuery(const CaseRun &run, const Upload &u) {
  const Bytes file = contentsOf(u);
  const sim::Md5Digest md5 = sim::md5Of(file);
  const bool named = u.kind == "model" || u.kind == "appV1";
  const Bytes data = joined({named ? Bytes{0x01} : Bytes{}, littleEndian(static_cast<uint32_t>(file.size()), 4),
                          Bytes(md5.begin(), md5.end()), named ? Bytes(u.name.begin(), u.name.end()) : Bytes{}});
  auto queries = run.requestsFor(queryCommand(u.kind));
  ASSERT_FALSE(queries.empty());
  for (const sim::Request &q : queries) {
    EXPECT_EQ(hex(q.data), hex(data));
    EXPECT_TRUE(q.crcOk);
  }
}

// The camera holds the whole file, checked, and was sent only what it lacked.
void expectWhole(const CaseRun &run, const Upload &u) {
  EXPECT_EQ(run.result("updated"), "1");
  expectQuery(run, u);
  const std::string kind = u.kind;
  sim::UploadStore store = run.sim->withState([&kind](sim::CameraState &s) { return storeOf(s.uploads, kind); });
  expectSameBytes(store.received, contentsOf(u), "what the camera holds");
  EXPECT_TRUE(store.verified);
  EXPECT_EQ(dataSent(run, u), u.size - u.held);
}

// Setup: the file under the Chinese folder, the part the camera already
// holds, and how the camera answers.
WineCase uploadCase(const std::string &label, const Upload &u, std::function<void(sim::UploadState &)> answers,
                    std::function<void(const CaseRun &, const Upload &)> check) {
  sim::CameraSim::Options options = camera(u.kind == "appV1" ? sim::Model::dongxiaoDynamic : sim::Model::pell);
  return {label, "Upload", {u.kind, kFolder + "\\" + u.file, u.name}, options,
          [u, answers](CaseRun &run) {
            if (u.size > 0) {
              std::filesystem::create_directories(run.dir + "/" + kFolder);
              writeFile(run.dir + "/" + kFolder + "/" + u.file, contentsOf(u));
            }
            sim::UploadStore held = sim::storeHolding(contentsOf(u), u.held, u.name);
            run.sim->withState([&](sim::CameraState &s) {
              if (u.held > 0) storeOf(s.uploads, u.kind) = held;
              if (answers) answers(s.uploads);
            });
          },
          [u, check](const CaseRun &run) { check(run, u); }};
}

const WineCase kUploadCases[] = {
    uploadCase("FirmwareFromTheStart", {"firmware", "系统固件.img", 1500, 0, ""}, nullptr, expectWhole),
    uploadCase("ApplicationResumesAt600", {"app", "应用程序.bin", 2000, 600, ""}, nullptr,
               [](const CaseRun &run, const Upload &u) {
                 expectWhole(run, u);
                 EXPECT_TRUE(run.printed("can update,offset is 600"));
               }),
    // The model name travels as its UTF-8 bytes.
    uploadCase("ModelResumesAt1000", {"model", "模型文件.bin", 2500, 1000, "货架模型_v2"}, nullptr,
               [](const CaseRun &run, const Upload &u) {
                 expectWhole(run, u);
                 EXPECT_TRUE(run.printed("can update2,offset is 1000"));
                 EXPECT_EQ(run.sim->withState([](sim::CameraState &s) { return s.uploads.model.name; }), u.name);
               }),
    // Data frames from the camera's offset on, then the end frame eleven times.
    uploadCase("ApplicationV1ResumesAt1024", {"appV1", "应用V1.bin", 3000, 1024, "app_v1.bin"}, nullptr,
               [](const CaseRun &run, const Upload &u) {
                 expectWhole(run, u);
                 // Offset and length of each data frame, and of each end frame.
                 std::vector<std::string> chunks, ends;
                 for (const sim::Request &r : run.requestsFor(0x1E))
                   (r.data.size() > 8 ? chunks : ends).push_back(hex(Bytes(r.data.begin(), r.data.begin() + 8)));
                 auto place = [](uint32_t offset, uint32_t length) {
                   return hex(joined({littleEndian(offset, 4), littleEndian(length, 4)}));
                 };
                 EXPECT_EQ(chunks, (std::vector<std::string>{place(1024, 1024), place(2048, 952)}));
                 EXPECT_EQ(ends, std::vector<std::string>(11, place(3000, 0)));
                 EXPECT_EQ(run.requestsFor(0x1D).size(), 5u);
               }),
    uploadCase("MissingFileRaisesAndSendsNothing", {"app", "没有.bin", 0, 0, ""}, nullptr,
               [](const CaseRun &run, const Upload &) {
                 EXPECT_EQ(run.result("updated"), "0");
                 EXPECT_EQ(run.result("fileError"), "file cant open in appUpdate");
                 EXPECT_EQ(run.sim->bytesReceived(), 0u);
               }),
    uploadCase("ModelRefusedSendsNoData", {"model", "模型文件.bin", 2500, 0, "货架模型_v2"},
               [](sim::UploadState &up) { up.modelQueryType = 0x00; },
               [](const CaseRun &run, const Upload &u) {
                 EXPECT_EQ(run.result("updated"), "0");
                 EXPECT_TRUE(run.printed("cant update:0  0"));
                 expectQuery(run, u);
                 EXPECT_EQ(dataSent(run, u), 0u);
                 EXPECT_TRUE(run.sim->withState([](sim::CameraState &s) { return s.uploads.model.received.empty(); }));
               }),
};

WINE_CASES(Uploads, kUploadCases);

}  // namespace

}  // namespace winedriver
