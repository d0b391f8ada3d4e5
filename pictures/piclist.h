// The picture list window of the origin family ("查看排面图片"): six columns
// per picture, from the camera's 27-byte list records.
#pragma once

#include "pictures/piclistwindow.h"

class PicList : public PicListWindow<OriginFamily> {
  Q_OBJECT

 public:
  // camera: not owned, may be null (then the window stays empty and inert).
  PicList(QWidget *parent, CameraSp *camera);
};
