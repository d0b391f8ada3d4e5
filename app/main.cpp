#include <QApplication>

#include "app/mainwindow.h"
#include "app/qttranslations.h"
#include "windowlayer/sessionlog.h"

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  // Where QSettings keeps what the operator chose last time.
  QCoreApplication::setOrganizationName(QStringLiteral("Vontrel"));
  QCoreApplication::setApplicationName(QStringLiteral("camera-tool"));
  loadQtTranslations(app);
  // Diagnostic lines and traffic of this run, kept in the application data folder.
  SessionLog sessionLog;
  int code = 0;
  {
    MainWindow window;
    window.show();
    code = app.exec();
  }
  return code;
}
