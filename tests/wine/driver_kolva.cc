// The Kolva dialect under Wine (Windows side: wincases_kolva.cc): the request
// frames as the camera decoded them, the pieces it was asked for, and the
// picture file compared byte for byte with the picture it served.
#include <filesystem>

#include "sim/kolvacommands.h"
#include "winedriver.h"

namespace winedriver {

namespace {

Bytes textBytes(const std::string &text) { return Bytes(text.begin(), text.end()); }

// (offset, length) of every picture request the camera received.
std::vector<std::pair<uint64_t, uint64_t>> piecesAsked(const CaseRun &run) {
  std::vector<std::pair<uint64_t, uint64_t>> pieces;
  for (const sim::Request &r : run.sim->requests()) {
    EXPECT_TRUE(r.crcOk);
    pieces.emplace_back(sim::kolvaRequestNumber(r.data, R"("offset":)").value_or(~0ull),
                        sim::kolvaRequestNumber(r.data, R"("length":)").value_or(~0ull));
  }
  return pieces;
}

using Pieces = std::vector<std::pair<uint64_t, uint64_t>>;

// Beyond the head and two whole pieces by one byte.
constexpr size_t kPictureSize = 500 + 2 * 6500 + 1;

std::function<void(CaseRun &)> serving(size_t size) {
  return [size](CaseRun &run) {
    run.sim->withState([size](sim::CameraState &s) { s.kolva.fixedPicture = binaryPattern(size); });
  };
}

const WineCase kKolvaCases[] = {
    {"KolvaPropertyRequestAndReply", "KolvaProperty", {}, camera(sim::Model::kolva),
     changeState([](sim::CameraState &s) { s.kolva.version = "KV-9.8.7"; }),
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("body"), R"({"timestamp":1,"seqNum":1,"cmdType":145,"result":{"version":"KV-9.8.7"}})");
       auto sent = run.sim->requests();
       ASSERT_EQ(sent.size(), 1u);
       EXPECT_EQ(sent[0].raw.size(), 72u);
       EXPECT_EQ(hex(Bytes(sent[0].raw.begin(), sent[0].raw.begin() + 20)), "0117" "0000000000000000" "003A" "FDFCFBFA" "6400" "3200");
       EXPECT_EQ(sent[0].data, textBytes(R"({"timestamp":1,"seqNum":1,"cmdType":145,"info":""})"));
       EXPECT_TRUE(sent[0].crcOk);
     }},
    {"KolvaPictureInPieces", "KolvaPicture", {"9"}, camera(sim::Model::kolva), serving(kPictureSize),
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("received"), "1");
       EXPECT_EQ(piecesAsked(run), (Pieces{{0, 500}, {500, 6500}, {7000, 6500}, {13500, 1}}));
       expectSameBytes(readFile(run.dir + "/9.jpg"), binaryPattern(kPictureSize), "9.jpg");
     }},
    // No size in the head: nothing more is asked and no file is written.
    {"KolvaPictureWithoutSizeFails", "KolvaPicture", {"9"}, camera(sim::Model::kolva),
     [](CaseRun &run) {
       serving(kPictureSize)(run);
       run.sim->withState([](sim::CameraState &s) { s.kolva.omitSize = true; });
     },
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("received"), "0");
       EXPECT_EQ(piecesAsked(run), (Pieces{{0, 500}}));
       EXPECT_FALSE(std::filesystem::exists(run.dir + "/9.jpg"));
     }},
};

WINE_CASES(Kolva, kKolvaCases);

}  // namespace

}  // namespace winedriver
