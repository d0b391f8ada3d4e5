#include "dialogs/setcameraprotocol.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>

#include "dialogs/hexspinbox.h"
#include "ui_setcameraprotocol.h"

namespace {

// The camera models by code: the radio button that stands for each, the slave
// address a click on it proposes, and its cell in the grid.
struct CameraChoice {
  const char *button;
  int code;
  int proposedAddress;
  int row;
  int column;
};

const CameraChoice kChoices[] = {
    {"rb_pell", 0, 0x01, 0, 0},  {"rb_orlo", 1, 0xEE, 0, 1},  {"rb_dx", 2, 0x01, 1, 0},
    {"rb_kolva", 3, 0x03, 0, 2}, {"rb_dx_dt", 4, 0x02, 1, 1},
};

const char *const kAddressBoxName = "hex_sb";

const CameraChoice *choiceNamed(const QString &name) {
  for (const CameraChoice &choice : kChoices)
    if (name == QLatin1String(choice.button)) return &choice;
  return nullptr;
}

// Codes outside the table are shown as the first model.
const CameraChoice &choiceForCode(int code) {
  for (const CameraChoice &choice : kChoices)
    if (choice.code == code) return choice;
  return kChoices[0];
}

}  // namespace

SetCameraProtocol::SetCameraProtocol(int *slaveAddress, int *cameraModel, QWidget *parent)
    : QWidget(parent), ui(new Ui::SetCameraProtocol), slaveAddress(slaveAddress), cameraModel(cameraModel) {
  ui->setupUi(this);
  setWindowTitle(QStringLiteral("摄像头设置"));

  // The validator, not the spin box, decides what can be typed: one or two
  // hexadecimal digits, so the value always fits the frame's address byte.
  auto *spinBox = new HexSpinBox(ui->sb_hex);
  spinBox->setRange(0, 255);
  spinBox->findChild<QLineEdit *>()->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9A-Fa-f]{1,2}$")), spinBox));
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
    if (const CameraChoice *choice = choiceNamed(button->objectName()))
      ui->gridLayout->addWidget(button, choice->row, choice->column);

  connect(ui->btn_confirm, &QPushButton::clicked, this, &SetCameraProtocol::confirm);
  // A click only proposes an address; the operator may still edit it.
  for (const CameraChoice &choice : kChoices)
    connect(radioButton(choice.button), &QRadioButton::clicked, this,
            [this, address = choice.proposedAddress] { addressBox()->setValue(address); });

  radioButton(choiceForCode(*cameraModel).button)->setChecked(true);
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

QRadioButton *SetCameraProtocol::radioButton(const char *name) const {
  return ui->frame_2->findChild<QRadioButton *>(name);
}

void SetCameraProtocol::confirm() {
  *slaveAddress = addressBox()->value();
  for (const CameraChoice &choice : kChoices)
    if (radioButton(choice.button)->isChecked()) *cameraModel = choice.code;
  close();
}
