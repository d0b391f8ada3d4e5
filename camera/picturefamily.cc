#include "camera/picturefamily.h"

#include <algorithm>

namespace camera {

namespace {

constexpr uint8_t kAllOriginPictures = 0xFF;
constexpr uint16_t kAllV1Pictures = 0xFFFF;
constexpr uint16_t kRunClearedV1Picture = 255;

}  // namespace

Result<OriginPictures::Records> OriginPictures::list(CameraSp &camera) { return camera.getOriginPicInfos(); }

Result<> OriginPictures::capture(CameraSp &camera) { return camera.originCapture(); }

Result<> OriginPictures::deleteAll(CameraSp &camera) { return camera.delOriginPic(kAllOriginPictures); }

Result<> OriginPictures::clearForRun(CameraSp &camera) { return deleteAll(camera); }

Result<> OriginPictures::deletePicture(CameraSp &camera, uint8_t id) { return camera.delOriginPic(id); }

Result<CameraSp::Bytes> OriginPictures::fetch(CameraSp &camera, uint32_t id, uint32_t size,
                                              const std::optional<Md5Digest> &digest, PictureWrite write) {
  return camera.getOriginTargetPic(static_cast<uint8_t>(id), size, digest, write);
}

Result<V1Pictures::Records> V1Pictures::list(CameraSp &camera) { return camera.getPicInfosV1(); }

Result<> V1Pictures::capture(CameraSp &camera) { return camera.captureV1(); }

Result<> V1Pictures::deleteAll(CameraSp &camera) { return camera.delPicV1(kAllV1Pictures, 0, 0); }

Result<> V1Pictures::clearForRun(CameraSp &camera) { return camera.delPicV1(kRunClearedV1Picture, 0, 0); }

Result<> V1Pictures::deletePicture(CameraSp &camera, uint16_t id, uint32_t date, uint8_t gid) {
  return camera.delPicV1(id, date, gid);
}

Result<CameraSp::Bytes> V1Pictures::fetch(CameraSp &camera, uint32_t id, uint32_t size,
                                          const std::optional<Md5Digest> &digest, PictureWrite write) {
  return camera.getTargetPicV1(static_cast<uint16_t>(id), size, digest, write);
}

namespace {

template <typename Record>
Md5Digest digestAt(const Record &record, size_t at) {
  Md5Digest digest;
  std::copy(record.begin() + static_cast<std::ptrdiff_t>(at),
            record.begin() + static_cast<std::ptrdiff_t>(at + digest.size()), digest.begin());
  return digest;
}

}  // namespace

Md5Digest OriginPictures::digestOf(const Record &record) { return digestAt(record, layout.md5At); }
Md5Digest V1Pictures::digestOf(const Record &record) { return digestAt(record, layout.md5At); }

}  // namespace camera
