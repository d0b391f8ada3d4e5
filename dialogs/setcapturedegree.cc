#include "dialogs/setcapturedegree.h"

#include <QDebug>
#include <QTimer>
#include <chrono>
#include <utility>

#include "camera/camerasp.h"
#include "camera/protocol.h"
#include "dialogs/bytelist.h"
#include "dialogs/bytesetting.h"
#include "ui_setcapturedegree.h"

namespace {

// Items 1 to 4 stand for the capture angles, the capture direction, the
// gyroscope reading and the gyroscope switch, four properties in a row.
constexpr int kItems = 4;
// A read nobody pressed that found the camera busy is tried again this much later.
constexpr int kBusyRetryMs = 200;

uint8_t propertyOf(int item) { return static_cast<uint8_t>(camera::property::kCaptureAngles - 1 + item); }

// Reads the item into its place of values (nothing for an item out of range).
void readItem(CameraSp &cam, int item, std::array<std::vector<uint8_t>, 4> &values) {
  if (item >= 1 && item <= kItems)
    values[item - 1] = cam.getCommonProperty(propertyOf(item), camera::command::kReadItem).valueOr({});
}

}  // namespace

SetCaptureDegree::SetCaptureDegree(QWidget *parent, CameraSp *camera)
    : QWidget(parent), ui(new Ui::CaptureDegree), work(new CameraWork(this, camera)) {
  ui->setupUi(this);
  setWindowTitle(tr("陀螺仪抓图角度窗口"));
  makeByteField(ui->et_set1_0);
  makeByteField(ui->et_set1_1);
  doGetInfo(true, 1);

  connect(ui->btn_get1, &QPushButton::clicked, this, [this] { doGetInfo(false, 1); });
  connect(ui->btn_get2, &QPushButton::clicked, this, [this] { doGetInfo(false, 2); });
  connect(ui->btn_get3, &QPushButton::clicked, this, [this] { doGetInfo(false, 4); });
  connect(ui->btn_set1, &QPushButton::clicked, this, &SetCaptureDegree::setAngles);
  connect(ui->btn_set2, &QPushButton::clicked, this, &SetCaptureDegree::setDirection);
  connect(ui->btn_set3, &QPushButton::clicked, this, &SetCaptureDegree::setGyroscope);
}

// The work, a child, stops and waits for what runs once this body is done.
SetCaptureDegree::~SetCaptureDegree() {
  delete ui;
  qDebug() << "captureDegreeUi destroyed";
}

// A stopped read (the window closing) reads nothing more: nobody would see it.
// The opening read of everything, which nobody pressed, is tried again while
// another thread holds the camera; a pressed read is told busy.
void SetCaptureDegree::doGetInfo(bool all, int item) {
  const std::function<void()> whenBusy = [this] {
    QTimer::singleShot(kBusyRetryMs, this, [this] { doGetInfo(true, 1); });
  };
  run(tr("读取中…"), all ? whenBusy : nullptr, [all, item](CameraSp &cam, const CameraWork::Control &control) {
    Readings readings;
    readings.all = all;
    readings.item = item;
    if (all) {
      for (int i = 1; i <= kItems && !control.stopped(); ++i) {
        readItem(cam, i, readings.values);
        control.pause(std::chrono::milliseconds(100));
      }
    } else {
      readItem(cam, item, readings.values);
    }
    qDebug() << byteList(readings.values[0]) << byteList(readings.values[1]) << byteList(readings.values[2])
             << byteList(readings.values[3]);
    return readings;
  });
}

void SetCaptureDegree::run(const QString &status, std::function<void()> whenBusy,
                           std::function<Readings(CameraSp &, const CameraWork::Control &)> steps) {
  if (!work->camera() || work->running()) return;
  ui->label_hint->setText(status);
  enableButtons(false);
  work->start(std::move(steps), [this, whenBusy](const ExchangeOutcome &outcome, const Readings &readings) {
    // What the hint says is this work's outcome, never an older one.
    ui->label_hint->setText(outcome.kind == ExchangeOutcome::done ? readings.told : QString());
    enableButtons(true);
    if (outcome.kind == ExchangeOutcome::busy && whenBusy) {
      whenBusy();
      return;
    }
    tellOutcome(this, ui->label_hint, outcome);
    if (outcome.kind != ExchangeOutcome::busy) display(readings);
  });
}

void SetCaptureDegree::enableButtons(bool enabled) {
  for (QPushButton *button : {ui->btn_set1, ui->btn_set2, ui->btn_set3, ui->btn_get1, ui->btn_get2, ui->btn_get3})
    button->setEnabled(enabled);
}

void SetCaptureDegree::display(const Readings &readings) {
  const bool angles = readings.all || readings.item == 1;
  const bool direction = readings.all || readings.item == 2;
  const bool gyroscope = readings.all || readings.item == 4;
  if (angles) showAngles(readings.values[0]);
  if (direction) showDirection(readings.values[1]);
  if (gyroscope) showGyroscope(readings.values[3]);
}

void SetCaptureDegree::showAngles(const std::vector<uint8_t> &value) {
  const QString prefix = tr("当前陀螺仪抓图角度:");
  if (value.size() < 2) {
    ui->label_1->setText(prefix + tr("获取失败"));
    return;
  }
  ui->label_1->setText(prefix + QString::number(value[0]) + "," + QString::number(value[1]));
}

void SetCaptureDegree::showDirection(const std::vector<uint8_t> &value) {
  const QString prefix = tr("当前陀螺仪抓图方向:");
  if (value.empty()) {
    ui->label_2->setText(prefix + tr("获取失败"));
    return;
  }
  const bool clockwise = value[0] == 1;
  (clockwise ? ui->rb_closewise : ui->rb_anticlosewise)->setChecked(true);
  ui->label_2->setText(prefix + (clockwise ? tr("顺时针") : tr("逆时针")));
}

void SetCaptureDegree::showGyroscope(const std::vector<uint8_t> &value) {
  const QString prefix = tr("当前陀螺仪开启状态:");
  if (value.empty()) {
    ui->label_3->setText(prefix + tr("获取失败"));
    return;
  }
  const bool on = value[0] == 1;
  ui->cb_open->setChecked(on);
  ui->label_3->setText(prefix + (on ? tr("开启") : tr("关闭")));
}

// Both angles are checked before anything is sent.
void SetCaptureDegree::setAngles() {
  if (!work->camera() || work->running()) return;
  const QString a = ui->et_set1_0->text(), b = ui->et_set1_1->text();
  for (const auto &[name, text] : {std::pair{tr("角度A"), a}, std::pair{tr("角度B"), b}}) {
    const QString refused = byteRefusal(text);
    if (refused.isEmpty()) continue;
    ui->label_hint->setText(name + refused);
    return;
  }
  qDebug().nospace() << a.toInt() << "  " << b.toInt();
  writeThenRead(1, {byteOf(a), byteOf(b)});
}

void SetCaptureDegree::setDirection() {
  qDebug() << ui->rb_closewise->isChecked() << ui->rb_anticlosewise->isChecked();
  writeThenRead(2, {uint8_t(ui->rb_closewise->isChecked() ? 1 : 0)});
}

void SetCaptureDegree::setGyroscope() {
  qDebug() << ui->cb_open->isChecked();
  writeThenRead(4, {uint8_t(ui->cb_open->isChecked() ? 1 : 0)});
}

// The read after the write shows what the camera holds; the hint says
// whether the camera took the value. A write refused (the camera busy) sent
// nothing, so nothing is read either.
void SetCaptureDegree::writeThenRead(int item, std::vector<uint8_t> value) {
  run(tr("开始设置，请稍后..."), nullptr,
      [item, value = std::move(value)](CameraSp &cam, const CameraWork::Control &control) {
        const bool written = cam.setCommonProperty(propertyOf(item), value, camera::command::kWriteItem).ok();
        Readings readings;
        readings.item = item;
        if (control.pause(std::chrono::milliseconds(500))) readItem(cam, item, readings.values);
        readings.told = written ? tr("设置成功") : tr("设置失败，请重试");
        return readings;
      });
}
