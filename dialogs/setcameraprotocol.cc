#include "dialogs/setcameraprotocol.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include "camera/cameramodel.h"
#include "camera/operatorinput.h"
#include "dialogs/hexspinbox.h"
#include "ui_setcameraprotocol.h"

namespace {

const char *const kAddressBoxName = "hex_sb";

const camera::CameraModel *modelOfButton(const QString &name) {
  for (const camera::CameraModel &model : camera::kCameraModels)
    if (name == QLatin1String(model.button)) return &model;
  return nullptr;
}

}  // namespace

SetCameraProtocol::SetCameraProtocol(int *slaveAddress, int *cameraModel, QWidget *parent)
    : QWidget(parent), ui(new Ui::SetCameraProtocol), slaveAddress(slaveAddress), cameraModel(cameraModel) {
  ui->setupUi(this);
  setWindowTitle(tr("摄像头设置"));

  // What is typed stays as typed; confirming refuses an address outside the
  // rule, so the value stored always fits the frame's address byte.
  auto *spinBox = new HexSpinBox(ui->sb_hex);
  spinBox->setRange(0, 255);
  spinBox->setObjectName(kAddressBoxName);
  if (!ui->sb_hex->layout()) {
    auto *layout = new QHBoxLayout(ui->sb_hex);
    layout->setObjectName(QStringLiteral("hex_layout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  ui->sb_hex->layout()->addWidget(spinBox);

  QList<QWidget *> buttons;
  while (QLayoutItem *item = ui->gridLayout->takeAt(0)) {
    if (QWidget *widget = item->widget()) buttons.append(widget);
    delete item;
  }
  for (QWidget *button : buttons)
    if (const camera::CameraModel *model = modelOfButton(button->objectName())) {
      ui->gridLayout->addWidget(button, model->buttonRow, model->buttonColumn);
      static_cast<QRadioButton *>(button)->setText(QString::fromUtf8(camera::modelLabel(*model)));
    }

  connect(ui->btn_confirm, &QPushButton::clicked, this, &SetCameraProtocol::confirm);
  // A click only proposes an address; the operator may still edit it.
  for (const camera::CameraModel &model : camera::kCameraModels)
    connect(radioButton(model.button), &QRadioButton::clicked, this,
            [this, address = model.proposedAddress] { addressBox()->setValue(address); });

  radioButton(camera::cameraModelFor(*cameraModel).button)->setChecked(true);
  spinBox->setValue(*slaveAddress);

  // Ready for typing a new address at once.
  QTimer::singleShot(200, this, [this] {
    QSpinBox *box = addressBox();
    box->setFocus(Qt::OtherFocusReason);
    box->setFocusPolicy(Qt::StrongFocus);
    QLineEdit *edit = box->findChild<QLineEdit *>();
    edit->setFocus();
    edit->selectAll();
  });
}

SetCameraProtocol::~SetCameraProtocol() { delete ui; }

QSpinBox *SetCameraProtocol::addressBox() const { return ui->frame->findChild<QSpinBox *>(kAddressBoxName); }

// Gives null for an unknown name, and the callers use the result unchecked: each model in the
// table needs its radio button inside frame_2.
QRadioButton *SetCameraProtocol::radioButton(const char *name) const {
  return ui->frame_2->findChild<QRadioButton *>(name);
}

void SetCameraProtocol::confirm() {
  auto *box = static_cast<HexSpinBox *>(addressBox());
  const QString refused = box->typedRefusal();
  ui->label_hint->setText(refused);
  if (!refused.isEmpty()) return;
  // Editing may not have ended yet (confirmed from the keyboard): the text,
  // not the value of the last edit, is what the operator chose. An empty
  // field is 0, as when editing ends.
  const QString typed = box->findChild<QLineEdit *>()->text().trimmed();
  box->setValue(typed.isEmpty() ? 0 : *camera::parseHexAddress(typed.toStdString()).value);
  *slaveAddress = box->value();
  for (const camera::CameraModel &model : camera::kCameraModels)
    if (radioButton(model.button)->isChecked()) *cameraModel = model.code;
  close();
}
