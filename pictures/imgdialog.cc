#include "pictures/imgdialog.h"

#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

ImgDialog::ImgDialog(QWidget *parent) : QDialog(parent), label(new QLabel) {
  auto *frame = new QFrame;
  auto *frameLayout = new QVBoxLayout(frame);
  frameLayout->addWidget(label);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  resize(kWidth, kHeight);
}

ImgDialog::~ImgDialog() { qDebug() << "imgDialog destroyed"; }

void ImgDialog::setPicture(const QString &file, const QByteArray &bytes) {
  QPixmap picture;
  if (!picture.loadFromData(bytes)) {
    label->setText(tr("无法显示图片 %1").arg(file));
    return;
  }
  label->setPixmap(picture.scaled(kWidth, kHeight, Qt::KeepAspectRatio, Qt::FastTransformation));
}
