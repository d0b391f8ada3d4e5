/*
 * Loads one catalogue into a translator and installs it on the application.
 */
#include "app/qttranslations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QTranslator>

bool loadQtTranslations(QCoreApplication &app) {
  auto *translator = new QTranslator(&app);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
    qDebug().noquote() << "no Qt translation qtbase_zh_CN in" << folder;
    // The application is its parent and would otherwise keep the unused translator until exit.
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}
