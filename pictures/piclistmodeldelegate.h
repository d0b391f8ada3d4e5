// The six columns of an origin picture line: id, trigger mode, trigger angle
// and creation time a tenth of the width each, size a fifth, MD5 the rest.
#pragma once

#include "pictures/piccolumnsdelegate.h"

class PicListModelDelegate : public PicColumnsDelegate {
  Q_OBJECT

 public:
  explicit PicListModelDelegate(QObject *parent = nullptr);
};
