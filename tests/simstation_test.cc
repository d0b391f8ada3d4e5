// What the simulated camera does for the production tests, through the real
// serial layer: door notices make it store a picture a while later, in every
// picture store its model has; an upload of an image it knows changes the
// version it reports, and any other file leaves the version as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "sim/picturereplies.h"
#include "support/eventually.h"
#include "support/uploadcamera.h"

namespace {

using testsupport::Bytes;
using testsupport::eventually;
using testsupport::Kind;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The trigger mode and angle of each picture of a store, as its list gives
// them (origin records: bytes 1 and 2; V1 records: bytes 7 and 8).
using Triggers = std::vector<std::pair<int, int>>;

template <typename List>
Triggers triggersOf(const List &list, size_t at) {
  Triggers out;
  for (const auto &record : list) out.emplace_back((*record)[at], (*record)[at + 1]);
  return out;
}

struct DoorCase {
  const char *name;
  sim::Model model;
  bool origin;  // the model has the origin store
  bool v1;      // and/or the V1 store
};

class DoorPictures : public testsupport::SimCameraTest, public testing::WithParamInterface<DoorCase> {
 protected:
  void SetUp() override {
    startSim(testsupport::fastOptions(GetParam().model));
    openCamera();
    if (GetParam().model == sim::Model::orlo) cam->setOriginPicCmdExtraAdd(16);  // Orlo's origin codes
  }
  // The stores as the camera lists them; a store the model lacks is empty.
  std::pair<Triggers, Triggers> listed() {
    Triggers origin, v1;
    if (GetParam().origin) {
      auto list = cam->getOriginPicInfos();
      if (list) origin = triggersOf(list.value(), 1);
    }
    if (GetParam().v1) {
      auto list = cam->getPicInfosV1();
      if (list) v1 = triggersOf(list.value(), 7);
    }
    return {origin, v1};
  }
};

constexpr int kDelayMs = 300;

TEST_P(DoorPictures, EachNoticeStoresOnePictureAfterTheDelay) {
  sim->withState([](sim::CameraState &s) { s.doorPictureDelayMs = kDelayMs; });
  const Triggers opened{{sim::kDoorOpenTriggerMode, 30}};
  const Triggers both{{sim::kDoorOpenTriggerMode, 30}, {sim::kDoorClosedTriggerMode, 60}};
  const auto expected = [&](const Triggers &t) {
    return std::make_pair(GetParam().origin ? t : Triggers{}, GetParam().v1 ? t : Triggers{});
  };

  const auto sent = Clock::now();
  cam->opDoor(true);
  ASSERT_TRUE(eventually([&] { return listed() == expected(opened); }, std::chrono::seconds(20)));
  // Seen only once the delay had passed (a lower bound: any load only adds).
  EXPECT_GE(Clock::now() - sent, milliseconds(kDelayMs));

  cam->opDoor(false);
  ASSERT_TRUE(eventually([&] { return listed() == expected(both); }, std::chrono::seconds(20)));
}

TEST_P(DoorPictures, NoPictureWhenTheDoorTakesNone) {
  cam->opDoor(true);
  cam->opDoor(false);
  EXPECT_EQ(listed(), std::make_pair(Triggers{}, Triggers{}));
  EXPECT_EQ(sim->withState([](sim::CameraState &s) { return s.doorEvents.size(); }), 2u);
}

INSTANTIATE_TEST_SUITE_P(Models, DoorPictures,
                         testing::Values(DoorCase{"Pell", sim::Model::pell, true, false},
                                         DoorCase{"Orlo", sim::Model::orlo, true, false},
                                         DoorCase{"DongxiaoStatic", sim::Model::dongxiaoStatic, true, true},
                                         DoorCase{"DongxiaoDynamic", sim::Model::dongxiaoDynamic, false, true}),
                         [](const testing::TestParamInfo<DoorCase> &info) { return std::string(info.param.name); });

class KnownImages : public testsupport::UploadCameraTest, public testing::WithParamInterface<Kind> {
 protected:
  std::string version() {
    switch (GetParam()) {
      case Kind::firmware: return cam->getSystemVersion().valueOr("");
      case Kind::model: return cam->getModelInfo().valueOr("");
      case Kind::app:
      case Kind::appV1: break;
    }
    return cam->getAppVersion().valueOr("");
  }
  static std::string versionOf(const sim::CameraState &s) {
    switch (GetParam()) {
      case Kind::firmware: return s.systemVersion;
      case Kind::model: return s.modelInfo;
      case Kind::app:
      case Kind::appV1: break;
    }
    return s.appVersion;
  }
  sim::KnownImage &imageOf(sim::UploadState &up) {
    switch (GetParam()) {
      case Kind::firmware: return up.firmwareImage;
      case Kind::app: return up.appImage;
      case Kind::model: return up.modelImage;
      case Kind::appV1: break;
    }
    return up.appV1Image;
  }
  // Uploads file to a camera that knows image as NEW_9.9; the version it
  // reports once it is back.
  std::string versionAfterUploading(const Bytes &image, const Bytes &file) {
    startFor(GetParam());
    sim->withState([&](sim::CameraState &s) { imageOf(s.uploads) = {image, "NEW_9.9"}; });
    EXPECT_TRUE(run(GetParam(), testsupport::writeFile("upload.bin", file)));
    // The camera restarts after a good image: asked until it answers again.
    std::string after;
    eventually([&] { return !(after = version()).empty(); }, std::chrono::seconds(20));
    return after;
  }
};

TEST_P(KnownImages, TheKnownImageChangesTheVersion) {
  const Bytes image = testsupport::testFile(3000, 1);
  EXPECT_EQ(versionAfterUploading(image, image), "NEW_9.9");
}

TEST_P(KnownImages, AnotherFileLeavesTheVersion) {
  const std::string before = versionOf(sim::CameraState());
  EXPECT_EQ(versionAfterUploading(testsupport::testFile(3000, 1), testsupport::testFile(3000, 2)), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KnownImages, testing::Values(Kind::firmware, Kind::app, Kind::model, Kind::appV1),
                         [](const testing::TestParamInfo<Kind> &info) { return std::string(kindName(info.param)); });

}  // namespace
