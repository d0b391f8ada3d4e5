/*
 * Puts the ownership notice and APP_VERSION into one label and frees the form itself.
 */
#include "app/aboutdialog.h"

#include "app/appversion.h"
#include "ui_aboutdialog.h"

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent), ui(new Ui::AboutDialog) {
  ui->setupUi(this);
  ui->label_notice->setText(tr("Vontrel 版权所有，保留所有权利\nVersion:") + APP_VERSION);
}

AboutDialog::~AboutDialog() { delete ui; }
