#include "dialogs/doorop.h"

#include "camera/camerasp.h"
#include "windowlayer/dialogexchange.h"
#include "ui_doorop.h"

DoorOp::DoorOp(QWidget *parent, CameraSp *camera) : QWidget(parent), ui(new Ui::DoorOp), camera(camera) {
  ui->setupUi(this);
  setWindowTitle(QStringLiteral("开关门"));
  connect(ui->btn_open, &QPushButton::clicked, this, [this] { notify(true); });
  connect(ui->btn_close, &QPushButton::clicked, this, [this] { notify(false); });
}

DoorOp::~DoorOp() { delete ui; }

void DoorOp::notify(bool open) {
  runDialogExchange(this, camera, nullptr, [open](CameraSp &cam) { cam.opDoor(open); });
}
