// The two picture command sets as the picture run and the picture list windows
// use them: the camera operations of each and the layout of its list record.
// Every operation returns the camera operation's result.
#pragma once

#include <cstdint>

#include "camera/camerasp.h"
#include "camera/picturerecords.h"

namespace camera {

// Codes 0x06 to 0x09 (shifted by the extra-add value), one-byte ids.
struct OriginPictures {
  using Record = OriginPicInfo;
  using Records = OriginPicList;
  static constexpr RecordLayout layout = kOriginRecord;

  static Result<Records> list(CameraSp &camera);
  static Result<> capture(CameraSp &camera);
  static Result<> deleteAll(CameraSp &camera);
  // What a picture run clears before it captures: every picture.
  static Result<> clearForRun(CameraSp &camera);
  static Result<> deletePicture(CameraSp &camera, uint8_t id);
  // The digest a record names for its picture.
  static Md5Digest digestOf(const Record &record);
  // The picture's bytes, also written into pictureFileName(id) unless the
  // caller writes them; on failure an older file stays as it was. With the digest of its record, bytes of
  // another digest are a bad reply and are not written.
  static Result<CameraSp::Bytes> fetch(CameraSp &camera, uint32_t id, uint32_t size,
                                       const std::optional<Md5Digest> &digest = std::nullopt,
                                       PictureWrite write = PictureWrite::byTransfer);
};

// Codes 0xC6 to 0xC9, two-byte ids; a picture is deleted by id, date and group.
struct V1Pictures {
  using Record = PicInfoV1;
  using Records = PicInfoV1List;
  static constexpr V1RecordLayout layout = kV1Record;

  static Result<Records> list(CameraSp &camera);
  static Result<> capture(CameraSp &camera);
  static Result<> deleteAll(CameraSp &camera);
  // Picture 255 only, in the single-picture form (not the delete-all id):
  // a picture of another number survives the clear.
  static Result<> clearForRun(CameraSp &camera);
  static Result<> deletePicture(CameraSp &camera, uint16_t id, uint32_t date, uint8_t gid);
  static Md5Digest digestOf(const Record &record);
  static Result<CameraSp::Bytes> fetch(CameraSp &camera, uint32_t id, uint32_t size,
                                       const std::optional<Md5Digest> &digest = std::nullopt,
                                       PictureWrite write = PictureWrite::byTransfer);
};

}  // namespace camera
