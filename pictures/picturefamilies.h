// What the two picture list windows do not share: for each picture family,
// its form, model and delegate, the layout of its list record and the texts
// shown for it, and the camera operations it calls. PicListWindow does the
// rest the same way for both.
#pragma once

#include <QStringList>
#include <cstdint>

#include "camera/camerasp.h"

class PicListModel;
class PicListModelDelegate;
class PicListV1Model;
class PicListV1ModelDelegate;
class QPushButton;

namespace Ui {
class PicList;
class PicListV1;
}  // namespace Ui

// The buttons of a list window's form, by what they do.
struct PicListButtons {
  QPushButton *deleteAll;
  QPushButton *take;
  QPushButton *refresh;
};

// Each family's camera operations return false (or an empty list) on failure
// and may raise what the camera layer raises; the window runs them inside
// its exchange.
struct OriginFamily {
  using Form = Ui::PicList;
  using Model = PicListModel;
  using Delegate = PicListModelDelegate;
  using Record = OriginPicInfo;
  using Records = OriginPicList;

  // The title the window sets over the form's; null keeps the form's.
  static const char *const title;
  static PicListButtons buttons(Form &form);
  // The texts of a line, in column order.
  static QStringList textsOf(const Record &record);

  static Records list(CameraSp &camera);
  static bool capture(CameraSp &camera);
  static bool deleteAll(CameraSp &camera);
  // Logs which picture it deletes, then deletes the picture of row.
  static bool deletePic(CameraSp &camera, const Model &model, int row);
  // Writes the picture file named by the id (or leaves none).
  static void fetch(CameraSp &camera, int id, uint32_t size);
};

struct V1Family {
  using Form = Ui::PicListV1;
  using Model = PicListV1Model;
  using Delegate = PicListV1ModelDelegate;
  using Record = PicInfoV1;
  using Records = PicInfoV1List;

  static const char *const title;
  static PicListButtons buttons(Form &form);
  static QStringList textsOf(const Record &record);

  static Records list(CameraSp &camera);
  static bool capture(CameraSp &camera);
  static bool deleteAll(CameraSp &camera);
  static bool deletePic(CameraSp &camera, const Model &model, int row);
  static void fetch(CameraSp &camera, int id, uint32_t size);
};
