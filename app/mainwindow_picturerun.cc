// MainWindow: taking a picture. One worker holds the camera for the whole
// run, so that no other window's exchange lands between its steps: the Kolva
// camera's picture, or the origin and V1 run (clear, capture, list, fetch)
// with its pacing.
#include <QByteArray>
#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QDebug>
#include <QImage>
#include <QPixmap>
#include <QStatusBar>
#include <memory>

#include "app/mainwindow.h"
#include "app/picturesettings.h"
#include "camera/cameramodel.h"
#include "camera/camerasp.h"
#include "camera/picturefile.h"
#include "camera/picturerun.h"
#include "ui_mainwindow.h"
#include "windowlayer/filedialogs.h"
#include "windowlayer/interfaceexchange.h"
#include "windowlayer/receivedpicture.h"
#include "windowlayer/windowworkers.h"

namespace {

using camera::kKolvaPictureNumber;

// What the run found, for the interface thread once it has ended: the
// picture it fetched, if it came to the fetch, and what came of it.
struct PictureRunResult {
  bool captureFailed = false;
  std::optional<camera::ListedPicture> fetched;
  ReceivedPicture received;
};

}  // namespace

void MainWindow::choosePictures() {
  const QString folder = chooseFolder(this, tr("选择图片文件夹"), pictureFolderPath());
  if (folder.isEmpty()) return;
  if (!camera) {
    choosePictureFolder(folder);
    return;
  }
  // Taken only once the camera writes there too.
  startWork(
      tr("设置图片文件夹…"), false, [folder](CameraSp &cam) { cam.setPictureFolder(folder.toStdString()); },
      [this, folder](const ExchangeOutcome &outcome) {
        if (outcome.kind != ExchangeOutcome::done) {
          reportShortFailure(outcome);
          return;
        }
        choosePictureFolder(folder);
        statusBar()->showMessage(tr("图片保存到 %1").arg(QDir::toNativeSeparators(folder)));
      });
}

bool MainWindow::clearingAgreed() {
  if (clearingConfirmed || !askBeforeClearing()) return true;
  QMessageBox box(QMessageBox::Question, QString(), tr("拍照会先清除摄像头上存储的全部图片，继续？"),
                  QMessageBox::Yes | QMessageBox::No, this);
  box.setDefaultButton(QMessageBox::No);
  auto *never = new QCheckBox(tr("不再提示"), &box);
  box.setCheckBox(never);
  if (box.exec() != QMessageBox::Yes) return false;
  clearingConfirmed = true;
  if (never->isChecked()) setAskBeforeClearing(false);
  // The port may have closed while the question was up.
  return camera != nullptr;
}

void MainWindow::takePicture() {
  if (!camera) return;
  switch (camera::cameraModelFor(cameraModel).pictureFlow) {
    case camera::PictureFlow::kolva:
      takeKolvaPicture();
      break;
    case camera::PictureFlow::v1:
      if (clearingAgreed()) startPictureRun(camera::kV1PictureRun);
      break;
    case camera::PictureFlow::origin:
      if (clearingAgreed()) startPictureRun(camera::kOriginPictureRun);
      break;
  }
}

void MainWindow::takeKolvaPicture() {
  auto received = std::make_shared<ReceivedPicture>();
  startWork(
      tr("获取图片 %1…").arg(kKolvaPictureNumber), true,
      [this, received](CameraSp &cam) {
        qDebug() << "kolva pic start";
        runWithProgressShown(cam, [&] {
          received->receive(cam, kKolvaPictureNumber, [&](camera::PictureWrite write) {
            return cam.getKolvaModbusPic(kKolvaPictureNumber, write);
          });
        });
        qDebug() << "kolva pic end";
      },
      [this, received](const ExchangeOutcome &outcome) {
        reportWorkerFailure(outcome);
        if (outcome.kind == ExchangeOutcome::done) {
          qDebug() << "in kolva timer";
          showPicture(*received);
        }
      });
}

void MainWindow::startPictureRun(const camera::PictureRunSteps &steps) {
  auto result = std::make_shared<PictureRunResult>();
  startWork(
      tr("清除图片…"), true,
      [this, &steps, result](CameraSp &cam) {
        runWithProgressShown(cam, [&] {
          // A failed clear ends the run without a word.
          const camera::PictureRunResult run = camera::runPictureRun(
              cam, steps, workers->runStop(), camera::PictureWrite::byCaller,
              [this, result](camera::PictureRunStep step, const camera::PictureRunResult &sofar) {
                switch (step) {
                  case camera::PictureRunStep::capture:
                    postStatus(tr("拍照…"));
                    break;
                  case camera::PictureRunStep::captured:
                    if (!sofar.captured) {
                      qDebug() << "take failed";
                      result->captureFailed = true;
                    }
                    break;
                  case camera::PictureRunStep::list:
                    postStatus(tr("读取图片列表…"));
                    break;
                  case camera::PictureRunStep::fetch: {
                    const camera::ListedPicture *picture = &*sofar.fetched;
                    qDebug() << " picture infos:" << picture->number << "  size:" << picture->size;
                    postStatus(tr("获取图片 %1…").arg(picture->number));
                    qDebug() << "pic start " << picture->number << "  " << picture->size;
                    break;
                  }
                }
              });
          if (!run.fetched) return;
          result->received.accept(cam, static_cast<uint32_t>(run.fetched->number), run.picture);
          qDebug() << "pic end";
          result->fetched = run.fetched;
        });
      },
      [this, result](const ExchangeOutcome &outcome) {
        reportWorkerFailure(outcome);
        if (outcome.kind == ExchangeOutcome::done && result->captureFailed)
          statusBar()->showMessage(tr("拍照失败"));
        if (outcome.kind == ExchangeOutcome::done && result->fetched) {
          qDebug() << "in timer";
          showPicture(result->received);
        }
      });
}

// The bytes the fetch received are what is shown; the file written from them
// is the operator's copy. A failed fetch or bytes that are no image leave a
// text in the picture area, never an empty one, and no older picture; a
// failed write is said in the status bar.
void MainWindow::showPicture(const ReceivedPicture &received) {
  const camera::Result<std::vector<uint8_t>> &picture = received.picture;
  ui->label->setPixmap(QPixmap());
  if (!picture) {
    ui->label->setText(QString::fromStdString(camera::operatorText(camera::TextId::fetchPicture, picture)));
    return;
  }
  if (!received.written) statusBar()->showMessage(QString::fromStdString(received.writeFailureText()));
  const QImage image = QImage::fromData(QByteArray(reinterpret_cast<const char *>(picture->data()),
                                                   static_cast<qsizetype>(picture->size())));
  if (image.isNull()) {
    ui->label->setText(tr("无法显示图片 %1").arg(QString::fromStdString(received.file)));
    return;
  }
  const QImage scaled = image.scaledToWidth(ui->label->width(), Qt::FastTransformation)
                            .scaledToHeight(ui->label->height(), Qt::FastTransformation);
  ui->label->setPixmap(QPixmap::fromImage(scaled));
}
