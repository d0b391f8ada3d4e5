#include "dialogs/setcapturedegree.h"

#include <QDebug>
#include <QTimer>
#include <chrono>
#include <thread>

#include "windowlayer/camerahost.h"
#include "windowlayer/windowworkers.h"
#include "camera/camerasp.h"
#include "camera/protocol.h"
#include "dialogs/bytelist.h"
#include "dialogs/bytesetting.h"
#include "windowlayer/dialogexchange.h"
#include "ui_setcapturedegree.h"

namespace {

// Items 1 to 4 stand for the capture angles, the capture direction, the
// gyroscope reading and the gyroscope switch, four properties in a row.
constexpr int kItems = 4;

uint8_t propertyOf(int item) { return static_cast<uint8_t>(camera::property::kCaptureAngles - 1 + item); }

}  // namespace

SetCaptureDegree::SetCaptureDegree(QWidget *parent, CameraSp *camera)
    : QWidget(parent),
      ui(new Ui::CaptureDegree),
      camera(camera),
      workers(WindowWorkers::create(this)) {
  ui->setupUi(this);
  setWindowTitle(QStringLiteral("陀螺仪抓图角度窗口"));
  doGetInfo(true, 1);

  connect(ui->btn_get1, &QPushButton::clicked, this, [this] { doGetInfo(false, 1); });
  connect(ui->btn_get2, &QPushButton::clicked, this, [this] { doGetInfo(false, 2); });
  connect(ui->btn_get3, &QPushButton::clicked, this, [this] { doGetInfo(false, 4); });
  connect(ui->btn_set1, &QPushButton::clicked, this, &SetCaptureDegree::setAngles);
  connect(ui->btn_set2, &QPushButton::clicked, this, &SetCaptureDegree::setDirection);
  connect(ui->btn_set3, &QPushButton::clicked, this, &SetCaptureDegree::setGyroscope);
}

SetCaptureDegree::~SetCaptureDegree() {
  workers->windowGone();
  delete ui;
  qDebug() << "captureDegreeUi destroyed";
}

std::function<void()> SetCaptureDegree::waitForWorkers() const { return workers->waitHook(); }

// The worker waits for the camera while another thread uses it. Once the
// window is gone it reads nothing more: nobody would see it.
void SetCaptureDegree::doGetInfo(bool all, int item) {
  if (!camera) return;
  CameraSp *cam = camera;
  const WindowWorkers *holder = workers.get();  // kept alive by the worker
  workers->start(
      [cam, holder, all, item] {
        Readings readings;
        readings.all = all;
        readings.item = item;
        if (all) {
          for (int i = 0; i < kItems && holder->windowAlive(); ++i) {
            readings.values[i] = cam->getCommonProperty(propertyOf(i + 1), camera::command::kReadItem);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
          }
        } else if (item >= 1 && item <= kItems) {
          readings.values[item - 1] = cam->getCommonProperty(propertyOf(item), camera::command::kReadItem);
        }
        qDebug() << byteList(readings.values[0]) << byteList(readings.values[1]) << byteList(readings.values[2])
                 << byteList(readings.values[3]);
        readings.linkLost = cam->isLinkLost();
        return readings;
      },
      [this](const Readings &readings) { display(readings); });
}

void SetCaptureDegree::display(const Readings &readings) {
  const bool angles = readings.all || readings.item == 1;
  const bool direction = readings.all || readings.item == 2;
  const bool gyroscope = readings.all || readings.item == 4;
  if (angles) showAngles(readings.values[0]);
  if (direction) showDirection(readings.values[1]);
  if (gyroscope) showGyroscope(readings.values[3]);
  if (readings.linkLost) CameraHost::reportLinkLost(this, QStringLiteral("serial link lost"));
}

void SetCaptureDegree::showAngles(const std::vector<uint8_t> &value) {
  const QString prefix = QStringLiteral("当前陀螺仪抓图角度:");
  if (value.size() < 2) {
    ui->label_1->setText(prefix + QStringLiteral("获取失败"));
    return;
  }
  ui->label_1->setText(prefix + QString::number(value[0]) + "," + QString::number(value[1]));
}

void SetCaptureDegree::showDirection(const std::vector<uint8_t> &value) {
  const QString prefix = QStringLiteral("当前陀螺仪抓图方向:");
  if (value.empty()) {
    ui->label_2->setText(prefix + QStringLiteral("获取失败"));
    return;
  }
  const bool clockwise = value[0] == 1;
  (clockwise ? ui->rb_closewise : ui->rb_anticlosewise)->setChecked(true);
  ui->label_2->setText(prefix + (clockwise ? QStringLiteral("顺时针") : QStringLiteral("逆时针")));
}

void SetCaptureDegree::showGyroscope(const std::vector<uint8_t> &value) {
  const QString prefix = QStringLiteral("当前陀螺仪开启状态:");
  if (value.empty()) {
    ui->label_3->setText(prefix + QStringLiteral("获取失败"));
    return;
  }
  const bool on = value[0] == 1;
  ui->cb_open->setChecked(on);
  ui->label_3->setText(prefix + (on ? QStringLiteral("开启") : QStringLiteral("关闭")));
}

// Out-of-range angles are not refused: only their low 8 bits are sent.
void SetCaptureDegree::setAngles() {
  if (!camera) return;
  const QString a = ui->et_set1_0->text(), b = ui->et_set1_1->text();
  qDebug().nospace() << a.toInt() << "  " << b.toInt();
  writeThenRead(1, {lowByte(a), lowByte(b)});
}

void SetCaptureDegree::setDirection() {
  if (!camera) return;
  qDebug() << ui->rb_closewise->isChecked() << ui->rb_anticlosewise->isChecked();
  writeThenRead(2, {uint8_t(ui->rb_closewise->isChecked() ? 1 : 0)});
}

void SetCaptureDegree::setGyroscope() {
  if (!camera) return;
  qDebug() << ui->cb_open->isChecked();
  writeThenRead(4, {uint8_t(ui->cb_open->isChecked() ? 1 : 0)});
}

// The write's result is not shown: the read shows what the camera holds. A
// write refused (the camera busy) sent nothing, so nothing is read either.
void SetCaptureDegree::writeThenRead(int item, std::vector<uint8_t> value) {
  const DialogExchange exchange = runDialogExchange(this, camera, nullptr, [&](CameraSp &cam) {
    cam.setCommonProperty(propertyOf(item), value, camera::command::kWriteItem);
  });
  if (exchange == DialogExchange::refused) return;
  QTimer::singleShot(500, this, [this, item] { doGetInfo(false, item); });
}
