/*
 * Tries the desktop's file manager first; only when that reports failure does the operator get the
 * path to read.
 */
#include "windowlayer/folderopener.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QUrl>

void openFolderOrShowPath(QWidget *parent, const QString &folder) {
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) return;
  qDebug().noquote() << "no file manager started for" << folder;
  QMessageBox box(QMessageBox::Information, QString(),
                  QCoreApplication::translate("WindowLayer", "无法打开文件管理器，文件夹位于：") + '\n' + QDir::toNativeSeparators(folder),
                  QMessageBox::Ok, parent);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Blocks until the operator closes the box, which lives on this stack frame.
  box.exec();
}
