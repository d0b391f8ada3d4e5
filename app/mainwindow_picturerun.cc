// MainWindow: taking a picture. One worker holds the camera for the whole
// run, so that no other window's exchange lands between its steps: the Kolva
// camera's picture, or the origin and V1 run (clear, capture, list, fetch)
// with its pacing.
#include <QByteArray>
#include <QDebug>
#include <QImage>
#include <QPixmap>
#include <QStatusBar>
#include <chrono>
#include <memory>

#include "app/mainwindow.h"
#include "camera/cameramodel.h"
#include "camera/camerasp.h"
#include "camera/picturefile.h"
#include "camera/picturerun.h"
#include "ui_mainwindow.h"
#include "windowlayer/interfaceexchange.h"
#include "windowlayer/receivedpicture.h"
#include "windowlayer/windowworkers.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using camera::kKolvaPictureNumber;
// The fetch follows the list on the next half-second pass, 100 ms after it.
constexpr milliseconds kFetchPass{500};
constexpr milliseconds kFetchAfterPass{100};

// What the run found, for the interface thread once it has ended: the
// picture it fetched, if it came to the fetch, and what came of it.
struct PictureRunResult {
  bool captureFailed = false;
  std::optional<camera::ListedPicture> fetched;
  ReceivedPicture received;
};

}  // namespace

void MainWindow::takePicture() {
  if (!camera) return;
  switch (camera::cameraModelFor(cameraModel).pictureFlow) {
    case camera::PictureFlow::kolva:
      takeKolvaPicture();
      break;
    case camera::PictureFlow::v1:
      startPictureRun(camera::kV1PictureRun);
      break;
    case camera::PictureFlow::origin:
      startPictureRun(camera::kOriginPictureRun);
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
        // A failed clear ends the run without a word.
        if (!steps.clear(cam)) return;
        const Clock::time_point cleared = Clock::now();
        const camera::OperationLimits limits = cam.getLimits();
        auto pauseUntil = [&](Clock::time_point until) {
          return workers->pauseUnlessStopped(std::chrono::duration_cast<milliseconds>(until - Clock::now()));
        };
        if (!pauseUntil(cleared + limits.captureAfterClear)) return;
        postStatus(tr("拍照…"));
        // The list still follows: a picture taken anyway is listed there.
        if (!steps.capture(cam)) {
          qDebug() << "take failed";
          result->captureFailed = true;
        }
        if (!pauseUntil(cleared + limits.listAfterClear)) return;
        postStatus(tr("读取图片列表…"));
        const camera::Result<camera::ListedPicture> picture = steps.pick(cam);
        if (!picture || workers->stopping()) return;
        qDebug() << " picture infos:" << picture->number << "  size:" << picture->size;
        const auto passes = (Clock::now() - cleared) / kFetchPass + 1;
        if (!pauseUntil(cleared + passes * kFetchPass + kFetchAfterPass)) return;
        postStatus(tr("获取图片 %1…").arg(picture->number));
        qDebug() << "pic start " << picture->number << "  " << picture->size;
        runWithProgressShown(cam, [&] {
          result->received.receive(cam, static_cast<uint32_t>(picture->number),
                                   [&](camera::PictureWrite write) { return steps.fetch(cam, *picture, write); });
        });
        qDebug() << "pic end";
        result->fetched = *picture;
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
