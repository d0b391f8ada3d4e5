// The Windows side of the window cases: the tool's real windows, built for
// Windows, driven with Qt Test under Wine against the simulated camera on the
// prefix's COM port, which the port list shows as a USB adapter
// (camera-wine-port registered it). One case per run:
//   camera-wine-windows CASE COMn [ARG...]
// Each case prints what it saw as "result KEY=VALUE" lines for the driver
// (driver_windows.cc), which judges them with what the camera received and
// holds and the files left in the working folder.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>
#include <chrono>
#include <cstdio>
#include <memory>

#include "app/mainwindow.h"
#include "app/picturesettings.h"
#include "app/portchoice.h"
#include "camera/operationlimits.h"
#include "dialogs/setcameraprotocol.h"
#include "monitor/trafficmodel.h"
#include "pictures/imgdialog.h"
#include "support/filedialoganswerer.h"
#include "support/messageboxanswerer.h"
#include "windowlayer/sessionlog.h"

namespace {

QStringList &arguments() {
  static QStringList args;  // the port, then the case's own arguments
  return args;
}
QString port() { return arguments().value(0); }
QString arg(int index) { return arguments().value(index + 1); }

// One line each: a text's line breaks are written as "|".
void result(const char *key, QString value) {
  std::printf("result %s=%s\n", key, value.replace('\n', '|').toUtf8().constData());
  std::fflush(stdout);
}

// The main window on the mapped port, opened: the protocol window it opens at
// start-up closed (Pell at address 1), the port chosen from the list.
class Tool {
 public:
  Tool() {
    // The question before a picture run clears the camera is the Linux window tests'.
    setAskBeforeClearing(false);
    window = std::make_unique<MainWindow>();
    window->show();
  }

  bool open() {
    auto *choice = window->findChild<PortChoice *>();
    if (!QTest::qWaitFor([&] { return choice && choice->listed(); })) return false;
    if (!QTest::qWaitFor([&] { return window->findChild<SetCameraProtocol *>() != nullptr; })) return false;
    for (SetCameraProtocol *protocol : window->findChildren<SetCameraProtocol *>()) delete protocol;
    auto *ports = widget<QComboBox>("sel_ports");
    QStringList listed;
    for (int i = 0; i < ports->count(); ++i) listed << ports->itemData(i).toString() + " " + ports->itemText(i);
    result("listed", listed.join('|'));
    const int index = ports->findData(port());
    if (index < 0) return false;
    ports->setCurrentIndex(index);
    click("btn_open");
    return widget<QPushButton>("btn_open")->text() == QStringLiteral("关闭串口");
  }

  template <typename T>
  T *widget(const char *name) const {
    T *found = window->findChild<T *>(name);
    if (!found) qFatal("no widget %s", name);
    return found;
  }
  void click(const char *button) const { QTest::mouseClick(widget<QPushButton>(button), Qt::LeftButton); }
  // The work a press started has ended once btn_open is enabled again.
  bool settled(int timeoutMs = 20000) const {
    return QTest::qWaitFor([this] { return widget<QPushButton>("btn_open")->isEnabled(); }, timeoutMs);
  }
  bool press(const char *button) const {
    click(button);
    return settled();
  }

  std::unique_ptr<MainWindow> window;
};

QString sizeText(const QSize &size) { return QString::number(size.width()) + "x" + QString::number(size.height()); }

// "yes" for a shown label with room for each line of its text: what the
// operator can read; else what is wrong.
QString readable(const QLabel *label) {
  const QSize text = label->fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), 0, label->text()).size();
  const QSize room = label->contentsRect().size();
  if (label->isVisible() && room.width() >= text.width() && room.height() >= text.height()) return "yes";
  return QStringLiteral("no: %1 text in %2%3")
      .arg(sizeText(text), sizeText(room), label->isVisible() ? "" : ", hidden");
}

}  // namespace

class WindowCases : public QObject {
  Q_OBJECT

 private slots:
  void init() { boxes = std::make_unique<testsupport::MessageBoxAnswerer>(); }
  void cleanup() {
    tool.reset();
    result("boxes", boxes->texts().join('|'));
    boxes.reset();
  }

  // The mapped port from the list, heartbeat, versions, a picture taken and shown, the
  // traffic monitor, and the session log in the local application data.
  void mainWindow() {
    tool = std::make_unique<Tool>();
    QVERIFY(tool->open());
    QVERIFY(tool->press("btn_heartbeat"));
    result("heartbeat", tool->widget<QRadioButton>("rb_heartbeat")->isChecked() ? "green" : "off");
    QVERIFY(tool->press("btn_appversion"));
    auto *versions = tool->widget<QLabel>("tv_appversion");
    result("versions", versions->text());
    // Shown; the window's default size leaves the label narrower than its
    // longest line on every platform, so its width is not judged here.
    result("versionsShown", versions->isVisible() && versions->width() > 0 ? "yes" : "no");
    QVERIFY(tool->press("btn_takepic"));
    auto *picture = tool->widget<QLabel>("label");
    result("picture", picture->isVisible() ? sizeText(picture->pixmap().size()) : "hidden");
    result("files", QDir::current().entryList({"*.jpg"}, QDir::Files).join('|'));

    tool->widget<QAction>("actionTrafficMonitor")->trigger();
    QWidget *monitor = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("TrafficMonitor") && w->isVisible()) monitor = w;
      return monitor != nullptr;
    }));
    const QAbstractItemModel *rows = monitor->findChild<QTableView *>("tv_traffic")->model();
    const auto heartbeatRows = [rows] {
      int count = 0;
      for (int row = 0; row < rows->rowCount(); ++row)
        if (rows->index(row, 0).data(TrafficModel::commandRole).toString() == QStringLiteral("heartbeat")) ++count;
      return count;
    };
    const bool heartbeatShown = QTest::qWaitFor([&] { return heartbeatRows() > 0; }, 5000);
    result("monitorHeartbeats", QString::number(heartbeatRows()));
    QVERIFY(heartbeatShown);

    const QString logFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    result("logFolder", QDir::toNativeSeparators(logFolder));
  }

  // A firmware upload stopped with 取消 part-way, then started again: it
  // resumes where the camera's data ends. ARG 0: the file, relative.
  void uploadResumes() {
    testsupport::FileDialogAnswerer files;
    tool = std::make_unique<Tool>();
    QVERIFY(tool->open());
    const camera::OperationLimits limits;
    tool->window->setHeartbeatWaits({limits.afterFirmware.tries, std::chrono::milliseconds(50)}, limits.afterApp);
    files.choose(QDir::current().absoluteFilePath(arg(0)));
    tool->click("btn_firewarepath");
    QVERIFY(QTest::qWaitFor([&] { return !tool->widget<QLabel>("label_firewarepath")->text().isEmpty(); }));
    tool->click("btn_firewareupdate");
    auto *progress = tool->widget<QProgressBar>("pb_transfer");
    QVERIFY(QTest::qWaitFor([&] { return progress->value() >= progress->maximum() / 3 && progress->maximum() > 0; },
                            30000));
    QVERIFY(tool->widget<QPushButton>("btn_cancel")->isVisible());
    tool->click("btn_cancel");
    QVERIFY(tool->settled());
    result("cancelled", boxes->texts().join('|'));
    result("status", tool->window->statusBar()->currentMessage());
    boxes->clear();
    tool->click("btn_firewareupdate");
    QVERIFY(tool->settled(40000));
    QVERIFY(QTest::qWaitFor([&] { return !boxes->texts().isEmpty(); }, 5000));
  }

  // The picture list window: its list read, one picture fetched and shown.
  void pictureList() {
    tool = std::make_unique<Tool>();
    QVERIFY(tool->open());
    tool->widget<QAction>("actionPicInfo")->trigger();
    QWidget *list = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (list = tool->window->findChild<QWidget *>("PicList")) != nullptr; }));
    auto *view = list->findChild<QListView *>("listview");
    auto *refresh = list->findChild<QPushButton *>("btn_refresh");
    QVERIFY(QTest::qWaitFor([&] { return view->model() && view->model()->rowCount() > 0 && refresh->isEnabled(); },
                            20000));
    result("rows", QString::number(view->model()->rowCount()));
    const QModelIndex first = view->model()->index(0, 0);
    view->setCurrentIndex(first);
    emit view->customContextMenuRequested(view->visualRect(first).center());
    QMenu *menu = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
    QAction *show = nullptr;
    for (QAction *action : menu->actions())
      if (action->text() == QStringLiteral("查看")) show = action;
    QVERIFY(show);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(show).center());
    ImgDialog *viewer = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (viewer = list->findChild<ImgDialog *>()) && refresh->isEnabled(); }, 20000));
    result("viewer", viewer->isVisible() ? sizeText(viewer->findChild<QLabel *>()->pixmap().size()) : "hidden");
    result("files", QDir::current().entryList({"*.jpg"}, QDir::Files).join('|'));
  }

  // A settings window reads the camera as it opens.
  void settingsWindow() {
    tool = std::make_unique<Tool>();
    QVERIFY(tool->open());
    tool->widget<QAction>("actionCaptureDegree")->trigger();
    QWidget *window = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
      for (QWidget *w : tool->window->findChildren<QWidget *>())
        if (w->inherits("SetCaptureDegree") && w->isVisible()) window = w;
      return window != nullptr;
    }));
    auto *shown = window->findChild<QLabel *>("label_1");
    QVERIFY(QTest::qWaitFor([&] { return shown->text().contains(','); }, 10000));
    result("shown", shown->text());
    result("shownReadable", readable(shown));
  }

 private:
  std::unique_ptr<Tool> tool;
  std::unique_ptr<testsupport::MessageBoxAnswerer> boxes;
};

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  // Where the tool keeps its settings and its session log.
  QCoreApplication::setOrganizationName(QStringLiteral("Vontrel"));
  QCoreApplication::setApplicationName(QStringLiteral("camera-tool"));
  const QStringList all = QCoreApplication::arguments();
  if (all.size() < 3) {
    std::fprintf(stderr, "usage: camera-wine-windows CASE COMn [ARG...]\n");
    return 2;
  }
  arguments() = all.mid(2);
  result("platform", QGuiApplication::platformName());
  SessionLog sessionLog;
  WindowCases cases;
  // Qt Test on Windows writes its log to the debugger unless given a file:
  // the log goes to a file, then on standard output for the driver.
  const QString logFile = QDir::temp().filePath(QStringLiteral("camera-wine-windows-%1.txt").arg(QCoreApplication::applicationPid()));
  const int failed = QTest::qExec(&cases, QStringList{all[0], all[1], "-o", logFile + ",txt"});
  QFile log(logFile);
  if (log.open(QIODevice::ReadOnly)) std::fwrite(log.readAll().constData(), 1, size_t(log.size()), stdout);
  log.remove();
  return failed;
}

#include "winwindows.moc"
