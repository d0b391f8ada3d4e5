// Opens a folder for the operator: in the desktop's file manager, or, where
// none starts (no desktop, a bare Windows session), the folder's path in a
// box over parent, selectable so it can be copied.
#pragma once

#include <QString>
#include <QWidget>

void openFolderOrShowPath(QWidget *parent, const QString &folder);
