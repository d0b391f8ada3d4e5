// The file dialogs the tool opens: a file to upload, the picture folder, a
// file to save into. Each opens wide enough for its texts — its title, the
// folder it starts in and its file types — as far as the screen allows, so
// that the operator reads where the dialog is and what it offers; Qt's own
// default width cuts a long folder path in "查找范围". Where the system has
// a file dialog of its own (Windows), that one opens, as before.
#pragma once

#include <QString>

class QWidget;

// An existing file to open, from folder (empty: the working folder), of the
// types in filter ("固件文件 (*.bin);;所有文件 (*.*)"); empty when cancelled.
QString chooseFileToOpen(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);
// A file to save into, starting at start (a folder, or a file's path that
// names the file proposed); empty when cancelled.
QString chooseFileToSave(QWidget *parent, const QString &caption, const QString &start, const QString &filter);
// An existing folder, starting in folder; empty when cancelled.
QString chooseFolder(QWidget *parent, const QString &caption, const QString &folder);
