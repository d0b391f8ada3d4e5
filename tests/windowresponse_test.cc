// The picture list and settings windows never freeze: every operation runs
// on the window's worker, against a camera paced at 9600 baud with small
// pictures and against a silent one, while a timer on the interface thread
// finds no gap over 1 s. The list windows show before their list arrives;
// "取消" ends a fetch or a list with no file written; closing a window while
// its work runs ends that work. Against the silent camera every case ends by
// closing the window, so none waits out the camera's retries.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "dialogs/doorop.h"
#include "dialogs/setcameralocation.h"
#include "dialogs/setcapturedegree.h"
#include "dialogs/setpicrate.h"
#include "dialogs/setpwmheat.h"
#include "dialogs/setsn.h"
#include "pictures/imgdialog.h"
#include "pictures/piclist.h"
#include "pictures/piclistv1.h"
#include "sim/camerasim.h"
#include "sim/testcard.h"
#include "support/interfacegaps.h"
#include "support/messageboxanswerer.h"
#include "support/qtestmain.h"
#include "support/simcamera.h"

namespace {

// A generous bound that catches a freeze; the figure itself is the benchmark's.
constexpr qint64 kMaxGapMs = 1000;
// Closing a window stops its work and waits for it.
constexpr qint64 kMaxCloseMs = 2000;

template <typename T>
T *child(QWidget *window, const char *name) {
  T *found = window->findChild<T *>(name);
  if (!found) qFatal("no widget %s", name);
  return found;
}

void click(QWidget *window, const char *name) { QTest::mouseClick(child<QPushButton>(window, name), Qt::LeftButton); }
QString text(QWidget *window, const char *name) { return child<QLabel>(window, name)->text(); }
bool disabled(QWidget *window, const char *name) { return !child<QWidget>(window, name)->isEnabled(); }

// Selects the first line and picks entry of its context menu.
void chooseOnFirstLine(QWidget *list, const QString &entry) {
  auto *view = child<QListView>(list, "listview");
  const QModelIndex line = view->model()->index(0, 0);
  view->setCurrentIndex(line);
  emit view->customContextMenuRequested(view->visualRect(line).center());
  auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
  if (!menu) qFatal("no context menu");
  for (QAction *action : menu->actions())
    if (action->text() == entry) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// One operation of one window.
struct Operation {
  const char *name;
  sim::Model model;
  std::function<QWidget *(CameraSp *)> open;
  // Starts the operation on a window whose opening work has ended; empty
  // when the opening work is the operation.
  std::function<void(QWidget *)> start;
  // True while the operation's work runs.
  std::function<bool(QWidget *)> running;
};

bool listRunning(QWidget *list) { return disabled(list, "btn_refresh"); }
bool hintIs(QWidget *window, const char *shown) { return text(window, "label_hint") == QString::fromUtf8(shown); }

const QList<Operation> &operations() {
  static const QList<Operation> all = [] {
    QList<Operation> ops;
    const auto origin = [](CameraSp *c) -> QWidget * { return new PicList(nullptr, c); };
    const auto v1 = [](CameraSp *c) -> QWidget * { return new PicListV1(nullptr, c); };
    for (const auto &[family, model, open, take, deleteAll] :
         {std::tuple{"origin", sim::Model::pell, std::function<QWidget *(CameraSp *)>(origin), "btn_takepic",
                     "btn_delete_all"},
          std::tuple{"V1", sim::Model::dongxiaoDynamic, std::function<QWidget *(CameraSp *)>(v1), "btn_capture",
                     "btn_deleteall"}}) {
      const QByteArray prefix = QByteArray(family) + " list: ";
      const auto named = [prefix](const char *what) { return qstrdup(prefix + what); };
      ops.append({named("open"), model, open, {}, listRunning});
      ops.append({named("refresh"), model, open, [](QWidget *w) { click(w, "btn_refresh"); }, listRunning});
      ops.append({named("take"), model, open, [take = take](QWidget *w) { click(w, take); }, listRunning});
      // A delete runs once its question is answered (by the test's answerer).
      const auto answered = [](QWidget *w) {
        if (!QTest::qWaitFor([w] { return listRunning(w); }, 2000)) qWarning("the delete did not start");
      };
      ops.append({named("delete all"), model, open,
                  [del = deleteAll, answered](QWidget *w) {
                    click(w, del);
                    answered(w);
                  },
                  listRunning});
      ops.append({named("delete"), model, open,
                  [answered](QWidget *w) {
                    chooseOnFirstLine(w, "删除");
                    answered(w);
                  },
                  listRunning});
      ops.append({named("view"), model, open, [](QWidget *w) { chooseOnFirstLine(w, "查看"); }, listRunning});
    }
    const auto setting = [&ops](const char *name, std::function<QWidget *(CameraSp *)> open, const char *setButton,
                                const char *getButton, std::function<void(QWidget *)> enter) {
      ops.append({qstrdup(QByteArray(name) + " set"), sim::Model::pell, open,
                  [=](QWidget *w) {
                    enter(w);
                    click(w, setButton);
                  },
                  [](QWidget *w) { return hintIs(w, "开始设置，请稍后..."); }});
      ops.append({qstrdup(QByteArray(name) + " get"), sim::Model::pell, open,
                  [=](QWidget *w) { click(w, getButton); }, [](QWidget *w) { return hintIs(w, "读取中…"); }});
    };
    setting("serial number", [](CameraSp *c) { return new SetSN(nullptr, c); }, "btn_setsn", "btn_getsn",
            [](QWidget *w) { click(w, "btn_gensn"); });
    setting("heater duty", [](CameraSp *c) { return new SetPwmHeat(nullptr, c); }, "btn_setheat", "btn_getheat",
            [](QWidget *) {});
    setting("compression rate", [](CameraSp *c) { return new SetPicRate(nullptr, c); }, "btn_setsn", "btn_getsn",
            [](QWidget *w) { child<QLineEdit>(w, "et_setsn")->setText("80"); });
    const auto capture = [](CameraSp *c) -> QWidget * { return new SetCaptureDegree(nullptr, c); };
    const auto captureRunning = [](QWidget *w) { return disabled(w, "btn_get1"); };
    ops.append({"capture angles: open", sim::Model::pell, capture, {}, captureRunning});
    ops.append({"capture angles: get", sim::Model::pell, capture, [](QWidget *w) { click(w, "btn_get1"); },
                captureRunning});
    ops.append({"capture angles: set and read back", sim::Model::pell, capture,
                [](QWidget *w) {
                  for (const char *angle : {"et_set1_0", "et_set1_1"}) w->findChild<QLineEdit *>(angle)->setText("45");
                  click(w, "btn_set1");
                },
                captureRunning});
    ops.append({"location: open", sim::Model::pell, [](CameraSp *c) { return new SetCameraLocation(nullptr, c); },
                {}, [](QWidget *w) { return text(w, "label_4") == "当前加速度"; }});
    ops.append({"door", sim::Model::pell, [](CameraSp *c) { return new DoorOp(nullptr, c); },
                [](QWidget *w) { click(w, "btn_open"); }, [](QWidget *w) { return disabled(w, "btn_open"); }});
    return ops;
  }();
  return all;
}

void addOperations() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < operations().size(); ++i) QTest::newRow(operations()[i].name) << i;
}

// Two small pictures in both stores.
void preload(sim::CameraSim &sim) {
  sim.withState([](sim::CameraState &s) {
    s.originPictures = {{7, 2, 45, 1700000000, sim::makeTestCard(7, 1, 64, 48)},
                        {8, 1, 90, 1700000100, sim::makeTestCard(8, 2, 64, 48)}};
    s.v1Pictures = {{513, 17, 3, 2, 45, 1700000000, sim::makeTestCard(513, 1, 64, 48)},
                    {9, 30, 250, 1, 90, 1700000100, sim::makeTestCard(9, 2, 64, 48)}};
  });
}

}  // namespace

class WindowResponseTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup();

  void pacedOperationsLeaveTheInterfaceResponsive_data() { addOperations(); }
  void pacedOperationsLeaveTheInterfaceResponsive();
  void closingAWindowWhileItWaitsForASilentCameraEndsItsWork_data() { addOperations(); }
  void closingAWindowWhileItWaitsForASilentCameraEndsItsWork();
  void listWindowsShowBeforeTheirListAndCancelIt_data();
  void listWindowsShowBeforeTheirListAndCancelIt();
  void cancellingAFetchWritesNoFile_data();
  void cancellingAFetchWritesNoFile();

 private:
  // The camera, the window of op opened on it, its opening work ended
  // (unless that is the operation), then silence if asked.
  QWidget *openFor(const Operation &op, sim::CameraSim::Options options, bool silent);
  // Presses "取消" and returns how long the work took to end (kMaxCloseMs
  // or more: it did not).
  qint64 cancel(const Operation &op) {
    QElapsedTimer stopping;
    stopping.start();
    click(window, "btn_cancel");
    // The caller judges the time; an end not reached shows in it.
    (void)QTest::qWaitFor([&] { return !op.running(window); }, int(kMaxCloseMs));
    return stopping.elapsed();
  }

  std::unique_ptr<sim::CameraSim> sim;
  std::unique_ptr<CameraSp> cam;
  QPointer<QWidget> window;
};

void WindowResponseTest::cleanup() {
  delete window.data();
  cam.reset();
  sim.reset();
  for (const char *name : {"7.jpg", "513.jpg"}) QFile::remove(name);
}

QWidget *WindowResponseTest::openFor(const Operation &op, sim::CameraSim::Options options, bool silent) {
  options.model = op.model;
  sim = std::make_unique<sim::CameraSim>(options);
  preload(*sim);
  cam = std::make_unique<CameraSp>(sim->portPath(), 9600);
  if (op.start) {
    window = op.open(cam.get());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    if (!QTest::qWaitFor([&] { return !op.running(window); }, 20000)) qWarning("the opening work did not end");
    if (silent) sim->injectFault(sim::Fault::silence, -1);
    return window;
  }
  if (silent) sim->injectFault(sim::Fault::silence, -1);
  window = op.open(cam.get());
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  return window;
}

void WindowResponseTest::pacedOperationsLeaveTheInterfaceResponsive() {
  QFETCH(int, row);
  const Operation &op = operations()[row];
  testsupport::MessageBoxAnswerer boxes(QMessageBox::Yes);
  sim::CameraSim::Options options = testsupport::fastOptions();
  options.baud = 9600;
  testsupport::InterfaceGaps gaps;
  openFor(op, options, false);
  gaps.restart();
  if (op.start) op.start(window);
  QVERIFY(op.running(window));
  QVERIFY(QTest::qWaitFor([&] { return !op.running(window); }, 30000));
  QVERIFY2(gaps.longestMs() < kMaxGapMs, qPrintable(QString::number(gaps.longestMs())));
  // The camera records a request once it has read all of it.
  QTRY_VERIFY(!sim->requests().empty());
}

void WindowResponseTest::closingAWindowWhileItWaitsForASilentCameraEndsItsWork() {
  QFETCH(int, row);
  const Operation &op = operations()[row];
  testsupport::MessageBoxAnswerer boxes(QMessageBox::Yes);
  testsupport::InterfaceGaps gaps;
  openFor(op, testsupport::fastOptions(), true);
  gaps.restart();
  if (op.start) op.start(window);
  // The door only writes: it does not wait for the silent camera.
  const bool waits = QByteArray(op.name) != "door";
  QTest::qWait(300);
  if (waits) QVERIFY2(op.running(window), "the work ended against a silent camera");
  QVERIFY(window->isVisible());

  QElapsedTimer closing;
  closing.start();
  window->close();
  QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), int(kMaxCloseMs));
  QVERIFY2(closing.elapsed() < kMaxCloseMs, qPrintable(QString::number(closing.elapsed())));
  QVERIFY2(gaps.longestMs() < kMaxGapMs, qPrintable(QString::number(gaps.longestMs())));
  QVERIFY(!QFile::exists("7.jpg"));
  QVERIFY(!QFile::exists("513.jpg"));
}

void WindowResponseTest::listWindowsShowBeforeTheirListAndCancelIt_data() {
  QTest::addColumn<int>("row");
  QTest::newRow("origin") << 0;
  QTest::newRow("V1") << 6;
}

// Against a silent camera: the window is up at once and says that it reads;
// "取消" ends the read well before the camera's retries would.
void WindowResponseTest::listWindowsShowBeforeTheirListAndCancelIt() {
  QFETCH(int, row);
  const Operation &op = operations()[row];
  testsupport::InterfaceGaps gaps;
  openFor(op, testsupport::fastOptions(), true);
  QVERIFY(window->isVisible());
  QCOMPARE(text(window, "label_status"), QString("读取图片列表…"));
  QVERIFY(op.running(window));
  QVERIFY(child<QPushButton>(window, "btn_cancel")->isEnabled());
  QTRY_VERIFY(!sim->requests().empty());

  const qint64 took = cancel(op);
  QVERIFY2(took < kMaxCloseMs, qPrintable(QString::number(took)));
  QCOMPARE(text(window, "label_status"), QString("已取消"));
  QVERIFY(!child<QPushButton>(window, "btn_cancel")->isEnabled());
  QCOMPARE(child<QListView>(window, "listview")->model()->rowCount(), 0);
  QVERIFY2(gaps.longestMs() < kMaxGapMs, qPrintable(QString::number(gaps.longestMs())));
}

void WindowResponseTest::cancellingAFetchWritesNoFile_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("file");
  QTest::newRow("origin") << 5 << "7.jpg";
  QTest::newRow("V1") << 11 << "513.jpg";
}

// At 9600 baud a full-size picture takes many seconds: its progress shows,
// and "取消" ends it at once with no file and no viewer.
void WindowResponseTest::cancellingAFetchWritesNoFile() {
  QFETCH(int, row);
  QFETCH(QString, file);
  const Operation &op = operations()[row];
  sim::CameraSim::Options options = testsupport::fastOptions();
  options.baud = 9600;
  testsupport::InterfaceGaps gaps;
  openFor(op, options, false);
  sim->withState([](sim::CameraState &s) {
    s.originPictures.front().jpeg = sim::makeTestCard(7, 1);
    s.v1Pictures.front().jpeg = sim::makeTestCard(513, 1);
  });
  // The list's size column must match the bigger picture.
  click(window, "btn_refresh");
  QVERIFY(QTest::qWaitFor([&] { return !op.running(window); }, 20000));

  gaps.restart();
  op.start(window);
  QVERIFY(text(window, "label_status").startsWith("获取图片"));
  auto *bar = child<QProgressBar>(window, "pb_fetch");
  QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, 10000);
  const qint64 took = cancel(op);
  QVERIFY2(took < kMaxCloseMs, qPrintable(QString::number(took)));
  QCOMPARE(text(window, "label_status"), QString("已取消"));
  QCOMPARE(bar->value(), 0);
  QVERIFY(!QFile::exists(file));
  QVERIFY(!window->findChild<ImgDialog *>());
  QVERIFY2(gaps.longestMs() < kMaxGapMs, qPrintable(QString::number(gaps.longestMs())));
}

CAMERA_QTEST_MAIN(WindowResponseTest)
#include "windowresponse_test.moc"
