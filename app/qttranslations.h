// Qt's own Simplified-Chinese translations (standard buttons, the file
// dialog and its messages), so that nothing of Qt's speaks English.
#pragma once

class QCoreApplication;

// Installs the "qtbase_zh_CN" catalogue of Qt's translations folder on app;
// false when it is not there (Debian: qt6-translations-l10n), and Qt's own
// texts stay English.
bool loadQtTranslations(QCoreApplication &app);
