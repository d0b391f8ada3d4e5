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

// Looks up a range of camera codes and compares the fields of each model returned with a
// hand-written row, then walks the product's array directly to check its size and order. A Row
// pairs the code asked for with the code the returned model carries, so the two differ exactly
// where the lookup falls back. The two tests share no state and may run in either order.
struct Row {
  int code;  // asked for
  int rowCode;
  const char *button;
  int buttonRow;
  int buttonColumn;
  int proposedAddress;
  uint32_t baudRate;
  PictureLists pictureLists;
  // An empty optional and 0 are different expectations: code 0 must hold a 0, code 2 must hold no
  // value, and the optional comparison tells them apart.
  std::optional<uint8_t> extraAdd;
  PictureFlow pictureFlow;
  VersionFlow versionFlow;
  AppUpdateKind updateKind;
};

TEST(CameraModelTest, EachCodeHasItsRow) {
  const Row rows[] = {
      {0, 0, "rb_pell", 0, 0, 1, 460800, PictureLists::origin, 0, PictureFlow::origin, VersionFlow::standard,
       AppUpdateKind::standard},
      {1, 1, "rb_orlo", 0, 1, 238, 460800, PictureLists::origin, 16, PictureFlow::origin, VersionFlow::standard,
       AppUpdateKind::standard},
      {2, 2, "rb_dx", 1, 0, 1, 460800, PictureLists::v1, std::nullopt, PictureFlow::origin, VersionFlow::standard,
       AppUpdateKind::standard},
      {3, 3, "rb_kolva", 0, 2, 3, 230400, PictureLists::none, std::nullopt, PictureFlow::kolva, VersionFlow::kolva,
       AppUpdateKind::standard},
      {4, 4, "rb_dx_dt", 1, 1, 2, 460800, PictureLists::v1, std::nullopt, PictureFlow::v1, VersionFlow::standard,
       AppUpdateKind::v1},
      // Outside 0 to 4: shown as Pell, nothing applied, the default paths.
      {5, -1, "rb_pell", 0, 0, 1, 460800, PictureLists::leftAsTheyAre, std::nullopt, PictureFlow::origin,
       VersionFlow::standard, AppUpdateKind::standard},
      {7, -1, "rb_pell", 0, 0, 1, 460800, PictureLists::leftAsTheyAre, std::nullopt, PictureFlow::origin,
       VersionFlow::standard, AppUpdateKind::standard},
      {-1, -1, "rb_pell", 0, 0, 1, 460800, PictureLists::leftAsTheyAre, std::nullopt, PictureFlow::origin,
       VersionFlow::standard, AppUpdateKind::standard},
  };
  for (const Row &r : rows) {
    // Names the code in each failure message, since the same checks run for all rows.
    SCOPED_TRACE(r.code);
    const camera::CameraModel &m = camera::cameraModelFor(r.code);
    EXPECT_EQ(m.code, r.rowCode);
    // Compares the characters; two plain char pointers given to EXPECT_EQ would be compared by
    // address.
    EXPECT_EQ(std::string(m.button), r.button);
    EXPECT_EQ(m.buttonRow, r.buttonRow);
    EXPECT_EQ(m.buttonColumn, r.buttonColumn);
    EXPECT_EQ(m.proposedAddress, r.proposedAddress);
    EXPECT_EQ(m.baudRate, r.baudRate);
    EXPECT_EQ(m.pictureLists, r.pictureLists);
    EXPECT_EQ(m.extraAdd, r.extraAdd);
    EXPECT_EQ(m.pictureFlow, r.pictureFlow);
    EXPECT_EQ(m.versionFlow, r.versionFlow);
    EXPECT_EQ(m.updateKind, r.updateKind);
  }
}

TEST(CameraModelTest, TheListHoldsTheFiveModelsInCodeOrder) {
  const char *const buttons[] = {"rb_pell", "rb_orlo", "rb_dx", "rb_kolva", "rb_dx_dt"};
  // Fatal on purpose: the loop below indexes entries 0 to 4 and would read past the end of a
  // shorter array.
  ASSERT_EQ(camera::kCameraModelCount, 5);
  for (int code = 0; code < 5; ++code) {
    EXPECT_EQ(camera::kCameraModels[code].code, code);
    EXPECT_EQ(std::string(camera::kCameraModels[code].button), buttons[code]);
  }
}

}  // namespace
