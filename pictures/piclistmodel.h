// The lines of the origin picture list: id, trigger mode, trigger angle,
// creation time, size and MD5 of each picture, as texts.
#pragma once

#include "pictures/picrowsmodel.h"

class PicListModel : public PicRowsModel {
  Q_OBJECT

 public:
  static constexpr int kColumns = 6;
  // The camera's number of the creation time, in decimal.
  static constexpr int kTimeColumn = 3;

  explicit PicListModel(QObject *parent = nullptr);
};
