#include "pictures/imgdialog.h"

#include <QDebug>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "camera/picturefile.h"
#include "camera/transferprogress.h"
#include "windowlayer/filedialogs.h"

ImgDialog::ImgDialog(QWidget *parent)
    : QDialog(parent),
      area(new QScrollArea),
      label(new QLabel),
      fitButton(new QPushButton(tr("适合窗口"))),
      actualButton(new QPushButton(QStringLiteral("100 %"))),
      saveButton(new QPushButton(tr("另存为…"))) {
  label->setObjectName(QStringLiteral("label_picture"));
  label->setAlignment(Qt::AlignCenter);
  area->setObjectName(QStringLiteral("area_picture"));
  area->setWidget(label);
  area->setWidgetResizable(true);
  area->setAlignment(Qt::AlignCenter);
  area->setFrameShape(QFrame::NoFrame);
  auto *frame = new QFrame;
  auto *frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  frameLayout->addWidget(area);
  fitButton->setObjectName(QStringLiteral("btn_fit"));
  actualButton->setObjectName(QStringLiteral("btn_actual"));
  saveButton->setObjectName(QStringLiteral("btn_saveas"));
  for (QPushButton *button : {fitButton, actualButton, saveButton}) {
    button->setAutoDefault(false);
    button->setEnabled(false);
  }
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(fitButton);
  buttons->addWidget(actualButton);
  buttons->addStretch(1);
  buttons->addWidget(saveButton);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(frame, 1);
  layout->addLayout(buttons);
  connect(fitButton, &QPushButton::clicked, this, &ImgDialog::showFitted);
  connect(actualButton, &QPushButton::clicked, this, &ImgDialog::showActualSize);
  connect(saveButton, &QPushButton::clicked, this, &ImgDialog::saveAs);
  // Room for the picture of kWidth x kHeight, the buttons below it.
  const QMargins margins = layout->contentsMargins();
  resize(kWidth + margins.left() + margins.right(),
         kHeight + margins.top() + margins.bottom() + layout->spacing() + buttons->sizeHint().height());
}

ImgDialog::~ImgDialog() { qDebug() << "imgDialog destroyed"; }

void ImgDialog::setPicture(const QString &name, const QByteArray &received) {
  file = name;
  bytes = received;
  const QString size = QString::fromStdString(camera::sizeText(static_cast<uint64_t>(received.size())));
  if (!picture.loadFromData(received)) {
    picture = QPixmap();
    setWindowTitle(QStringLiteral("%1 — %2").arg(name, size));
    label->setText(tr("无法显示图片 %1").arg(name));
    saveButton->setEnabled(!received.isEmpty());
    return;
  }
  setWindowTitle(QStringLiteral("%1 — %2 — %3×%4").arg(name, size).arg(picture.width()).arg(picture.height()));
  for (QPushButton *button : {fitButton, actualButton, saveButton}) button->setEnabled(true);
  showFitted();
}

void ImgDialog::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  if (fitted && !picture.isNull()) showFitted();
}

void ImgDialog::showFitted() {
  fitted = true;
  if (picture.isNull()) return;
  area->setWidgetResizable(true);
  // Before the window is shown its area has no size yet: the window's own.
  const QSize room = area->isVisible() ? area->viewport()->size() : QSize(kWidth, kHeight);
  label->setPixmap(picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ImgDialog::showActualSize() {
  fitted = false;
  if (picture.isNull()) return;
  area->setWidgetResizable(false);
  label->setPixmap(picture);
  label->resize(picture.size());
}

void ImgDialog::saveAs() {
  const QString start = QDir::current().filePath(file);
  const QString path = chooseFileToSave(this, tr("图片另存为"), start, tr("JPEG 图片 (*.jpg)"));
  if (path.isEmpty()) return;
  const camera::Result<> written = camera::writePictureFile(
      path.toUtf8().toStdString(), reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
  if (written) {
    qDebug().noquote() << "picture saved as" << path;
    return;
  }
  QMessageBox::warning(this, QString(),
                       QString::fromStdString(camera::operatorText(camera::text(camera::TextId::writeFile, {path.toStdString()}), written)));
}
