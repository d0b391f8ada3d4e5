#include "dialogs/setcameralocation.h"

#include <QDebug>
#include <QLabel>
#include <QTimer>
#include <chrono>

#include "camera/bytes.h"
#include "camera/camerasp.h"
#include "camera/protocol.h"
#include "dialogs/bytelist.h"
#include "ui_setcameralocation.h"
#include "windowlayer/camerawork.h"

namespace {

// A read that found the camera busy is tried again this much later.
constexpr int kBusyRetryMs = 200;

// A reading is four bytes, an unsigned 32-bit value with its least
// significant byte first. Bytes 1 to 3 equal to FF FF 7F say that the camera
// has no value (byte 0 is not examined then). Also false for a short reading.
bool readingValue(const std::vector<uint8_t> &reading, uint32_t &value) {
  if (reading.size() < 4) return false;
  if (reading[1] == 0xFF && reading[2] == 0xFF && reading[3] == 0x7F) {
    qDebug() << "got no location";
    return false;
  }
  value = camera::readLe32(reading, 0);
  return true;
}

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
    uint32_t value = 0;
    const auto &[label, prefix] = rows[i];
    label->setText(prefix + (readingValue(readings[i], value) ? QString::number(value)
                                                                     : tr("不支持,获取失败")));
  }
}
