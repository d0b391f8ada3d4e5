#include "dialogs/setcameralocation.h"

#include <QDebug>
#include <QLabel>
#include <QTimer>
#include <chrono>

#include "camera/cameraproperties.h"
#include "camera/camerasp.h"
#include "camera/protocol.h"
#include "dialogs/bytelist.h"
#include "ui_setcameralocation.h"
#include "windowlayer/camerawork.h"

namespace {

// A read that found the camera busy is tried again this much later.
constexpr int kBusyRetryMs = 200;

}  // namespace

SetCameraLocation::SetCameraLocation(QWidget *parent, CameraSp *camera)
    : QWidget(parent), ui(new Ui::SetCameraLocation), work(new CameraWork(this, camera)) {
  ui->setupUi(this);
  setWindowTitle(tr("摄像头安装位置窗口"));
  read();
}

// The work, a child, stops and waits for the read once this body is done.
SetCameraLocation::~SetCameraLocation() {
  delete ui;
  qDebug() << "cameraLocationUi destroyed";
}

// The camera answers successive reads of its attitude item with the four
// quantities in turn. A stopped read (the window closing) reads nothing more.
void SetCameraLocation::read() {
  work->start(
      [](CameraSp &camera, const CameraWork::Control &control) {
        Readings readings;
        for (size_t i = 0; i < readings.size() && !control.stopped(); ++i) {
          readings[i] = camera.getCommonProperty(camera::property::kAttitude, camera::command::kReadItem).valueOr({});
          control.pause(std::chrono::milliseconds(100));
        }
        for (const std::vector<uint8_t> &value : readings) qDebug() << byteList(value);
        return readings;
      },
      [this](const ExchangeOutcome &outcome, const Readings &readings) {
        if (outcome.kind == ExchangeOutcome::busy) {
          QTimer::singleShot(kBusyRetryMs, this, &SetCameraLocation::read);
          return;
        }
        tellOutcome(this, nullptr, outcome);
        display(readings);
      });
}

void SetCameraLocation::display(const Readings &readings) {
  const std::array<std::pair<QLabel *, QString>, 4> rows = {{
      {ui->label_1, tr("当前仰俯角:")},
      {ui->label_2, tr("当前横滚角:")},
      {ui->label_3, tr("当前偏航角:")},
      {ui->label_4, tr("当前加速度:")},
  }};
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto &[label, prefix] = rows[i];
    const std::optional<uint32_t> value = camera::attitudeReading(readings[i]);
    if (camera::attitudeSaysNoValue(readings[i])) qDebug() << "got no location";
    label->setText(prefix + (value ? QString::number(*value) : tr("不支持,获取失败")));
  }
}
