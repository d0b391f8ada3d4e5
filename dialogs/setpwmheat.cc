#include "dialogs/setpwmheat.h"

#include <QCoreApplication>
#include <QDebug>
#include <utility>

#include "camera/cameraproperties.h"
#include "camera/protocol.h"
#include "dialogs/bytesetting.h"
#include "dialogs/setwithcountdown.h"
#include "ui_setpwmheat.h"

namespace {

const ByteSetting kHeaterDuty{camera::property::kHeaterDuty,
                               QT_TRANSLATE_NOOP("ByteSetting", "获取占空比失败"),
                               QT_TRANSLATE_NOOP("ByteSetting", "当前占空比:  ")};

}  // namespace

SetPwmHeat::SetPwmHeat(QWidget *parent, CameraSp *camera)
    : QWidget(parent), ui(new Ui::SetPwmHeat) {
  ui->setupUi(this);
  setWindowTitle(tr("加热丝占空比设置窗口"));
  // Not editable: these are the only duties that can be sent.
  for (uint8_t duty : camera::propertyWithId(camera::property::kHeaterDuty)->choices)
    ui->cb_setheat->addItem(QString::number(duty));
  ui->cb_setheat->setCurrentIndex(0);

  SetWithCountdown::Setting setting;
  setting.inputs = {ui->cb_setheat, ui->btn_setheat, ui->btn_getheat};
  setting.hint = ui->label_hint;
  setting.getButton = ui->btn_getheat;
  setting.entry = [this] { return ui->cb_setheat->currentText(); };
  setting.writtenPrefix = tr("开始设置加热丝占空比:");
  setting.resultLine = "qt set heat result:";
  setting.failedText = tr("设置占空比失败，请重试");
  setting.countdownText = tr("设置中，倒计时:%1%2,请勿断电!");
  setting.countdownFrom = 2;
  setting.write = [](CameraSp &cam, const QString &entry) { return kHeaterDuty.write(cam, entry); };
  countdownSet = new SetWithCountdown(this, camera, std::move(setting));

  connect(ui->btn_setheat, &QPushButton::clicked, countdownSet, &SetWithCountdown::set);
  connect(ui->btn_getheat, &QPushButton::clicked, this, &SetPwmHeat::getHeat);
}

SetPwmHeat::~SetPwmHeat() {
  delete ui;
  qDebug() << "pwmHeatUi destroyed";
}

void SetPwmHeat::getHeat() {
  countdownSet->get([](CameraSp &cam) { return kHeaterDuty.read(cam); },
                    [this](const std::vector<uint8_t> &value) { kHeaterDuty.show(ui->label_setheat, value); });
}
