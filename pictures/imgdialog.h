// Shows one picture file a picture list has just fetched from the camera, or
// a short text when the file is missing or holds no readable image. Keeps no
// reference to the file after loading.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

class ImgDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 600;
  static constexpr int kHeight = 400;

  explicit ImgDialog(QWidget *parent = nullptr);
  ~ImgDialog() override;

  // name: the picture file, or the picture id in decimal without an
  // extension (7 finds 7.jpg).
  void setImage(const QString &name);

 private:
  QLabel *label;
};
