// MainWindow: taking a picture. One worker holds the camera for the whole
// run, so that no other window's exchange lands between its steps: the Kolva
// camera's picture, or the origin and V1 run (clear, capture, list, fetch)
// with its pacing.
#include <QDebug>
#include <QFile>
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
#include "windowlayer/windowworkers.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using camera::kKolvaPictureNumber;
// The fetch follows the list on the next half-second pass, 100 ms after it.
constexpr milliseconds kFetchPass{500};
constexpr milliseconds kFetchAfterPass{100};

QString shownPictureFile(int32_t number) {
  return QString::fromStdString(camera::pictureFileName(static_cast<uint32_t>(number)));
}

// What the run found, for the interface thread once it has ended.
struct PictureRunResult {
  bool captureFailed = false;
  std::optional<camera::ListedPicture> fetched;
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
  const QString file = shownPictureFile(kKolvaPictureNumber);
  QFile::remove(file);
  auto stored = std::make_shared<bool>(false);
  startWork(
      QStringLiteral("获取图片 %1…").arg(kKolvaPictureNumber), true,
      [this, stored](CameraSp &cam) {
        qDebug() << "kolva pic start";
        runWithProgressShown(cam, [&] { *stored = cam.getKolvaModbusPic(kKolvaPictureNumber).ok(); });
        qDebug() << "kolva pic end";
      },
      [this, stored, file](const ExchangeOutcome &outcome) {
        if (outcome.kind == ExchangeOutcome::done && *stored) {
          qDebug() << "in kolva timer";
          showPicture(file);
        }
        reportWorkerFailure(outcome);
      });
}

void MainWindow::startPictureRun(const camera::PictureRunSteps &steps) {
  auto result = std::make_shared<PictureRunResult>();
  startWork(
      QStringLiteral("清除图片…"), true,
      [this, &steps, result](CameraSp &cam) {
        // A failed clear ends the run without a word.
        if (!steps.clear(cam)) return;
        const Clock::time_point cleared = Clock::now();
        const camera::OperationLimits limits = cam.getLimits();
        auto pauseUntil = [&](Clock::time_point until) {
          return workers->pauseUnlessStopped(std::chrono::duration_cast<milliseconds>(until - Clock::now()));
        };
        if (!pauseUntil(cleared + limits.captureAfterClear)) return;
        postStatus(QStringLiteral("拍照…"));
        // The list still follows: a picture taken anyway is listed there.
        if (!steps.capture(cam)) {
          qDebug() << "take failed";
          result->captureFailed = true;
        }
        if (!pauseUntil(cleared + limits.listAfterClear)) return;
        postStatus(QStringLiteral("读取图片列表…"));
        const camera::Result<camera::ListedPicture> picture = steps.pick(cam);
        if (!picture || workers->stopping()) return;
        QFile::remove(shownPictureFile(picture->number));
        qDebug() << " picture infos:" << picture->number << "  size:" << picture->size;
        const auto passes = (Clock::now() - cleared) / kFetchPass + 1;
        if (!pauseUntil(cleared + passes * kFetchPass + kFetchAfterPass)) return;
        postStatus(QStringLiteral("获取图片 %1…").arg(picture->number));
        qDebug() << "pic start " << picture->number << "  " << picture->size;
        runWithProgressShown(cam, [&] { (void)steps.fetch(cam, *picture); });
        qDebug() << "pic end";
        result->fetched = *picture;
      },
      [this, result](const ExchangeOutcome &outcome) {
        if (outcome.kind == ExchangeOutcome::done && result->fetched) {
          qDebug() << "in timer";
          showPicture(shownPictureFile(result->fetched->number));
        }
        reportWorkerFailure(outcome);
        if (outcome.kind == ExchangeOutcome::done && result->captureFailed)
          statusBar()->showMessage(QStringLiteral("拍照失败"));
      });
}

void MainWindow::showPicture(const QString &file) {
  const QImage image(file);
  if (image.isNull()) {
    ui->label->setPixmap(QPixmap());
    return;
  }
  const QImage scaled = image.scaledToWidth(ui->label->width(), Qt::FastTransformation)
                            .scaledToHeight(ui->label->height(), Qt::FastTransformation);
  ui->label->setPixmap(QPixmap::fromImage(scaled));
}
