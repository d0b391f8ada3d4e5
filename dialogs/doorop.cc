/*
 * Sends a door notification for each button press through CameraWork, with the buttons disabled
 * from the start of the work until its outcome is delivered.
 */
#include "dialogs/doorop.h"

#include "camera/camerasp.h"
#include "ui_doorop.h"
#include "windowlayer/camerawork.h"

DoorOp::DoorOp(QWidget *parent, CameraSp *camera)
    : QWidget(parent), ui(new Ui::DoorOp), work(new CameraWork(this, camera)) {
  ui->setupUi(this);
  setWindowTitle(tr("开关门"));
  connect(ui->btn_open, &QPushButton::clicked, this, [this] { notify(true); });
  connect(ui->btn_close, &QPushButton::clicked, this, [this] { notify(false); });
}

DoorOp::~DoorOp() { delete ui; }

void DoorOp::notify(bool open) {
  // Without a camera, or while an earlier notification is still running, the press is dropped and
  // not queued.
  if (!work->camera() || work->running()) return;
  ui->label_hint->clear();
  enableButtons(false);
  work->start(
      [open](CameraSp &camera, const CameraWork::Control &) {
        return camera.opDoor(open).ok();
      },
      [this, open](const ExchangeOutcome &outcome, bool) {
        // Comes before the outcome is looked at, so the buttons also return after a failure and
        // the press can be repeated.
        enableButtons(true);
        // The camera does not answer a door notification: sent is all there is to tell.
        if (outcome.kind == ExchangeOutcome::done)
          ui->label_hint->setText(open ? tr("已发送开门通知") : tr("已发送关门通知"));
        tellOutcome(this, ui->label_hint, outcome);
      });
}

void DoorOp::enableButtons(bool enabled) {
  ui->btn_open->setEnabled(enabled);
  ui->btn_close->setEnabled(enabled);
}
