// The lines of the V1 picture list: id, action id ("date-gid"), trigger mode,
// trigger angle, creation time, size and MD5 of each picture, as texts.
#pragma once

#include <QString>
#include <cstdint>

#include "pictures/picrowsmodel.h"

class PicListV1Model : public PicRowsModel {
  Q_OBJECT

 public:
  static constexpr int kColumns = 7;
  // The camera's number of the creation time, in decimal.
  static constexpr int kTimeColumn = 4;

  explicit PicListV1Model(QObject *parent = nullptr);

  // The action id text of a picture. The date is shown as a signed 32-bit
  // number, so a date of 2^31 or more shows with a minus sign.
  static QString actionId(uint32_t date, uint8_t gid);

  // The date and the group of the action id of a row, read back so that the
  // delete names the picture exactly: the date is the text before the last
  // "-", taken back from its signed form; the group is the text after it, cut
  // to 8 bits. 0 for a row out of range.
  uint32_t picDate(int row) const;
  uint8_t picGid(int row) const;
};
