// What the two picture list windows do not share: for each picture family,
// its form, model and delegate and the texts shown for it, over the family's
// camera operations and record layout. PicListWindow does the rest the same
// way for both.
#pragma once

#include <QStringList>
#include <cstdint>
#include <functional>

#include "camera/camerasp.h"
#include "camera/picturefamily.h"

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

// A family's camera operations and record layout are its camera description
// (camera/picturefamily.h); the window runs them inside its exchange.
struct OriginFamily : camera::OriginPictures {
  using Form = Ui::PicList;
  using Model = PicListModel;
  using Delegate = PicListModelDelegate;

  // The title the window sets over the form's; null keeps the form's.
  static const char *const title;
  static PicListButtons buttons(Form &form);
  // The texts of a line, in column order.
  static QStringList textsOf(const Record &record);
  // Logs which picture it deletes and gives the deletion of the picture of
  // row, to run on a worker: the model is read here, on the window's thread.
  static std::function<bool(CameraSp &)> deletion(const Model &model, int row);
};

struct V1Family : camera::V1Pictures {
  using Form = Ui::PicListV1;
  using Model = PicListV1Model;
  using Delegate = PicListV1ModelDelegate;

  static const char *const title;
  static PicListButtons buttons(Form &form);
  static QStringList textsOf(const Record &record);
  // The camera's deleteAll, with its result logged.
  static bool deleteAll(CameraSp &camera);
  static std::function<bool(CameraSp &)> deletion(const Model &model, int row);
};
