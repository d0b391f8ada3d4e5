// The seven columns of a V1 picture line: id, action id, trigger mode, trigger
// angle, creation time and size a tenth of the width each, MD5 the rest.
#pragma once

#include "pictures/piccolumnsdelegate.h"

class PicListV1ModelDelegate : public PicColumnsDelegate {
  Q_OBJECT

 public:
  explicit PicListV1ModelDelegate(QObject *parent = nullptr);
};
