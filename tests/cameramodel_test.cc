// The camera-model table, row by row, against the values the operator's
// choice is documented to have. The expected rows are written out here, not
// read from the product's table.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "camera/cameramodel.h"

namespace {

using camera::AppUpdateKind;
using camera::PictureFlow;
using camera::PictureLists;
using camera::VersionFlow;

// A code asked for and the row it must get, written out.
struct Row {
  int code;
  camera::CameraModel expected;
};

TEST(CameraModelTest, EachCodeHasItsRow) {
  const Row rows[] = {
      {0, {0, "rb_pell", 0, 0, 1, 460800, PictureLists::origin, 0, PictureFlow::origin, VersionFlow::standard,
       AppUpdateKind::standard}},
      {1, {1, "rb_orlo", 0, 1, 238, 460800, PictureLists::origin, 16, PictureFlow::origin, VersionFlow::standard,
       AppUpdateKind::standard}},
      {2, {2, "rb_dx", 1, 0, 1, 460800, PictureLists::v1, std::nullopt, PictureFlow::origin, VersionFlow::standard,
       AppUpdateKind::standard}},
      {3, {3, "rb_kolva", 0, 2, 3, 230400, PictureLists::none, std::nullopt, PictureFlow::kolva, VersionFlow::kolva,
       AppUpdateKind::standard}},
      {4, {4, "rb_dx_dt", 1, 1, 2, 460800, PictureLists::v1, std::nullopt, PictureFlow::v1, VersionFlow::standard,
       AppUpdateKind::v1}},
      // Outside 0 to 4: shown as Pell, nothing applied, the default paths.
      {5, {-1, "rb_pell", 0, 0, 1, 460800, PictureLists::leftAsTheyAre, std::nullopt, PictureFlow::origin,
       VersionFlow::standard, AppUpdateKind::standard}},
      {7, {-1, "rb_pell", 0, 0, 1, 460800, PictureLists::leftAsTheyAre, std::nullopt, PictureFlow::origin,
       VersionFlow::standard, AppUpdateKind::standard}},
      {-1, {-1, "rb_pell", 0, 0, 1, 460800, PictureLists::leftAsTheyAre, std::nullopt, PictureFlow::origin,
       VersionFlow::standard, AppUpdateKind::standard}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.code);
    const camera::CameraModel &m = camera::cameraModelFor(r.code);
    const camera::CameraModel &e = r.expected;
    EXPECT_EQ(m.code, e.code);
    EXPECT_EQ(std::string(m.button), e.button);
    EXPECT_EQ(m.buttonRow, e.buttonRow);
    EXPECT_EQ(m.buttonColumn, e.buttonColumn);
    EXPECT_EQ(m.proposedAddress, e.proposedAddress);
    EXPECT_EQ(m.baudRate, e.baudRate);
    EXPECT_EQ(m.pictureLists, e.pictureLists);
    EXPECT_EQ(m.extraAdd, e.extraAdd);
    EXPECT_EQ(m.pictureFlow, e.pictureFlow);
    EXPECT_EQ(m.versionFlow, e.versionFlow);
    EXPECT_EQ(m.updateKind, e.updateKind);
  }
}

TEST(CameraModelTest, TheListHoldsTheFiveModelsInCodeOrder) {
  const char *const buttons[] = {"rb_pell", "rb_orlo", "rb_dx", "rb_kolva", "rb_dx_dt"};
  const char *const labels[] = {"Pell", "Orlo", "动销-静态", "Kolva静态", "动销-动态"};
  ASSERT_EQ(camera::kCameraModelCount, 5);
  for (int code = 0; code < 5; ++code) {
    EXPECT_EQ(camera::kCameraModels[code].code, code);
    EXPECT_EQ(std::string(camera::kCameraModels[code].button), buttons[code]);
    EXPECT_EQ(std::string(camera::modelLabel(camera::kCameraModels[code])), labels[code]);
    EXPECT_EQ(camera::speaksDeviceCommands(camera::kCameraModels[code]), code != 3);
  }
  EXPECT_EQ(camera::modelLabel(camera::cameraModelFor(7)), nullptr);
}

}  // namespace
