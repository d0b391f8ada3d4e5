#include "pictures/imgdialog.h"

#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPixmapCache>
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

void ImgDialog::setImage(const QString &name) {
  // A picture fetched again is written under the same name: read it from
  // disk, not from a pixmap cached when the old one was shown.
  QPixmapCache::clear();
  // Without a suffix the loader also tries the name with each image suffix.
  QPixmap picture;
  if (!picture.load(name)) {
    label->setText(QStringLiteral("图片不存在或者图片数据错误"));
    return;
  }
  label->setPixmap(picture.scaled(kWidth, kHeight, Qt::KeepAspectRatio, Qt::FastTransformation));
}
