// The interface's language: Chinese (the texts of the sources) or English
// (translations/camera-tool_en.ts). The operator's choice from 帮助 →
// "语言 / Language" is remembered; without one the system's language holds,
// found as camera-cli finds it (camera::systemLanguage).
#pragma once

#include <QStringList>

#include "camera/operatortext.h"

class QCoreApplication;

camera::Language interfaceLanguage();
void rememberInterfaceLanguage(camera::Language language);

// The language of this run: "--lang zh|en" among the program's arguments
// (scripts/run --lang en) without changing the remembered one, else
// interfaceLanguage().
camera::Language runLanguage(const QStringList &arguments);

// Installs on app the translations of language, replacing those installed
// before: the tool's own (none for Chinese) and Qt's own standard texts
// (qtbase_zh_CN for Chinese, none for English), and turns the camera layer's
// texts to it. Windows made afterwards speak it. False when a catalogue is
// missing: its texts stay as the sources have them.
bool installLanguage(QCoreApplication &app, camera::Language language);
