/*
 * Reads and writes both choices through a QSettings made for each call; nothing is cached here, so
 * a change holds from the next read.
 */
#include "app/picturesettings.h"

#include <QDir>
#include <QSettings>

namespace {

const char *const kFolderKey = "pictures/folder";
const char *const kAskKey = "pictures/askBeforeClearing";

}  // namespace

QString chosenPictureFolder() { return QSettings().value(kFolderKey).toString(); }

void choosePictureFolder(const QString &folder) { QSettings().setValue(kFolderKey, folder); }

QString pictureFolderPath() {
  const QString chosen = chosenPictureFolder();
  // A relative choice is resolved against the working folder of the moment.
  return chosen.isEmpty() ? QDir::currentPath() : QDir(chosen).absolutePath();
}

bool askBeforeClearing() { return QSettings().value(kAskKey, true).toBool(); }

void setAskBeforeClearing(bool ask) { QSettings().setValue(kAskKey, ask); }
