// The seeded window soak: random presses on every enabled control of the main
// window and of every window it opens (the menus' actions, the list windows'
// context menus, line edits, combo and spin boxes, closing the windows it
// opened), against a simulated camera of each model that injects faults.
// Message boxes and file dialogs are answered from timers; the file dialogs
// choose small files made here, or are cancelled.
//
// It holds that nothing crashes (the sanitizer builds watch), that a timer
// on the interface thread never finds a gap over 1 s, that closing a window
// takes under 2 s, and that no worker is left running once the windows are
// closed: the port session's pool is idle, and the camera's operation lock is
// free (a heartbeat pressed then is not told "摄像头忙，请稍后再试").
//
// Not pressed: 帮助 → "打开日志文件夹" would start a desktop program; the
// soak replaces the handler of file URLs and only counts what it would open.
// The port list offers only the simulated camera (the test's port listing
// sees no device of this machine).
//
// CAMERA_SOAK_SEED repeats a run's choices (the timing of the camera's
// threads aside); CAMERA_SOAK_SECONDS changes the budget (default 25;
// scripts/soak runs it longer).
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QThreadPool>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sim/camerasim.h"
#include "sim/testcard.h"
#include "support/filedialoganswerer.h"
#include "support/interfacegaps.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"
#include "support/qtestmain.h"
#include "support/testfiles.h"

Q_DECLARE_METATYPE(sim::Model)

namespace {

constexpr qint64 kMaxGapMs = 1000;
constexpr qint64 kMaxCloseMs = 2000;
constexpr int kRoundSeconds = 5;  // the suite's 25 s: each of the five models once
constexpr int kMaxOpenWindows = 8;
constexpr double kFaultChance = 0.3;

const sim::Model kModels[] = {sim::Model::pell, sim::Model::orlo, sim::Model::dongxiaoStatic, sim::Model::kolva,
                              sim::Model::dongxiaoDynamic};
const sim::Fault kFaults[] = {sim::Fault::silence,      sim::Fault::noise,         sim::Fault::split,
                              sim::Fault::trailing,     sim::Fault::badChecksum,   sim::Fault::wrongAddress,
                              sim::Fault::truncate,     sim::Fault::hangUp,        sim::Fault::wrongCommand,
                              sim::Fault::lateReply,    sim::Fault::trailingAfterPause, sim::Fault::lateFirstByte};
// What a soak types into a line edit.
const char *const kTexts[] = {"", "80", "0", "-1", "255", "abc", "model_v1", "12345678901234567890", "中文"};
// What a file dialog is answered with: files made here, or a cancel (empty).
const char *const kFiles[] = {"fw.bin", "app.bin", "model.bin", "traffic.txt", ""};
// The controls that open a file dialog: each press queues one answer.
const char *const kFileDialogControls[] = {"btn_apppath", "btn_firewarepath", "btn_modelpath", "btn_save",
                                           "btn_saveas"};

const char *modelName(sim::Model model) {
  switch (model) {
    case sim::Model::pell: return "Pell";
    case sim::Model::orlo: return "Orlo";
    case sim::Model::dongxiaoStatic: return "dongxiao static";
    case sim::Model::kolva: return "Kolva";
    case sim::Model::dongxiaoDynamic: return "dongxiao dynamic";
  }
  return "?";
}

unsigned soakSeed() {
  bool ok = false;
  const unsigned seed = qEnvironmentVariable("CAMERA_SOAK_SEED").toUInt(&ok);
  return ok ? seed : std::random_device{}();
}

int soakSeconds() {
  bool ok = false;
  const int seconds = qEnvironmentVariable("CAMERA_SOAK_SECONDS").toInt(&ok);
  return ok && seconds > 0 ? seconds : 25;
}

// Enabled for the operator: the action and every menu on its way from the menu bar.
bool reachable(QAction *action) {
  if (!action->isEnabled() || !action->isVisible() || action->isSeparator() || action->menu()) return false;
  for (QObject *o = action->parent(); o; o = o->parent()) {
    auto *menu = qobject_cast<QMenu *>(o);
    if (!menu) break;
    if (!menu->isEnabled() || !menu->menuAction()->isEnabled()) return false;
  }
  return true;
}

void collectActions(QMenu *menu, std::vector<QAction *> &out) {
  for (QAction *action : menu->actions()) {
    if (action->menu())
      collectActions(action->menu(), out);
    else if (reachable(action))
      out.push_back(action);
  }
}

bool usable(QWidget *w) { return w->isVisible() && w->isEnabled(); }

// The windows the operator could work in now: the main window and those it
// opened, not the message boxes and file dialogs the answerers handle.
std::vector<QWidget *> workWindows() {
  std::vector<QWidget *> out;
  for (QWidget *w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || qobject_cast<QMessageBox *>(w) || qobject_cast<QFileDialog *>(w) ||
        qobject_cast<QMenu *>(w))
      continue;
    const Qt::WindowType type = w->windowType();
    if (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool) out.push_back(w);
  }
  return out;
}

}  // namespace

class WindowSoakTest : public QObject {
  Q_OBJECT

 public slots:
  // Takes the place of the desktop's handler of file URLs.
  void openUrl(const QUrl &) { ++foldersOpened; }

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void randomPressesNeitherCrashNorFreezeNorLeaveWorkRunning();

 private:
  // One step: a press on a control of a window chosen at random, maybe a
  // fault injected first; returns what it pressed.
  QString step();
  QString pressIn(QWidget *window);
  QString choosePopupEntry(QMenu *menu);
  void click(QAbstractButton *button);
  // Closes a window the main window opened and holds that it went in time.
  void closeWindow(QWidget *window);
  // The end of a round: work stopped, windows closed, nothing left running.
  void endRound();
  void expectPoolIdle(const char *when);
  template <typename T>
  T pick(const std::vector<T> &from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
  }
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng); }

  std::mt19937 rng;
  testsupport::MainWindowDriver drive;
  std::unique_ptr<testsupport::MessageBoxAnswerer> boxes;
  std::unique_ptr<testsupport::FileDialogAnswerer> files;
  std::unique_ptr<testsupport::InterfaceGaps> gaps;

  // The figures.
  int presses = 0;
  int foldersOpened = 0;
  int hangUpsHealed = 0;
  qint64 longestGap = 0;
  QString longestGapAfter;
  qint64 longestClose = 0;
  std::map<QString, int> faults;
  std::map<QString, int> windowsOpened;
};

void WindowSoakTest::initTestCase() {
  qputenv("XDG_DATA_HOME", QDir::current().filePath("data").toUtf8());
  QDesktopServices::setUrlHandler("file", this, "openUrl");
  testsupport::writeFile("fw.bin", testsupport::testFile(3000, 1));
  testsupport::writeFile("app.bin", testsupport::testFile(2000, 2));
  testsupport::writeFile("model.bin", testsupport::testFile(2500, 3));
  testsupport::writeFile("traffic.txt", {});
}

void WindowSoakTest::cleanupTestCase() { QDesktopServices::unsetUrlHandler("file"); }

void WindowSoakTest::click(QAbstractButton *button) {
  // A radio button or check box takes clicks on its indicator, at its left.
  if (qobject_cast<QRadioButton *>(button) || qobject_cast<QCheckBox *>(button))
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
  else
    QTest::mouseClick(button, Qt::LeftButton);
}

QString WindowSoakTest::choosePopupEntry(QMenu *menu) {
  std::vector<QAction *> entries;
  for (QAction *action : menu->actions())
    if (action->isEnabled() && !action->isSeparator()) entries.push_back(action);
  if (entries.empty() || chance(0.2)) {
    menu->close();
    return "context menu closed";
  }
  QAction *entry = pick(entries);
  const QString text = entry->text();
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
  return "context menu: " + text;
}

QString WindowSoakTest::pressIn(QWidget *window) {
  std::vector<std::function<QString()>> presses;
  const QString where = window->metaObject()->className() + QStringLiteral(": ");
  for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
    if (!usable(button)) continue;
    presses.push_back([this, button, where] {
      const QString name = button->objectName();
      for (const char *opener : kFileDialogControls)
        if (name == opener) files->choose(QString::fromUtf8(pick(std::vector<const char *>(std::begin(kFiles),
                                                                                              std::end(kFiles)))));
      click(button);
      return where + name;
    });
  }
  for (QComboBox *box : window->findChildren<QComboBox *>()) {
    if (!usable(box) || box->count() == 0) continue;
    presses.push_back([this, box, where] {
      box->setCurrentIndex(below(box->count()));
      return where + box->objectName() + " = " + box->currentText();
    });
  }
  for (QSpinBox *spin : window->findChildren<QSpinBox *>()) {
    if (!usable(spin)) continue;
    presses.push_back([this, spin, where] {
      spin->setValue(std::uniform_int_distribution<int>(spin->minimum(), spin->maximum())(rng));
      return where + spin->objectName() + " = " + spin->text();
    });
  }
  for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
    if (!usable(edit) || edit->isReadOnly() || qobject_cast<QAbstractSpinBox *>(edit->parent()) ||
        qobject_cast<QComboBox *>(edit->parent()))
      continue;
    presses.push_back([this, edit, where] {
      edit->setText(QString::fromUtf8(kTexts[below(int(std::size(kTexts)))]));
      return where + edit->objectName() + " = " + edit->text();
    });
  }
  for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
    if (!usable(view) || !view->model() || view->model()->rowCount() == 0 || view->objectName().isEmpty())
      continue;
    presses.push_back([this, view, where] {
      const QModelIndex line = view->model()->index(below(view->model()->rowCount()), 0);
      view->setCurrentIndex(line);
      if (view->contextMenuPolicy() == Qt::CustomContextMenu)
        emit view->customContextMenuRequested(view->visualRect(line).center());
      return where + view->objectName() + " line " + QString::number(line.row());
    });
  }
  if (auto *main = qobject_cast<QMainWindow *>(window)) {
    std::vector<QAction *> actions;
    for (QMenu *menu : main->menuBar()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
      collectActions(menu, actions);
    for (QAction *action : actions)
      presses.push_back([this, action, where] {
        const QString text = action->text();
        // The picture folder's dialog is cancelled: the folder stays the working one.
        if (action->objectName() == QLatin1String("actionPictureFolder")) files->cancel();
        action->trigger();
        return where + "menu " + text;
      });
  } else {
    presses.push_back([this, window, where] {
      closeWindow(window);
      return where + "closed";
    });
  }
  if (presses.empty()) return where + "nothing enabled";
  return pick(presses)();
}

QString WindowSoakTest::step() {
  if (drive.sim->isHungUp()) {
    drive.sim->reopen();
    ++hangUpsHealed;
  }
  if (chance(kFaultChance)) {
    const sim::Fault fault = kFaults[below(int(std::size(kFaults)))];
    drive.sim->injectFault(fault);
    ++faults[QString::fromUtf8(sim::faultName(fault))];
  }
  if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) return choosePopupEntry(menu);

  std::vector<QWidget *> windows = workWindows();
  std::vector<QWidget *> opened;
  for (QWidget *w : windows) {
    if (w == drive.window.get()) continue;
    opened.push_back(w);
    if (!w->property("soakSeen").toBool()) {
      w->setProperty("soakSeen", true);
      ++windowsOpened[w->metaObject()->className()];
    }
  }
  // Too many open windows make each step's choice thin: one goes.
  if (int(opened.size()) > kMaxOpenWindows) {
    QWidget *window = pick(opened);
    const QString name = window->metaObject()->className();
    closeWindow(window);
    return name + ": closed (too many open)";
  }
  // The main window gets half of the presses: it opens the others.
  QWidget *window = opened.empty() || chance(0.5) ? drive.window.get() : pick(opened);
  return pressIn(window);
}

void WindowSoakTest::closeWindow(QWidget *window) {
  QPointer<QWidget> going(window);
  QElapsedTimer closing;
  closing.start();
  window->close();
  // A window not deleted on close is merely hidden; either way it is gone for the operator.
  QVERIFY(QTest::qWaitFor([&] { return going.isNull() || !going->isVisible(); }, int(kMaxCloseMs)));
  longestClose = std::max(longestClose, closing.elapsed());
  QVERIFY2(closing.elapsed() < kMaxCloseMs, qPrintable(QString::number(closing.elapsed())));
}

void WindowSoakTest::expectPoolIdle(const char *when) {
  QThreadPool &pool = CameraHost::workerPool(drive.window.get());
  // A worker that has ended goes back to the pool a moment later.
  QVERIFY2(QTest::qWaitFor([&] { return pool.activeThreadCount() == 0; }, 500),
           qPrintable(QStringLiteral("%1 pool workers still running %2").arg(pool.activeThreadCount()).arg(when)));
}

void WindowSoakTest::endRound() {
  drive.sim->clearFaults();
  if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) menu->close();
  if (usable(drive.widget<QPushButton>("btn_cancel"))) drive.click("btn_cancel");
  for (QWidget *w : workWindows())
    if (w != drive.window.get()) closeWindow(w);
  // A stopped upload waits out the camera's raw-receive idle time.
  QVERIFY2(drive.settled(30000), "the main window's work did not end");
  expectPoolIdle("after the windows closed");

  if (drive.sim->isHungUp()) {
    drive.sim->reopen();
    ++hangUpsHealed;
  }
  if (!drive.portOpen()) drive.click("btn_open");
  QVERIFY(drive.portOpen());
  const qsizetype before = boxes->texts().size();
  drive.click("btn_heartbeat");
  QVERIFY(drive.settled());
  QVERIFY2(!boxes->texts().mid(before).contains(QStringLiteral("摄像头忙，请稍后再试")),
           "the camera's operation lock was still held after the windows closed");

  drive.click("btn_open");
  QVERIFY(!drive.portOpen());
  expectPoolIdle("after the port closed");
}

void WindowSoakTest::randomPressesNeitherCrashNorFreezeNorLeaveWorkRunning() {
  const unsigned seed = soakSeed();
  const int seconds = soakSeconds();
  qInfo("window soak: seed %u (CAMERA_SOAK_SEED=%u repeats it), %d s", seed, seed, seconds);
  rng.seed(seed);
  boxes = std::make_unique<testsupport::MessageBoxAnswerer>(QMessageBox::Yes);
  files = std::make_unique<testsupport::FileDialogAnswerer>();

  std::vector<sim::Model> models(std::begin(kModels), std::end(kModels));
  std::shuffle(models.begin(), models.end(), rng);
  const int rounds = std::max(1, seconds / kRoundSeconds);
  for (int round = 0; round < rounds; ++round) {
    const sim::Model model = models[size_t(round) % models.size()];
    qInfo("round %d: %s camera", round + 1, modelName(model));
    drive.startSim(model, [](sim::CameraSim::Options &o) {
      o.lateReplyMs = 600;
      o.firstByteDelayMs = 500;
      o.splitPauseMs = 30;
    });
    drive.sim->withState([](sim::CameraState &s) {
      s.originPictures = {{7, 2, 45, 1700000000, sim::makeTestCard(7, 1, 64, 48)},
                          {8, 1, 90, 1700000100, sim::makeTestCard(8, 2, 64, 48)}};
      s.v1Pictures = {{513, 17, 3, 2, 45, 1700000000, sim::makeTestCard(513, 1, 64, 48)},
                      {9, 30, 250, 1, 90, 1700000100, sim::makeTestCard(9, 2, 64, 48)}};
      s.uploads.rawIdleMs = 1000;
    });
    QVERIFY(drive.startWindowAndOpen(model));
    drive.window->setHeartbeatWaits({3, std::chrono::milliseconds(200)}, {3, std::chrono::milliseconds(200)});

    gaps = std::make_unique<testsupport::InterfaceGaps>();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds) * 1000 / rounds) {
      gaps->restart();
      const QString pressed = step();
      if (QTest::currentTestFailed()) return;
      ++presses;
      QTest::qWait(below(200));
      if (gaps->longestMs() > longestGap) {
        longestGap = gaps->longestMs();
        longestGapAfter = pressed;
      }
      QVERIFY2(gaps->longestMs() < kMaxGapMs, qPrintable(QStringLiteral("seed %1: a gap of %2 ms after %3")
                                                             .arg(seed)
                                                             .arg(gaps->longestMs())
                                                             .arg(pressed)));
    }
    gaps->restart();
    endRound();
    if (QTest::currentTestFailed()) return;
    longestGap = std::max(longestGap, gaps->longestMs());
    QVERIFY2(gaps->longestMs() < kMaxGapMs, qPrintable(QStringLiteral("seed %1: a gap of %2 ms closing the windows")
                                                           .arg(seed)
                                                           .arg(gaps->longestMs())));
    QElapsedTimer closing;
    closing.start();
    drive.reset();
    longestClose = std::max(longestClose, closing.elapsed());
  }

  int faultCount = 0;
  QStringList faultList;
  for (const auto &[name, count] : faults) {
    faultCount += count;
    faultList << QStringLiteral("%1 %2").arg(name).arg(count);
  }
  int windowCount = 0;
  QStringList windowList;
  for (const auto &[name, count] : windowsOpened) {
    windowCount += count;
    windowList << QStringLiteral("%1 %2").arg(name).arg(count);
  }
  qInfo().noquote() << QStringLiteral(
                           "window soak, seed %1: %2 presses in %3 s over %4 cameras; %5 windows opened (%6); "
                           "%7 faults injected (%8); %9 hang-ups healed; %10 message boxes answered, %11 file "
                           "dialogs; %12 log-folder opens caught; longest interface gap %13 ms (after %14); "
                           "longest close %15 ms")
                           .arg(seed)
                           .arg(presses)
                           .arg(seconds)
                           .arg(rounds)
                           .arg(windowCount)
                           .arg(windowList.join(", "))
                           .arg(faultCount)
                           .arg(faultList.join(", "))
                           .arg(hangUpsHealed)
                           .arg(boxes->texts().size())
                           .arg(files->captions().size())
                           .arg(foldersOpened)
                           .arg(longestGap)
                           .arg(longestGapAfter)
                           .arg(longestClose);
}

CAMERA_QTEST_MAIN(WindowSoakTest)
#include "windowsoak_test.moc"
