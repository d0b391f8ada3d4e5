#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/mainwindow.h"
#include "app/uilanguage.h"
#include "app/workingfolder.h"
#include "windowlayer/sessionlog.h"

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  // Where QSettings keeps what the operator chose last time.
  QCoreApplication::setOrganizationName(QStringLiteral("Vontrel"));
  QCoreApplication::setApplicationName(QStringLiteral("camera-tool"));
  installLanguage(app, runLanguage(app.arguments()));
  // Diagnostic lines and traffic of this run, kept in the application data folder.
  SessionLog sessionLog;
  int code = 0;
  {
    MainWindow window;
    window.show();
    const QString notice = unwritableWorkingFolderNotice();
    if (!notice.isEmpty())
      QTimer::singleShot(0, &window, [&window, notice] {
        QMessageBox::warning(&window, QCoreApplication::translate("MainWindow", "工作目录"), notice);
      });
    code = app.exec();
  }
  return code;
}
