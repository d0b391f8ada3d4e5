// The About window: the tool's name, the ownership notice and the version.
#pragma once

#include <QDialog>

namespace Ui {
class AboutDialog;
}

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget *parent = nullptr);
  ~AboutDialog() override;

 private:
  Ui::AboutDialog *ui;
};
