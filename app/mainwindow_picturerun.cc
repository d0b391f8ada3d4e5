// MainWindow: taking a picture. The Kolva camera's picture comes from one
// worker; the origin and V1 flows clear, capture and list on the interface
// thread, and a worker fetches what the list step handed over.
#include <QDebug>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <memory>

#include "app/mainwindow.h"
#include "camera/cameramodel.h"
#include "camera/camerasp.h"
#include "camera/picturefile.h"
#include "camera/picturerun.h"
#include "ui_mainwindow.h"
#include "windowlayer/interfaceexchange.h"

using camera::PictureHandover;
using camera::PictureRun;

namespace {

using camera::kKolvaPictureNumber;

QString shownPictureFile(int32_t number) {
  return QString::fromStdString(camera::pictureFileName(static_cast<uint32_t>(number)));
}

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
  setControlsEnabled(false);
  auto stored = std::make_shared<bool>(false);
  startWorker(
      [this, stored](CameraSp &cam) {
        qDebug() << "kolva pic start";
        runWithProgressShown(cam, [&] { *stored = cam.getKolvaModbusPic(kKolvaPictureNumber); });
        qDebug() << "kolva pic end";
      },
      [this, stored, file](const ExchangeOutcome &outcome) {
        leaveBusy();
        if (outcome.kind == ExchangeOutcome::done && *stored) {
          qDebug() << "in kolva timer";
          showPicture(file);
        }
        reportWorkerFailure(outcome);
      });
}

// The clear, capture and list steps run on the interface thread; the worker
// fetches once the list step has handed over. The run stays busy until it
// ends: after an empty list, after the worker gave up waiting, or once the
// picture is shown.
void MainWindow::startPictureRun(const camera::PictureRunSteps &steps) {
  bool cleared = false;
  const bool ran = exchange([&](CameraSp &cam) { cleared = steps.clear(cam); });
  setControlsEnabled(false);
  if (!ran || !cleared) {
    leaveBusy();
    return;
  }
  auto run = std::make_shared<PictureRun>(steps);
  QTimer::singleShot(camera::kCaptureAfterClear, this, [this, run] { captureStep(*run); });
  QTimer::singleShot(camera::kListAfterClear, this, [this, run] { listStep(*run); });
  startWorker(
      [this, run](CameraSp &cam) {
        run->workerSaw = camera::waitForListedPicture(run->handover);
        if (run->workerSaw != PictureHandover::listed) return;
        const int32_t number = run->handover.number;
        const uint32_t size = run->handover.size;
        qDebug() << "pic start " << number << "  " << size;
        runWithProgressShown(cam, [&] { run->steps.fetch(cam, number, size); });
        qDebug() << "pic end";
      },
      [this, run](const ExchangeOutcome &outcome) { showTakenPicture(*run, outcome); },
      // The port is closing: no picture will be listed any more.
      [run] {
        int32_t notListed = PictureHandover::notListed;
        run->handover.state.compare_exchange_strong(notListed, PictureHandover::noPicture);
      });
}

void MainWindow::captureStep(PictureRun &run) {
  if (run.ended || run.handover.state != PictureHandover::notListed || !camera) return;
  bool taken = false;
  exchange([&](CameraSp &cam) { taken = run.steps.capture(cam); });
  // The list step still runs: a picture taken anyway is listed there.
  if (!taken) qDebug() << "take failed";
}

void MainWindow::listStep(PictureRun &run) {
  if (run.ended) return;
  PictureHandover &handover = run.handover;
  std::optional<camera::ListedPicture> first;
  const bool listed = handover.state == PictureHandover::notListed && camera &&
                      exchange([&](CameraSp &cam) { first = run.steps.pick(cam); });
  // The worker may have given up meanwhile (a message box of the exchange
  // lets its hand-back through): then the run is over.
  if (run.ended) return;
  if (!listed || !first) {
    handover.state = PictureHandover::noPicture;
    endPictureRun(run);
    return;
  }
  QFile::remove(shownPictureFile(first->number));
  handover.handOver(*first);
  qDebug() << " picture infos:" << handover.number << "  size:" << handover.size;
}

void MainWindow::showTakenPicture(PictureRun &run, const ExchangeOutcome &outcome) {
  if (!run.ended && run.workerSaw == PictureHandover::listed && outcome.kind == ExchangeOutcome::done) {
    qDebug() << "in timer";
    showPicture(shownPictureFile(run.handover.number));
  }
  endPictureRun(run);
  reportWorkerFailure(outcome);
}

void MainWindow::endPictureRun(PictureRun &run) {
  if (run.ended) return;
  run.ended = true;
  leaveBusy();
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
