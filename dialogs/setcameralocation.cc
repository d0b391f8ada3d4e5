#include "dialogs/setcameralocation.h"

#include <QDebug>
#include <QLabel>
#include <chrono>
#include <thread>

#include "camera/bytes.h"
#include "camera/camerasp.h"
#include "camera/protocol.h"
#include "dialogs/bytelist.h"
#include "ui_setcameralocation.h"
#include "windowlayer/camerahost.h"
#include "windowlayer/windowworkers.h"

namespace {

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
    : QWidget(parent),
      ui(new Ui::SetCameraLocation),
      camera(camera),
      workers(WindowWorkers::create(this)) {
  ui->setupUi(this);
  setWindowTitle(QStringLiteral("摄像头安装位置窗口"));
  if (!camera) return;

  // The worker waits for the camera while another thread uses it. Once the
  // window is gone it reads nothing more: nobody would see it.
  const WindowWorkers *holder = workers.get();  // kept alive by the worker
  // The camera answers successive reads of its attitude item with the four
  // quantities in turn.
  workers->start(
      [camera, holder] {
        Readings readings;
        for (size_t i = 0; i < readings.values.size() && holder->windowAlive(); ++i) {
          readings.values[i] =
              camera->getCommonProperty(camera::property::kAttitude, camera::command::kReadItem);
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        for (const std::vector<uint8_t> &value : readings.values) qDebug() << byteList(value);
        readings.linkLost = camera->isLinkLost();
        return readings;
      },
      [this](const Readings &readings) { display(readings); });
}

SetCameraLocation::~SetCameraLocation() {
  workers->windowGone();
  delete ui;
  qDebug() << "cameraLocationUi destroyed";
}

std::function<void()> SetCameraLocation::waitForWorkers() const { return workers->waitHook(); }

void SetCameraLocation::display(const Readings &readings) {
  const std::array<std::pair<QLabel *, QString>, 4> rows = {{
      {ui->label_1, QStringLiteral("当前仰俯角:")},
      {ui->label_2, QStringLiteral("当前横滚角:")},
      {ui->label_3, QStringLiteral("当前偏航角:")},
      {ui->label_4, QStringLiteral("当前加速度:")},
  }};
  for (size_t i = 0; i < rows.size(); ++i) {
    uint32_t value = 0;
    const auto &[label, prefix] = rows[i];
    label->setText(prefix + (readingValue(readings.values[i], value) ? QString::number(value)
                                                                     : QStringLiteral("不支持,获取失败")));
  }
  if (readings.linkLost) CameraHost::reportLinkLost(this, QStringLiteral("serial link lost"));
}
