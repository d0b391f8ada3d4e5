#include "dialogs/setsn.h"

#include <QDebug>
#include <string>
#include <utility>

#include "camera/camerasp.h"
#include "camera/operatorinput.h"
#include "dialogs/serialnumber.h"
#include "dialogs/setwithcountdown.h"
#include "ui_setsn.h"

SetSN::SetSN(QWidget *parent, CameraSp *camera) : QWidget(parent), ui(new Ui::SetSN) {
  ui->setupUi(this);
  setWindowTitle(tr("SN设置窗口"));

  // Generation stays available during a set: it changes only the text.
  SetWithCountdown::Setting setting;
  setting.inputs = {ui->btn_setsn, ui->btn_getsn, ui->et_setsn};
  setting.hint = ui->label_hint;
  setting.getButton = ui->btn_getsn;
  setting.entry = [this] { return ui->et_setsn->text(); };
  setting.refusal = [](const QString &entry) {
    return entry.isEmpty() ? tr("字符串为空,请填写SN后下发")
                           : QString::fromStdString(camera::serialNumberRefusal(entry.toUtf8().toStdString()));
  };
  setting.writtenPrefix = tr("开始设置SN:");
  setting.resultLine = "set sn result:";
  setting.failedText = tr("设置SN失败，请重试");
  setting.countdownText = tr("SN设置中，倒计时:%1%2,请勿断电!");
  setting.countdownFrom = 6;
  setting.write = [](CameraSp &cam, const QString &entry) { return cam.setSn(entry.toUtf8().toStdString()).ok(); };
  countdownSet = new SetWithCountdown(this, camera, std::move(setting));

  connect(ui->btn_gensn, &QPushButton::clicked, this, &SetSN::generate);
  connect(ui->btn_setsn, &QPushButton::clicked, countdownSet, &SetWithCountdown::set);
  connect(ui->btn_getsn, &QPushButton::clicked, this, &SetSN::getSn);
}

SetSN::~SetSN() {
  delete ui;
  qDebug() << "snUi destroyed";
}

void SetSN::generate() { ui->et_setsn->setText(generateSerialNumber()); }

// A read that fails or raises shows the prefix alone, as an empty serial
// number does.
void SetSN::getSn() {
  countdownSet->get([](CameraSp &cam) { return cam.getSn().valueOr({}); },
                    [this](const std::string &sn) {
                      const QString text = QString::fromStdString(sn);
                      qDebug().noquote() << "sn:" << text;
                      ui->label_setsn->setText(tr("当前序列号:  ") + text);
                    });
}
