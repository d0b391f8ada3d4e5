// Shows the bytes of one picture a picture list has just fetched from the
// camera, or, when they hold no readable image, a text that says so. Titled
// with the file's name, its size and its resolution; the picture is scaled
// smoothly to fit the window (适合窗口) or shown at 100 % in a scrolled area,
// and "另存为…" writes the bytes received into a file the operator chooses.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QPixmap>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;

class ImgDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 600;
  static constexpr int kHeight = 400;

  explicit ImgDialog(QWidget *parent = nullptr);
  ~ImgDialog() override;

  // file: the picture's file name, as the title and the text name it.
  void setPicture(const QString &file, const QByteArray &bytes);

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  void showFitted();
  void showActualSize();
  void saveAs();

  QScrollArea *area;
  QLabel *label;
  QPushButton *fitButton;
  QPushButton *actualButton;
  QPushButton *saveButton;
  QString file;
  QByteArray bytes;
  QPixmap picture;
  bool fitted = true;
};
