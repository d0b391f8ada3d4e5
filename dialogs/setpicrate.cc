#include "dialogs/setpicrate.h"

#include <QCoreApplication>
#include <QDebug>
#include <utility>

#include "camera/protocol.h"
#include "dialogs/bytesetting.h"
#include "dialogs/setwithcountdown.h"
#include "ui_setpicrate.h"

namespace {

const ByteSetting kCompressionRate{camera::property::kCompressionRate,
                                    QT_TRANSLATE_NOOP("ByteSetting", "获取图片压缩率失败"),
                                    QT_TRANSLATE_NOOP("ByteSetting", "当前图片压缩率:  ")};

}  // namespace

SetPicRate::SetPicRate(QWidget *parent, CameraSp *camera)
    : QWidget(parent), ui(new Ui::SetPicRate) {
  ui->setupUi(this);
  setWindowTitle(tr("图片压缩率设置窗口"));

  makeByteField(ui->et_setsn);
  SetWithCountdown::Setting setting;
  setting.inputs = {ui->et_setsn, ui->btn_setsn, ui->btn_getsn};
  setting.hint = ui->label_hint;
  setting.getButton = ui->btn_getsn;
  setting.entry = [this] { return ui->et_setsn->text(); };
  setting.refusal = [](const QString &entry) {
    return entry.isEmpty() ? tr("字符串为空,请填写后下发") : byteRefusal(entry);
  };
  setting.writtenPrefix = tr("开始设置图片压缩率:");
  setting.resultLine = "qt set rate result:";
  setting.failedText = tr("设置图片压缩率失败，请重试");
  setting.countdownText = tr("设置中，倒计时:%1%2,请勿断电!");
  setting.countdownFrom = 2;
  setting.write = [](CameraSp &cam, const QString &entry) { return kCompressionRate.write(cam, entry); };
  countdownSet = new SetWithCountdown(this, camera, std::move(setting));

  connect(ui->btn_setsn, &QPushButton::clicked, countdownSet, &SetWithCountdown::set);
  connect(ui->btn_getsn, &QPushButton::clicked, this, &SetPicRate::getRate);
}

SetPicRate::~SetPicRate() {
  delete ui;
  qDebug() << "picrate destroyed";
}

void SetPicRate::getRate() {
  countdownSet->get([](CameraSp &cam) { return kCompressionRate.read(cam); },
                    [this](const std::vector<uint8_t> &value) { kCompressionRate.show(ui->label_setsn, value); });
}
