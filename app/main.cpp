#include <QApplication>

#include "app/mainwindow.h"

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  int code = 0;
  {
    MainWindow window;
    window.show();
    code = app.exec();
  }
  return code;
}
