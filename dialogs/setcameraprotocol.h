// The camera protocol and slave-address window: the operator picks which kind
// of camera is attached and its slave address. It sends nothing to the
// camera; it edits the two values the main window owns, and the main window
// applies them when this window is destroyed (confirmed or not).
#pragma once

#include <QWidget>

class QRadioButton;
class QSpinBox;

namespace Ui {
class SetCameraProtocol;
}

class SetCameraProtocol : public QWidget {
  Q_OBJECT

 public:
  // slaveAddress and cameraModel belong to the caller and outlive the window.
  SetCameraProtocol(int *slaveAddress, int *cameraModel, QWidget *parent = nullptr);
  ~SetCameraProtocol() override;

 private:
  // Stores the address and the camera model, then closes the window; an
  // address outside the rule is refused with its reason and nothing is stored.
  void confirm();
  QSpinBox *addressBox() const;
  QRadioButton *radioButton(const char *name) const;

  Ui::SetCameraProtocol *ui;
  int *slaveAddress;
  int *cameraModel;
};
