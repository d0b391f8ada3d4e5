/*
 * Decides which language a run speaks and loads its catalogues. runLanguage prefers a valid
 * --lang, then asks interfaceLanguage, which takes the remembered word or else the system's
 * language. installLanguage replaces the application's translators and keeps the new ones in the
 * list behind installed(), so that the next call can remove them.
 */
#include "app/uilanguage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibraryInfo>
#include <QList>
#include <QSettings>
#include <QStringList>
#include <QTranslator>

namespace {

constexpr char kLanguageKey[] = "language";

// Installed by the last installLanguage.
QList<QTranslator *> &installed() {
  static QList<QTranslator *> translators;
  return translators;
}

// Where the tool's own catalogues are: beside the program (the Windows
// folder), under the installation's share folder, and in the build tree
// (the tool and the tests run from there).
QStringList ownFolders() {
  const QString program = QCoreApplication::applicationDirPath();
  return {program + QStringLiteral("/translations"),
          QDir::cleanPath(program + QStringLiteral("/../share/camera-tool/translations")),
          QStringLiteral(CAMERA_BUILD_TRANSLATIONS)};
}

// The first folder that has the catalogue wins. A translator that loaded nothing is deleted here
// and never enters installed().
bool load(QCoreApplication &app, const QString &name, const QStringList &folders) {
  auto *translator = new QTranslator(&app);
  for (const QString &folder : folders)
    if (translator->load(name, folder)) {
      QCoreApplication::installTranslator(translator);
      installed().append(translator);
      return true;
    }
  qDebug().noquote() << "no translation" << name << "in" << folders.join(QStringLiteral(", "));
  delete translator;
  return false;
}

}  // namespace

camera::Language interfaceLanguage() {
  const QString chosen = QSettings().value(QLatin1String(kLanguageKey)).toString();
  if (const auto language = camera::languageNamed(chosen.toStdString())) return *language;
  return camera::systemLanguage();
}

camera::Language runLanguage(const QStringList &arguments) {
  const qsizetype at = arguments.indexOf(QStringLiteral("--lang"));
  // A --lang without a word after it, or with an unknown one, is passed over and interfaceLanguage
  // decides.
  if (at >= 0 && at + 1 < arguments.size())
    if (const auto language = camera::languageNamed(arguments[at + 1].toStdString())) return *language;
  return interfaceLanguage();
}

void rememberInterfaceLanguage(camera::Language language) {
  QSettings().setValue(QLatin1String(kLanguageKey), QLatin1String(camera::languageWord(language)));
}

bool installLanguage(QCoreApplication &app, camera::Language language) {
  for (QTranslator *translator : installed()) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
  // The pointers dangle by now; left in the list, they would be deleted again by the next call.
  installed().clear();
  // Set before the catalogue is looked for, so the camera layer changes language even when load
  // fails.
  camera::setTextLanguage(language);
  const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (language == camera::Language::zh) return load(app, QStringLiteral("qtbase_zh_CN"), {qtFolder});
  return load(app, QStringLiteral("camera-tool_en"), ownFolders());
}
