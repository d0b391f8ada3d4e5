// A picture list window: the pictures stored on the camera, one painted line
// each, with refresh, take, delete one or all, and view. The two picture
// families share all of it; a family (picturefamilies.h) supplies its form,
// model, delegate, record texts and camera operations.
//
// Every exchange runs on the window's worker, one at a time: the window opens
// at once and says in its status line what runs, shows a fetch's progress,
// and keeps the buttons that would start another exchange disabled until it
// ends; "取消" stops it. While another thread holds the camera, a pressed
// button is refused at once and the window says so; a reload the operator
// did not press is tried again shortly instead. A lost link is reported to
// the window that owns the camera, which then ends this window. Closing the
// window stops its work and waits for it. Opened without a camera the window
// stays empty and inert.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>

#include "pictures/picturefamilies.h"
#include "windowlayer/camerawork.h"

class QPersistentModelIndex;
class QPoint;

template <typename Family>
class PicListWindow : public QWidget {
 public:
  ~PicListWindow() override;

  // Appends one line per record, in order.
  void showPicInfos(const typename Family::Records &records);
  // Fetches the picture of row and opens a viewer on it (one more each time).
  void viewPic(int row);
  // After "删除全部图片" and after the take box is closed, the list is read
  // again this much later (1 s); tests shorten it.
  void setReloadDelay(std::chrono::milliseconds delay) { reloadDelay = delay; }

 protected:
  PicListWindow(QWidget *parent, CameraSp *camera);

 private:
  // Who asked for a list: the operator (a busy camera is told), or the
  // window itself after a delete or a take (a busy camera is tried again).
  enum class Asked { byOperator, byWindow };

  // Reads the stored pictures and replaces the lines with them. A refused or
  // stopped read leaves the lines as they were.
  void listPictures(Asked asked);
  // The reload after "删除全部图片" and after the take box: only while the
  // window is visible, and once any running exchange has ended.
  void reload();
  void deleteAll();
  void takePicture();
  void showContextMenu(const QPoint &pos);
  // Asks "确定删除图片 N？" (否 the default), then deletes the line.
  void askToDelete(const QPersistentModelIndex &line);
  void deletePic(int row);

  // Runs steps on the worker with status in the status line and the buttons
  // disabled; done gets the result when the steps ran or failed, not when
  // the camera was busy (told to the operator who asked; tried again for the
  // window's own reload), the link went away (reported) or the operator
  // stopped the run (the status line says so; a stopped fetch opens no
  // viewer and leaves no file).
  template <typename Steps, typename Done>
  void run(const QString &status, Asked asked, Steps steps, Done done);
  void enableButtons(bool enabled);
  // A modal box over this window that does not hold up the caller, so that
  // nothing runs inside a nested event loop: if the window goes while the box
  // is open, the box goes with it.
  QMessageBox *inform(const QString &title, const QString &text, QMessageBox::StandardButton button);
  // Asks question in the same way; confirmed runs once the operator says Yes.
  void askFirst(const QString &question, std::function<void()> confirmed);

  std::chrono::milliseconds reloadDelay{1000};
  typename Family::Form *ui;
  typename Family::Model *model = nullptr;
  CameraWork *work;
};

extern template class PicListWindow<OriginFamily>;
extern template class PicListWindow<V1Family>;
