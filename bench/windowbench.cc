// camera-windowbench: the longest gap of the interface thread during each
// operation of the main window, the picture lists and the settings windows,
// against simulated cameras paced at 115200 baud with 1 ms of adapter
// latency, each in a process of its own. The tool's windows run on Qt's
// offscreen platform; a precise 1 ms timer on the interface thread notes the
// longest time between two of its firings from the press until the work has
// ended. Message boxes and file dialogs are answered from a timer. Prints a
// table and exits non-zero when an operation misses the target (20 ms), does
// not start or end, or was not measured: it moved no byte on the camera's
// line, or ended sooner than the line time of the bytes it moved.
// --quick: the uploads' files a tenth of the size, and the camera layer's
// fixed pauses (after an upload's query) the test suite's short ones
// (scripts/test runs it so).
#include <stdlib.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/mainwindow.h"
#include "bench/simprocess.h"
#include "camera/cameralog.h"
#include "camera/operationlimits.h"
#include "dialogs/doorop.h"
#include "dialogs/setcameralocation.h"
#include "dialogs/setcameraprotocol.h"
#include "dialogs/setcapturedegree.h"
#include "dialogs/setpicrate.h"
#include "dialogs/setpwmheat.h"
#include "dialogs/setsn.h"
#include "pictures/piclist.h"
#include "pictures/piclistv1.h"
#include "serial/serial.h"
#include "sim/testcard.h"

namespace {

namespace fs = std::filesystem;
using bench::SimProcess;

constexpr uint32_t kBaud = 115200;
constexpr int kLatencyMs = 1;
constexpr double kTargetMs = 20;
constexpr int kOperationTimeoutMs = 120000;

// The longest time between two firings of a 1 ms timer on the interface thread.
class GapMeter {
 public:
  GapMeter() {
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      longest = std::max(longest, sinceLast.nsecsElapsed());
      sinceLast.restart();
    });
    timer.start();
    restart();
  }
  void restart() {
    sinceLast.restart();
    longest = 0;
  }
  double longestMs() const { return double(std::max(longest, sinceLast.nsecsElapsed())) / 1e6; }

 private:
  QTimer timer;
  QElapsedTimer sinceLast;
  qint64 longest = 0;
};

// Answers message boxes (yes, else the first button) and file dialogs (the
// file set last) from a timer.
class Answerer {
 public:
  Answerer() {
    QObject::connect(&timer, &QTimer::timeout, [this] { answer(); });
    timer.start(5);
  }
  QString file;

 private:
  void answer() {
    for (QWidget *w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      if (auto *box = qobject_cast<QMessageBox *>(w)) {
        QAbstractButton *button = box->button(QMessageBox::Yes);
        if (!button && !box->buttons().isEmpty()) button = box->buttons().first();
        if (button) button->click();
      } else if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
        if (auto *name = dialog->findChild<QLineEdit *>("fileNameEdit")) name->setText(file);
        static_cast<QDialog *>(dialog)->accept();
      }
    }
  }
  QTimer timer;
};

// Runs the event loop until done() holds (polled every 2 ms) or the time is up.
bool waitUntil(const std::function<bool()> &done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done() || clock.elapsed() > timeoutMs) loop.quit();
  });
  poll.start(2);
  if (!done()) loop.exec();
  return done();
}

template <typename T>
T *find(QObject *parent, const char *name) {
  T *found = parent->findChild<T *>(name);
  if (!found) qFatal("no widget %s", name);
  return found;
}
void press(QObject *window, const char *name) { find<QAbstractButton>(window, name)->click(); }
bool enabled(QObject *window, const char *name) { return find<QWidget>(window, name)->isEnabled(); }
QString text(QObject *window, const char *name) { return find<QLabel>(window, name)->text(); }

// A window of class T the main window opened, once it is shown.
template <typename T>
T *shownWindow(QWidget *main) {
  T *found = nullptr;
  waitUntil(
      [&] {
        for (T *w : main->findChildren<T *>())
          if (w->isVisible()) found = w;
        return found != nullptr;
      },
      5000);
  if (!found) qFatal("a window did not open");
  return found;
}

struct Result {
  QString window, operation, camera;
  double seconds = 0, gapMs = 0;
  size_t bytes = 0;  // moved on the camera's line, both ways
  double lineSeconds = 0;  // the line time of the busier direction: no operation is faster
  bool started = false, ended = false;
  bool measured() const { return bytes > 0 && seconds >= lineSeconds; }
};

class Bench {
 public:
  Bench() : main(std::make_unique<MainWindow>()) {
    main->show();
    main->setHeartbeatWaits({20, std::chrono::milliseconds(250)}, {20, std::chrono::milliseconds(250)});
  }

  // The port of camera opened with model's button chosen in the protocol window.
  void connectTo(SimProcess &camera, const char *modelButton, const QString &label) {
    if (portOpen()) press(main.get(), "btn_open");
    // The protocol window opens at start-up; later it opens from the 设置 menu.
    bool shown = false;
    for (SetCameraProtocol *w : main->findChildren<SetCameraProtocol *>()) shown = shown || w->isVisible();
    if (!shown) find<QAction>(main.get(), "actionaddress")->trigger();
    auto *protocol = shownWindow<SetCameraProtocol>(main.get());
    press(protocol, modelButton);
    press(protocol, "btn_confirm");
    // The window deletes itself later; the benchmark runs in nested event
    // loops, which leave a deletion posted outside them for later, so it is
    // carried out here, as the tool's own loop would at once (and with it the
    // main window applies the chosen model).
    if (!waitUntil([&] {
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          return !main->findChild<SetCameraProtocol *>();
        }, 5000))
      qFatal("the protocol window stayed");
    // The list is read on a worker; each entry holds its port's name as data.
    auto *ports = find<QComboBox>(main.get(), "sel_ports");
    const QString port = QString::fromStdString(camera.portPath());
    if (!waitUntil([&] { return ports->findData(port) >= 0; }, 10000)) qFatal("the port list lacks %s", qPrintable(port));
    ports->setCurrentIndex(ports->findData(port));
    auto *baud = find<QComboBox>(main.get(), "sel_baund");
    baud->setCurrentIndex(baud->findText(QString::number(kBaud)));
    press(main.get(), "btn_open");
    if (!portOpen()) qFatal("the port did not open");
    cameraLabel = label;
    current = &camera;
  }

  // Measures one operation: start presses, running says whether its work still runs.
  void measure(const QString &window, const QString &operation, const std::function<void()> &start,
               const std::function<bool()> &running) {
    Result r{window, operation, cameraLabel};
    const SimProcess::Counts before = current->counts();
    const auto moved = [&] {
      const SimProcess::Counts now = current->counts();
      return now.received != before.received || now.sent != before.sent;
    };
    QElapsedTimer clock;
    clock.start();
    gaps.restart();
    start();
    // Some operations ask first (a box answered from a timer) or start a moment
    // later; a quick one may be over before the first look.
    r.started = waitUntil([&] { return running() || moved(); }, 5000);
    r.ended = r.started && waitUntil([&] { return !running(); }, kOperationTimeoutMs);
    r.gapMs = gaps.longestMs();
    r.seconds = double(clock.elapsed()) / 1000;
    const SimProcess::Counts after = current->counts();
    const size_t received = after.received - before.received, sent = after.sent - before.sent;
    r.bytes = received + sent;
    r.lineSeconds = double(std::max(received, sent)) * 10 / kBaud;
    results.push_back(r);
    std::printf("  %s / %s: %.2f s (line %.3f s, %zu bytes), longest gap %.1f ms%s\n", qPrintable(window),
                qPrintable(operation), r.seconds, r.lineSeconds, r.bytes, r.gapMs,
                r.started ? "" : " (did not start)");
    std::fflush(stdout);
    // Whatever the operation showed goes before the next one.
    waitUntil([] { return false; }, 100);
  }

  // A main-window operation: it runs while the window is busy (btn_open disabled).
  void mainOperation(const QString &operation, const std::function<void()> &start) {
    measure("main window", operation, start, [this] { return !enabled(main.get(), "btn_open"); });
  }
  void mainPress(const QString &operation, const char *button) {
    mainOperation(operation, [this, button] { press(main.get(), button); });
  }
  void mainAction(const QString &operation, const char *action) {
    mainOperation(operation, [this, action] { find<QAction>(main.get(), action)->trigger(); });
  }
  void chooseFile(const char *button, const QString &path) {
    answers.file = QFileInfo(path).absoluteFilePath();
    press(main.get(), button);
  }

  bool portOpen() const { return find<QPushButton>(main.get(), "btn_open")->text() == QStringLiteral("关闭串口"); }

  std::unique_ptr<MainWindow> main;
  std::vector<Result> results;

 private:
  GapMeter gaps;
  Answerer answers;
  QString cameraLabel;
  SimProcess *current = nullptr;
};

// The entry of the context menu of a list window's first line, as the
// operator picks it: the line selected, the menu asked for.
void chooseOnFirstLine(QWidget *list, const QString &entry) {
  auto *view = find<QListView>(list, "listview");
  view->setCurrentIndex(view->model()->index(0, 0));
  emit view->customContextMenuRequested(view->visualRect(view->currentIndex()).center());
  QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
  const QList<QAction *> entries = menu ? menu->actions() : QList<QAction *>();
  const auto chosen = std::find_if(entries.begin(), entries.end(), [&](QAction *a) { return a->text() == entry; });
  if (chosen == entries.end()) qFatal("no context menu entry %s", qPrintable(entry));
  (*chosen)->trigger();
  menu->close();
}

// The list window of action: opening it reads the list; then its buttons and
// context menu. deleteAll ends the list, as it empties the store.
void listOperations(Bench &b, const char *label, const char *action, const char *take, const char *deleteAll,
                    const std::function<QWidget *()> &shown) {
  QWidget *list = nullptr;
  const auto running = [&] { return !enabled(list, "btn_refresh"); };
  b.measure(label, "open (list)", [&] {
    find<QAction>(b.main.get(), action)->trigger();
    list = shown();
  }, running);
  b.measure(label, "刷新列表", [&] { press(list, "btn_refresh"); }, running);
  b.measure(label, "拍照", [&] { press(list, take); }, running);
  b.measure(label, "查看 (fetch)", [&] { chooseOnFirstLine(list, "查看"); }, running);
  b.measure(label, "删除", [&] { chooseOnFirstLine(list, "删除"); }, running);
  b.measure(label, "删除全部图片", [&] { press(list, deleteAll); }, running);
  list->close();
}

// A settings window with a set and a get, opened from action.
template <typename T>
void settingOperations(Bench &b, const char *label, const char *action, const char *setButton, const char *getButton,
                       const std::function<void(QWidget *)> &enter) {
  find<QAction>(b.main.get(), action)->trigger();
  QWidget *window = shownWindow<T>(b.main.get());
  const auto hintIs = [window](const char *shown) { return text(window, "label_hint") == QString::fromUtf8(shown); };
  // The write, the countdown (the camera's time) and the read-back that follows it.
  b.measure(label, "set, countdown, read back", [&] {
    enter(window);
    press(window, setButton);
  }, [&] { return hintIs("开始设置，请稍后...") || !enabled(window, getButton) || hintIs("读取中…"); });
  b.measure(label, "get", [&] { press(window, getButton); }, [&] { return hintIs("读取中…"); });
  window->close();
}

std::unique_ptr<SimProcess> startCamera(sim::Model model, int address, const char *name) {
  sim::CameraSim::Options o;
  o.model = model;
  o.address = address;
  o.baud = kBaud;
  o.latencyMs = kLatencyMs;
  o.rebootSilenceMs = 300;
  o.restartSilenceMs = 300;
  o.publishFolder = serial::virtualPortDir();
  o.publishName = name;
  return std::make_unique<SimProcess>(o, [](sim::CameraState &s) {
    s.originPictures = {{7, 2, 45, 1700000000, sim::makeTestCard(7, 1700000000)},
                        {8, 1, 90, 1700000100, sim::makeTestCard(8, 1700000100)}};
    s.v1Pictures = {{513, 17, 3, 2, 45, 1700000000, sim::makeTestCard(513, 1700000000)},
                    {9, 30, 250, 1, 90, 1700000100, sim::makeTestCard(9, 1700000100)}};
    // The camera answers at once: its own thinking time is not the tool's.
    s.uploads.v1ReplyDelayMs = 0;
  });
}

void writeFile(const std::string &path, size_t size) {
  std::vector<char> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 7 % 251 == 0xAA ? 0x55 : i * 7 % 251);
  FILE *f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char **argv) {
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
    } else {
      std::fprintf(stderr, "usage: camera-windowbench [--quick]\n");
      return 2;
    }
  }
  // A private folder for the virtual ports, the pictures and the files, and a
  // port listing that sees no device of this machine.
  char folder[] = "/tmp/camera-windowbench-XXXXXX";
  if (!::mkdtemp(folder)) return 2;
  const fs::path work = folder;
  fs::create_directories(work / "run");
  fs::create_directories(work / "no-devices");
  fs::permissions(work / "run", fs::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", (work / "run").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
  // Settings too: the file dialogs' remembered folders would lead elsewhere.
  ::setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  fs::current_path(work);
  serial::setListingRoots((work / "no-devices").string(), serial::virtualPortDir());
  camera::setLogSink([](const std::string &) {});
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
  });

  // Forked before Qt starts a thread.
  auto origin = startCamera(sim::Model::pell, 1, "pell");
  auto v1 = startCamera(sim::Model::dongxiaoDynamic, 2, "dongxiao-dynamic");
  auto kolva = startCamera(sim::Model::kolva, 1, "kolva");
  const size_t uploadSize = quick ? 2000 : 20000;
  // For every camera the main window makes; the read limits stay the camera's own.
  if (quick) camera::setOperationLimits(camera::shortPauses());
  writeFile("firmware.bin", uploadSize);
  writeFile("app.bin", uploadSize);
  writeFile("model.bin", uploadSize);

  QApplication app(argc, argv);
  std::printf("camera-windowbench%s: %u baud, %d ms latency, uploads of %zu bytes\n", quick ? " --quick" : "", kBaud,
              kLatencyMs, uploadSize);
  bool allMet = true;
  {
    Bench b;
    b.connectTo(*origin, "rb_pell", "Pell");
    b.mainPress("心跳测试", "btn_heartbeat");
    b.mainPress("获取版本号", "btn_appversion");
    b.mainPress("获取模型信息", "btn_modelinfo");
    b.mainPress("拍照", "btn_takepic");
    b.chooseFile("btn_firewarepath", "firmware.bin");
    b.mainPress("Linux系统固件升级", "btn_firewareupdate");
    b.chooseFile("btn_apppath", "app.bin");
    b.mainPress("App固件升级", "btn_appupdate");
    b.chooseFile("btn_modelpath", "model.bin");
    find<QLineEdit>(b.main.get(), "et_modelname")->setText("model_v1");
    b.mainPress("模型升级", "btn_modelupdate");
    b.mainAction("重启摄像头", "actionReboot");
    b.mainAction("恢复出厂设置", "actionResetFactory");

    listOperations(b, "排面图片", "actionPicInfo", "btn_takepic", "btn_delete_all",
                   [&] { return shownWindow<PicList>(b.main.get()); });
    settingOperations<SetSN>(b, "序列号", "actionSnSet", "btn_setsn", "btn_getsn",
                             [](QWidget *w) { press(w, "btn_gensn"); });
    settingOperations<SetPwmHeat>(b, "加热丝占空比", "actionPwmHeatSet", "btn_setheat", "btn_getheat",
                                  [](QWidget *) {});
    settingOperations<SetPicRate>(b, "图片压缩率", "actionactionPicRateSet", "btn_setsn", "btn_getsn",
                                  [](QWidget *w) { find<QLineEdit>(w, "et_setsn")->setText("80"); });
    QWidget *capture = nullptr;
    const auto captureRunning = [&] { return !enabled(capture, "btn_get1"); };
    b.measure("陀螺仪抓图角度", "open (get)", [&] {
      find<QAction>(b.main.get(), "actionCaptureDegree")->trigger();
      capture = shownWindow<SetCaptureDegree>(b.main.get());
    }, captureRunning);
    b.measure("陀螺仪抓图角度", "get", [&] { press(capture, "btn_get1"); }, captureRunning);
    b.measure("陀螺仪抓图角度", "set and read back", [&] {
      find<QLineEdit>(capture, "et_set1_0")->setText("45");
      find<QLineEdit>(capture, "et_set1_1")->setText("30");
      press(capture, "btn_set1");
    }, captureRunning);
    capture->close();
    QWidget *location = nullptr;
    b.measure("摄像头安装位置", "open (get)", [&] {
      find<QAction>(b.main.get(), "actionInstallLocation")->trigger();
      location = shownWindow<SetCameraLocation>(b.main.get());
    }, [&] { return text(location, "label_4") == QStringLiteral("当前加速度"); });
    location->close();
    QWidget *door = nullptr;
    find<QAction>(b.main.get(), "actionOpenCloseDoor")->trigger();
    door = shownWindow<DoorOp>(b.main.get());
    b.measure("模拟开关门", "开门", [&] { press(door, "btn_open"); }, [&] { return !enabled(door, "btn_open"); });
    door->close();

    b.connectTo(*v1, "rb_dx_dt", "动销-动态");
    b.mainPress("拍照 (V1)", "btn_takepic");
    b.mainPress("App固件升级 (V1)", "btn_appupdate");
    listOperations(b, "动销图片", "actionPicInfoV1", "btn_capture", "btn_deleteall",
                   [&] { return shownWindow<PicListV1>(b.main.get()); });

    b.connectTo(*kolva, "rb_kolva", "Kolva");
    b.mainPress("获取版本号 (Kolva)", "btn_appversion");
    b.mainPress("拍照 (Kolva)", "btn_takepic");
    press(b.main.get(), "btn_open");

    std::printf("\n| window | operation | camera | elapsed s | line time s | longest gap ms | target | verdict |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const Result &r : b.results) {
      const bool met = r.started && r.ended && r.measured() && r.gapMs < kTargetMs;
      const char *verdict = !r.started        ? "did not start"
                            : !r.ended        ? "did not end"
                            : !r.measured()   ? "not measured"
                            : met             ? "met"
                                              : "missed";
      allMet = allMet && met;
      std::printf("| %s | %s | %s | %.2f | %.3f | %.1f | < %.0f ms | %s |\n", qPrintable(r.window),
                  qPrintable(r.operation), qPrintable(r.camera), r.seconds, r.lineSeconds, r.gapMs, kTargetMs,
                  verdict);
    }
  }
  // In reverse order: a camera's process holds copies of the pipes of those
  // started before it, so an earlier one sees its pipe close only after it.
  kolva.reset();
  v1.reset();
  origin.reset();
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(work);
  std::printf("\n%s\n", allMet ? "every target met" : "some targets missed");
  return allMet ? 0 : 1;
}
