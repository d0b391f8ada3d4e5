// What the operator chose about pictures, remembered between runs
// (QSettings): the folder they are written into (the working folder until
// one is chosen in 设置), and whether 拍照 asks before it clears the
// camera's stored pictures.
#pragma once

#include <QString>

// The chosen folder; empty while none is (pictures go into the working folder).
QString chosenPictureFolder();
void choosePictureFolder(const QString &folder);
// The folder pictures go into now, as an absolute path.
QString pictureFolderPath();

// True until the operator ticks "不再提示".
bool askBeforeClearing();
void setAskBeforeClearing(bool ask);
