// Shows the bytes of one picture a picture list has just fetched from the
// camera, or, when they hold no readable image, a text that says so.
#pragma once

#include <QDialog>
#include <QByteArray>
#include <QString>

class QLabel;

class ImgDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 600;
  static constexpr int kHeight = 400;

  explicit ImgDialog(QWidget *parent = nullptr);
  ~ImgDialog() override;

  // file: the picture's file name, as the text names it.
  void setPicture(const QString &file, const QByteArray &bytes);

 private:
  QLabel *label;
};
