#include "app/workingfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryFile>

QString unwritableWorkingFolderNotice() {
  // Asked by making a file, not by the folder's permission bits: Windows
  // reports most folders writable to QFileInfo whatever their access lists say.
  QTemporaryFile probe(QDir::current().filePath(QStringLiteral(".camera-tool-XXXXXX")));
  if (probe.open()) return QString();
  return QCoreApplication::translate("WorkingFolder", "工作目录不可写，拍照和取回的图片无法保存：%1\n请从可写的目录启动本工具。")
      .arg(QDir::toNativeSeparators(QDir::currentPath()));
}
