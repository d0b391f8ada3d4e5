// The picture list window of the V1 family ("查看动销图片"): seven columns per
// picture, from the camera's 33-byte list records; a picture is named by its
// id and its action id (date and group).
#pragma once

#include "pictures/piclistwindow.h"

class PicListV1 : public PicListWindow<V1Family> {
  Q_OBJECT

 public:
  // camera: not owned, may be null (then the window stays empty and inert).
  PicListV1(QWidget *parent, CameraSp *camera);
};
