/*
 * Holds the model table and its lookup. Callers get references to constants that last as long as
 * the program, and an unknown code gets a fallback row, so the lookup has no failure to handle.
 */
#include "camera/cameramodel.h"

namespace camera {

namespace {

constexpr uint32_t kFastBaud = 460800;
constexpr uint32_t kKolvaBaud = 230400;

const CameraModel kOtherModel{-1, "rb_pell", 0, 0, 0x01, kFastBaud, PictureLists::leftAsTheyAre, std::nullopt,
                              PictureFlow::origin, VersionFlow::standard, AppUpdateKind::standard, std::nullopt};

}  // namespace

// The code is the index, so a row's first field must equal its position. An extra-add of 0 differs
// from none: choosing code 0 after code 1 replaces 16 with 0, while code 2 leaves it.
const CameraModel kCameraModels[kCameraModelCount] = {
    {0, "rb_pell", 0, 0, 0x01, kFastBaud, PictureLists::origin, uint8_t(0), PictureFlow::origin,
     VersionFlow::standard, AppUpdateKind::standard, TextId::modelPell},
    {1, "rb_orlo", 0, 1, 0xEE, kFastBaud, PictureLists::origin, uint8_t(16), PictureFlow::origin,
     VersionFlow::standard, AppUpdateKind::standard, TextId::modelOrlo},
    {2, "rb_dx", 1, 0, 0x01, kFastBaud, PictureLists::v1, std::nullopt, PictureFlow::origin, VersionFlow::standard,
     AppUpdateKind::standard, TextId::modelDongxiaoStatic},
    {3, "rb_kolva", 0, 2, 0x03, kKolvaBaud, PictureLists::none, std::nullopt, PictureFlow::kolva,
     VersionFlow::kolva, AppUpdateKind::standard, TextId::modelKolvaStatic},
    {4, "rb_dx_dt", 1, 1, 0x02, kFastBaud, PictureLists::v1, std::nullopt, PictureFlow::v1, VersionFlow::standard,
     AppUpdateKind::v1, TextId::modelDongxiaoDynamic},
};

const CameraModel &cameraModelFor(int code) {
  return code >= 0 && code < kCameraModelCount ? kCameraModels[code] : kOtherModel;
}

// Test for null before making a std::string of it.
const char *modelLabel(const CameraModel &model) { return model.label ? text(*model.label) : nullptr; }

}  // namespace camera
