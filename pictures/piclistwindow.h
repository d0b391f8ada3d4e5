// A picture list window: the pictures stored on the camera, one painted line
// each, with refresh, take, delete one or all, and view. The two picture
// families share all of it; a family (picturefamilies.h) supplies its form,
// model, delegate, record texts and camera operations.
//
// Every exchange runs on the interface thread and never waits for the camera:
// while another thread holds it, the window refuses at once and says so. A
// lost link is reported to the window that owns the camera, which then ends
// this window. Opened without a camera the window stays empty and inert.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <functional>

#include "pictures/picturefamilies.h"
#include "windowlayer/interfaceexchange.h"

class QPoint;

template <typename Family>
class PicListWindow : public QWidget {
 public:
  ~PicListWindow() override;

  // Appends one line per record, in order.
  void showPicInfos(const typename Family::Records &records);
  // Fetches the picture of row and opens a viewer on it (one more each time).
  void viewPic(int row);

 protected:
  PicListWindow(QWidget *parent, CameraSp *camera);

 private:
  // Lists the stored pictures into the model, emptying it first when
  // replacing. A refused exchange leaves the lines as they were.
  void listPictures(bool replacing);
  void deleteAll();
  void takePicture();
  void showContextMenu(const QPoint &pos);
  void deletePic(int row);

  // Runs steps with the camera; tells the operator when it is busy, reports a
  // lost link, logs any other failure.
  ExchangeOutcome::Kind exchange(const std::function<void(CameraSp &)> &steps);
  // A modal box over this window that does not hold up the caller, so that
  // nothing runs inside a nested event loop: if the window goes while the box
  // is open, the box goes with it.
  QMessageBox *inform(const QString &title, const QString &text, QMessageBox::StandardButton button);

  typename Family::Form *ui;
  CameraSp *camera;
  typename Family::Model *model = nullptr;
};

extern template class PicListWindow<OriginFamily>;
extern template class PicListWindow<V1Family>;
