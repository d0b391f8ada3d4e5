// The two picture list windows against the simulated camera: the lines of
// its store, take, delete one or all, view, a busy camera, no camera, and the
// lists opened from the main window.
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>
#include <chrono>
#include <future>
#include <optional>
#include <memory>
#include <thread>

#include "app/mainwindow.h"
#include "app/portchoice.h"
#include "dialogs/setcameraprotocol.h"
#include "pictures/imgdialog.h"
#include "pictures/piclist.h"
#include "pictures/piclistmodel.h"
#include "pictures/piclistmodeldelegate.h"
#include "pictures/piclistv1.h"
#include "pictures/piclistv1model.h"
#include "pictures/piclistv1modeldelegate.h"
#include "serial/serial.h"
#include "sim/camerasim.h"
#include "sim/testcard.h"
#include "support/logcapture.h"
#include "support/messageboxanswerer.h"
#include "support/paintedtexts.h"
#include "support/qtestmain.h"
#include "support/qtlogcapture.h"
#include "support/simcamera.h"
#include "support/visibletext.h"

namespace {

using testsupport::Bytes;
using Lines = QList<QStringList>;
// The reload delay of the checks that nothing follows: they wait a few times it.
constexpr std::chrono::milliseconds kShortReload{100};

// What tells the two families apart, as seen from outside the windows.
struct Family {
  const char *name;
  sim::Model model;
  // The command bytes of the four requests. The tests count what reached the camera by them, and
  // capture, remove and data also serve as keys into pictureRefusals to make the camera refuse
  // that command.
  uint8_t capture, list, remove, data;
  // Object names, which differ between the two forms and are looked up with findChild.
  const char *deleteAllButton;
  const char *takeButton;
  const char *action;  // in the main window
};

// The helpers tell the families apart by address, as in &family == &kOrigin. Pass these two
// constants on by reference: a copy of kOrigin would be handled as V1.
const Family kOrigin{"origin", sim::Model::pell, 0x06, 0x07, 0x08, 0x09, "btn_delete_all", "btn_takepic",
                     "actionPicInfo"};
const Family kV1{"V1", sim::Model::dongxiaoDynamic, 0xC6, 0xC7, 0xC8, 0xC9, "btn_deleteall", "btn_capture",
                 "actionPicInfoV1"};

// Returns a reference to one of the two constants, never a copy, because the callers compare its
// address. A name other than "V1" gives the origin family.
const Family &familyNamed(const QString &name) { return name == "V1" ? kV1 : kOrigin; }

void addFamilies() {
  QTest::addColumn<QString>("family");
  QTest::newRow("origin") << "origin";
  QTest::newRow("V1") << "V1";
}

// Gives lower-case hexadecimal, the form in which the lists are expected to show the digest.
QString md5Hex(const Bytes &bytes) {
  return QString::fromLatin1(
      QCryptographicHash::hash(QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())),
                               QCryptographicHash::Md5)
          .toHex());
}

// A missing or unreadable file gives no bytes, so comparing it with a stored picture fails as an
// ordinary mismatch.
Bytes fileBytes(const QString &name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray all = file.readAll();
  return Bytes(all.begin(), all.end());
}

// Holds the camera from another thread, as an upload or a worker does.
class CameraHolder {
 public:
  // Returns only after the thread has tried to take the camera, so the caller's next click meets a
  // camera that is already held.
  explicit CameraHolder(CameraSp &camera) {
    std::promise<void> held;
    std::future<void> heldNow = held.get_future();
    thread_ = std::thread([&camera, &held, released = release_.get_future()] {
      // The guard lives on this thread's stack and holds the camera until the wait below ends. The
      // attempt does not wait and its result is not reported, so the camera has to be idle when a
      // holder is made.
      CameraSp::OperationGuard hold = camera.tryLockOperation();
      held.set_value();
      released.wait();
    });
    heldNow.wait();
  }
  // The release comes before the join; the other way round the thread would wait for ever and so
  // would the join. Once this returns, the guard is gone and the camera can be used again.
  ~CameraHolder() {
    release_.set_value();
    thread_.join();
  }

 private:
  std::promise<void> release_;
  std::thread thread_;
};

}  // namespace

// A test slot run once per picture family, with the data function that adds them.
#define FAMILY_TEST(name)                  \
  void name##_data() { addFamilies(); } \
  void name();

// Drives the real windows with clicks and keys while a simulated camera answers at the other end
// of the port. The checks therefore look at both sides: what the window shows, and which requests
// the camera received. Each data row gets its own simulator, camera and window.
class PicListTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls init and cleanup around each data row, not just once for each test function, so
  // rows share nothing through the members.
  void init();
  void cleanup();

  // The macro declares two slots, and Qt Test pairs them by the _data suffix. Tests that need more
  // columns than the family declare their two slots by hand.
  FAMILY_TEST(formsCarryTheirNamesCaptionsAndProportions)
  FAMILY_TEST(linesShowTheCameraStore)
  FAMILY_TEST(creationTimeReadsAsADateInItsCellAndExactlyInItsToolTip)
  FAMILY_TEST(anEmptyStoreShowsAnEmptyList)
  FAMILY_TEST(aFailedListKeepsTheLinesAndSaysWhy)
  void takeRefreshesOneSecondAfterTheBoxIsClosed_data();
  void takeRefreshesOneSecondAfterTheBoxIsClosed();
  void deleteByTheContextMenuNamesThePictureExactly_data();
  void deleteByTheContextMenuNamesThePictureExactly();
  void rightClickWithoutASelectedLineOpensNoMenu();
  void deleteAllEmptiesTheListAndReloadsItASecondLater_data();
  void deleteAllEmptiesTheListAndReloadsItASecondLater();
  FAMILY_TEST(closingWithinTheSecondCancelsTheReload)
  FAMILY_TEST(viewFetchesThePictureIntoAViewer)
  FAMILY_TEST(aFailedFetchSaysWhyAndKeepsTheOlderFile)
  FAMILY_TEST(doubleClickViewsTheDeleteKeyDeletesAndTheFetchShowsItsBytes)
  FAMILY_TEST(bytesThatAreNoImageAreSaidInTheViewer)
  FAMILY_TEST(aBusyCameraIsRefusedAtOnce)
  FAMILY_TEST(withoutACameraTheWindowIsEmptyAndInert)

  FAMILY_TEST(mainWindowOpensTheListsAndClosingThePortEndsThemWithTheirViewers)
  void aLostLinkInAListClosesThePort();

 private:
  // With published set, the simulator's port is also put in the folder for virtual ports. The main
  // window tests ask for this, since there the window opens the port itself and is not handed a
  // path.
  void startSim(const Family &family, bool published = false);
  // Needs startSim first, as it takes the path from the running simulator.
  void openCamera() { cam = std::make_unique<CameraSp>(sim->portPath(), 460800); }
  // Two pictures in the camera's store; the lines the window should show for them.
  Lines preload(const Family &family);
  // Opens the list window and, with a camera, waits for its first list.
  // reloadDelay: the window's reload delay shortened (else its own, 1 s).
  QWidget *openList(const Family &family, CameraSp *camera,
                    std::optional<std::chrono::milliseconds> reloadDelay = std::nullopt);
  // A camera of the family holding the two pictures of preload, and its
  // list window open; the lines it should show.
  Lines openStockedList(const Family &family) {
    // The order matters: the window reads the list once when it opens, so the pictures must be in
    // the store before that.
    startSim(family);
    const Lines expected = preload(family);
    openCamera();
    openList(family, cam.get());
    return expected;
  }
  // Waits until the window's exchange has ended (its buttons are enabled again).
  bool awaitIdle() const {
    // Returns true at once if the button is enabled already, so it says something only after an
    // action that has disabled the button by the time it returned. It gives up after 15 s and
    // returns false.
    return QTest::qWaitFor([this] { return button("btn_refresh")->isEnabled(); }, 15000);
  }

  // The text painted in the creation time's cell of row, as the view paints it now.
  QString paintedTime(const Family &family, int row) const;
  // The tooltip the view shows for a pointer resting at pos of its viewport.
  QString toolTipAt(const QPoint &pos) const;

  // Both lookups start from the current list, so they follow when a test puts another window
  // there. They must not be called once that window is gone.
  QListView *view() const { return list->findChild<QListView *>("listview"); }
  QPushButton *button(const char *name) const { return list->findChild<QPushButton *>(name); }
  Lines lines() const;
  void viewPic(const Family &family, int row) const;
  size_t requestCount(uint8_t command) const;
  static QMessageBox *shownBox();
  static QMenu *shownMenu();
  // Selects the line and asks for the menu as the view does on a right click.
  void requestMenuOn(int row) const;
  static void choose(QMenu *menu, const QString &entry);

  // The main window with the port open (or not).
  void startMainWindow(bool openPort);

  // Made first and released last, so it also catches what the windows and the camera log while
  // they are being destroyed.
  std::unique_ptr<testsupport::QtLogCapture> log;
  std::unique_ptr<sim::CameraSim> sim;
  // Stays null in the main window tests, where the main window has a camera of its own.
  std::unique_ptr<CameraSp> cam;
  // Becomes null by itself when the window is deleted, be it on closing or together with the port.
  // The tests use this to see that a window is gone, and cleanup can delete the pointer in either
  // case.
  QPointer<QWidget> list;
  std::unique_ptr<MainWindow> mainWindow;
};

// A new capture for each row keeps a message of the row before from satisfying log->has.
void PicListTest::init() { log = std::make_unique<testsupport::QtLogCapture>(); }

// The order follows who uses whom. The list holds a plain pointer to the camera and must go before
// it, and the camera closes its port while the simulator still exists. This also runs after a
// failed check has left the test early.
void PicListTest::cleanup() {
  delete list.data();
  mainWindow.reset();
  cam.reset();
  sim.reset();
  log.reset();
  // Viewing a picture writes a file named after its id into the working directory. These are the
  // ids that preload uses, removed so that the next row does not find an old file.
  for (const char *name : {"7.jpg", "200.jpg", "513.jpg", "9.jpg"}) QFile::remove(name);
}

void PicListTest::startSim(const Family &family, bool published) {
  sim::CameraSim::Options options = testsupport::fastOptions(family.model);
  if (published) options.publishFolder = serial::virtualPortDir();
  sim = std::make_unique<sim::CameraSim>(options);
}

// Builds the expected lines from the same records it stores, so sizes and digests follow the
// generated pictures. An origin line has six columns. A V1 line has seven, because date and group
// share an extra one: 17 and 3 show as "17-3".
Lines PicListTest::preload(const Family &family) {
  Lines expected;
  if (&family == &kOrigin) {
    sim::OriginPicture first{7, 2, 45, 1700000000, sim::makeTestCard(7, 1700000000)};
    // The time 4000000000 lies above 2147483647, so a window that read it as a signed 32-bit
    // number would show a negative one and fail.
    sim::OriginPicture second{200, 1, 90, 4000000000u, sim::makeTestCard(200, 1700000100)};
    for (const sim::OriginPicture &p : {first, second})
      expected << QStringList{QString::number(p.id), QString::number(p.triggerMode), QString::number(p.triggerAngle),
                              QString::number(p.createTime), QString::number(p.jpeg.size()), md5Hex(p.jpeg)};
    sim->withState([&](sim::CameraState &s) { s.originPictures = {first, second}; });
  } else {
    sim::V1Picture first{513, 17, 3, 2, 45, 1700000000, sim::makeTestCard(513, 1700000000)};
    // The date 3000000000 read as a signed 32-bit number is 3000000000 - 4294967296 = -1294967296,
    // the text expected below. The creation time of the same record is expected unsigned.
    sim::V1Picture second{9, 3000000000u, 250, 1, 90, 4000000000u, sim::makeTestCard(9, 1700000100)};
    expected << QStringList{"513", "17-3", "2", "45", "1700000000", QString::number(first.jpeg.size()),
                            md5Hex(first.jpeg)};
    // A date of 2^31 or more shows as a negative number.
    expected << QStringList{"9", "-1294967296-250", "1", "90", "4000000000", QString::number(second.jpeg.size()),
                            md5Hex(second.jpeg)};
    sim->withState([&](sim::CameraState &s) { s.v1Pictures = {first, second}; });
  }
  return expected;
}

// The window gets no parent, so the test owns it through list and cleanup deletes it. A camera may
// be null, and then there is no first list to wait for.
QWidget *PicListTest::openList(const Family &family, CameraSp *camera,
                              std::optional<std::chrono::milliseconds> reloadDelay) {
  if (&family == &kOrigin) {
    auto *origin = new PicList(nullptr, camera);
    // The delay is set before the window is shown, so it already holds for whatever the test
    // triggers.
    if (reloadDelay) origin->setReloadDelay(*reloadDelay);
    list = origin;
  } else {
    auto *v1 = new PicListV1(nullptr, camera);
    if (reloadDelay) v1->setReloadDelay(*reloadDelay);
    list = v1;
  }
  list->show();
  // This can only warn, because the QVERIFY macros return without a value and do not fit a
  // function that returns one. The caller's own checks then fail on the missing lines.
  if (camera && !awaitIdle()) qWarning("the first list did not end");
  return list;
}

// Reads the text of each cell from the model, not what is painted. A view without a model and an
// empty store both give no lines, so a test that must tell them apart looks at the model itself.
Lines PicListTest::lines() const {
  Lines out;
  QAbstractItemModel *model = view()->model();
  if (!model) return out;
  for (int row = 0; row < model->rowCount(); ++row) {
    QStringList texts;
    for (int column = 0; column < model->columnCount(); ++column)
      texts << model->index(row, column).data().toString();
    out << texts;
  }
  return out;
}

// Calls the window's method directly, past the menu. The casts are unchecked and rely on list
// holding the window class of the family passed in.
void PicListTest::viewPic(const Family &family, int row) const {
  if (&family == &kOrigin)
    static_cast<PicList *>(list.data())->viewPic(row);
  else
    static_cast<PicListV1 *>(list.data())->viewPic(row);
}

// Counts from the start of the simulator, including the request that fills the list on opening.
// Requests that the camera refused or left unanswered count as well.
size_t PicListTest::requestCount(uint8_t command) const {
  size_t n = 0;
  for (const sim::Request &r : sim->requests())
    if (r.command == command) ++n;
  return n;
}

// A closed box can still be among the top-level windows until it is deleted, hence the test for
// visibility.
QMessageBox *PicListTest::shownBox() {
  for (QWidget *window : QApplication::topLevelWidgets())
    if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible()) return box;
  return nullptr;
}

QMenu *PicListTest::shownMenu() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

// The line becomes the current one first, since the window opens its menu only for a selected
// line. The signal is emitted directly, with the position in the coordinates of the viewport, as
// visualRect gives it.
void PicListTest::requestMenuOn(int row) const {
  const QModelIndex line = view()->model()->index(row, 0);
  view()->setCurrentIndex(line);
  emit view()->customContextMenuRequested(view()->visualRect(line).center());
}

// Clicks at the entry's place in the menu, so the menu closes and triggers the action the way it
// does for a user.
void PicListTest::choose(QMenu *menu, const QString &entry) {
  for (QAction *action : menu->actions())
    if (action->text() == entry) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      return;
    }
  // This marks the test as failed but returns only from this function; the caller goes on to its
  // next line.
  QFAIL(qPrintable("no menu entry " + entry));
}

void PicListTest::startMainWindow(bool openPort) {
  mainWindow = std::make_unique<MainWindow>();
  mainWindow->show();
  // The protocol window opens by itself 100 ms after start-up.
  QTRY_VERIFY(mainWindow->findChild<SetCameraProtocol *>());
  // Having waited for the window before deleting it keeps it from turning up in the middle of the
  // test.
  for (SetCameraProtocol *protocol : mainWindow->findChildren<SetCameraProtocol *>()) delete protocol;
  // The same button closes the port again when it is open.
  if (openPort) QTest::mouseClick(mainWindow->findChild<QPushButton *>("btn_open"), Qt::LeftButton);
}

void PicListTest::formsCarryTheirNamesCaptionsAndProportions() {
  QFETCH(QString, family);
  struct Form {
    const char *window;
    QString title;
    const char *headerLayout;
    QList<QPair<const char *, QString>> header;
    // Runs parallel to header: entry i is the stretch of label i. Both forms add up to 10, so the
    // MD5 column with its 4 takes about four tenths of the width.
    QList<int> stretch;
    const char *buttonLayout;
    QList<QPair<const char *, QString>> buttons;
  };
  // The two forms reuse object names for different columns: label_6 is the picture id here and the
  // actionid in V1. Name, caption and position are therefore checked together.
  const Form origin{"PicList",
                    "查看排面图片",
                    "horizontalLayout_2",
                    {{"label_6", "图片id"},
                     {"label_5", "触发方式"},
                     {"label_4", "触发角度"},
                     {"label_3", "创建时间"},
                     {"label_2", "文件大小"},
                     {"label", "MD5"}},
                    {1, 1, 1, 1, 2, 4},
                    "horizontalLayout",
                    {{"btn_delete_all", "删除全部图片"}, {"btn_takepic", "拍照"}, {"btn_refresh", "刷新列表"}}};
  const Form v1{"PicListV1",
                "Form",
                "horizontalLayout",
                {{"label_7", "图片id"},
                 {"label_6", "actionid"},
                 {"label_5", "触发方式"},
                 {"label_4", "触发角度"},
                 {"label_3", "创建时间"},
                 {"label", "图片大小"},
                 {"label_2", "MD5"}},
                {1, 1, 1, 1, 1, 1, 4},
                "horizontalLayout_2",
                {{"btn_deleteall", "删除全部图片"}, {"btn_capture", "拍照"}, {"btn_refresh", "刷新列表"}}};
  const Form &form = family == "V1" ? v1 : origin;
  // Without a camera nothing is exchanged; only the form itself is looked at.
  openList(familyNamed(family), nullptr);

  QCOMPARE(list->objectName(), QString(form.window));
  QCOMPARE(list->windowTitle(), form.title);
  QCOMPARE(list->size(), QSize(800, 600));
  auto *header = list->findChild<QHBoxLayout *>(form.headerLayout);
  QVERIFY(header);
  QCOMPARE(header->parentWidget()->objectName(), QString("frame_3"));
  QCOMPARE(header->spacing(), 0);
  QCOMPARE(header->contentsMargins(), QMargins());
  // Checked before the loop, so that itemAt(i) exists for each expected label and an additional
  // item does not go unnoticed.
  QCOMPARE(header->count(), int(form.header.size()));
  for (int i = 0; i < form.header.size(); ++i) {
    // Taking the labels by index from the layout also proves their order from left to right, which
    // a lookup by name would not.
    auto *label = qobject_cast<QLabel *>(header->itemAt(i)->widget());
    QVERIFY(label);
    QCOMPARE(label->objectName(), QString(form.header[i].first));
    QCOMPARE(label->text(), form.header[i].second);
    QCOMPARE(header->stretch(i), form.stretch[i]);
  }
  auto *buttons = list->findChild<QHBoxLayout *>(form.buttonLayout);
  QVERIFY(buttons);
  QCOMPARE(buttons->parentWidget()->objectName(), QString("frame_2"));
  for (int i = 0; i < form.buttons.size(); ++i) {
    auto *b = qobject_cast<QPushButton *>(buttons->itemAt(i)->widget());
    QVERIFY(b);
    QCOMPARE(b->objectName(), QString(form.buttons[i].first));
    QCOMPARE(b->text(), form.buttons[i].second);
    QCOMPARE(b->minimumHeight(), 32);
  }
  // Only with this policy does the view turn a right click into customContextMenuRequested. The
  // other tests emit that signal themselves and would not notice if the policy were lost.
  QCOMPARE(view()->contextMenuPolicy(), Qt::CustomContextMenu);
  QCOMPARE(view()->parentWidget()->objectName(), QString("frame"));
  for (const char *frame : {"frame", "frame_2", "frame_3"}) {
    auto *f = list->findChild<QFrame *>(frame);
    QVERIFY(f);
    QCOMPARE(f->frameShape(), QFrame::StyledPanel);
    QCOMPARE(f->frameShadow(), QFrame::Raised);
  }
}

void PicListTest::linesShowTheCameraStore() {
  QFETCH(QString, family);
  const Family &f = familyNamed(family);
  const Lines expected = openStockedList(f);

  // Filled once when the window opens, in the camera's order.
  QCOMPARE(requestCount(f.list), size_t{1});
  QCOMPARE(lines(), expected);
  if (&f == &kOrigin) {
    QVERIFY(qobject_cast<PicListModel *>(view()->model()));
    QVERIFY(qobject_cast<PicListModelDelegate *>(view()->itemDelegate()));
  } else {
    QVERIFY(qobject_cast<PicListV1Model *>(view()->model()));
    QVERIFY(qobject_cast<PicListV1ModelDelegate *>(view()->itemDelegate()));
  }
  // Lines are painted 24 pixels high.
  QCOMPARE(view()->visualRect(view()->model()->index(1, 0)).height(), 24);

  // Refresh reads the store again and replaces the lines.
  sim->withState([](sim::CameraState &s) {
    // Just one of the two stores is filled, depending on the family, and pop_back on an empty
    // container is undefined; hence both guards.
    if (!s.originPictures.empty()) s.originPictures.pop_back();
    if (!s.v1Pictures.empty()) s.v1Pictures.pop_back();
  });
  QTest::mouseClick(button("btn_refresh"), Qt::LeftButton);
  QVERIFY(awaitIdle());
  QCOMPARE(requestCount(f.list), size_t{2});
  QCOMPARE(lines(), Lines{expected.front()});
}

// The actionid column of V1 pushes the time one place to the right, from index 3 to 4, so the
// number is taken from the model of the family.
static int timeColumnOf(const Family &family) {
  return &family == &kOrigin ? PicListModel::kTimeColumn : PicListV1Model::kTimeColumn;
}

// Records the texts drawn on the viewport and keeps those that start inside the cell's width and
// the line's height. Several texts in one cell are joined with a bar, so a doubled drawing shows
// up as a wrong text.
QString PicListTest::paintedTime(const Family &family, int row) const {
  auto *delegate = dynamic_cast<PicColumnsDelegate *>(view()->itemDelegate());
  const QRect line = view()->visualRect(view()->model()->index(row, 0));
  const QRect cell = delegate->cellRects(line)[size_t(timeColumnOf(family))];
  QStringList found;
  for (const testsupport::PaintedText &painted : testsupport::paintedTexts(view()->viewport()))
    if (painted.at.x() >= cell.left() && painted.at.x() <= cell.right() && painted.at.y() >= line.top() &&
        painted.at.y() <= line.bottom())
      found << painted.text;
  return found.join('|');
}

// Sends the tooltip event straight to the viewport, so the test does not depend on a real pointer
// resting there. An empty result means that no tip appeared within 2 s.
QString PicListTest::toolTipAt(const QPoint &pos) const {
  QToolTip::hideText();
  QHelpEvent help(QEvent::ToolTip, pos, view()->viewport()->mapToGlobal(pos));
  QApplication::sendEvent(view()->viewport(), &help);
  if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000)) return QString();
  return QToolTip::text();
}

// The camera's number is seconds since 1970; the operator reads its local
// date and time in the longest form the cell holds at the window's width,
// the full date, time and number in the cell's tooltip. A number the camera
// cannot have meant as a time is shown as it is.
void PicListTest::creationTimeReadsAsADateInItsCellAndExactlyInItsToolTip() {
  QFETCH(QString, family);
  const Family &f = familyNamed(family);
  startSim(f);
  const Lines stored = preload(f);
  // The second picture comes from a camera whose clock was never set.
  sim->withState([](sim::CameraState &s) {
    if (s.originPictures.size() > 1) s.originPictures[1].createTime = 0;
    if (s.v1Pictures.size() > 1) s.v1Pictures[1].createTime = 0;
  });
  openCamera();
  openList(f, cam.get());
  QCOMPARE(view()->model()->rowCount(), 2);
  const int column = timeColumnOf(f);
  // The model keeps the camera's number: nothing else it holds changes.
  QCOMPARE(view()->model()->index(0, column).data().toString(), QString("1700000000"));
  // Only the first line is compared, because the time of the second was changed after preload had
  // built its expected text.
  QCOMPARE(lines().front(), stored.front());

  // The expected text is computed in local time, so the test holds in other time zones too. In UTC
  // this moment is 2023-11-14 22:13:20.
  const QDateTime taken = QDateTime::fromSecsSinceEpoch(1700000000);
  const QString full = taken.toString("yyyy-MM-dd HH:mm:ss");
  auto *delegate = dynamic_cast<PicColumnsDelegate *>(view()->itemDelegate());
  QVERIFY(delegate);
  // Asks the view and the delegate anew on each call, so it stays right after the window has been
  // resized further down.
  auto cellOf = [&](int row) { return delegate->cellRects(view()->visualRect(view()->model()->index(row, 0)))[size_t(column)]; };

  // At the window's own size: part of that date and time, with its hour and
  // minute, whole inside its cell in the view's font.
  QVERIFY(list->isVisible());
  // The test leaves the shortened form open: it may be any connected part of the full text that
  // still has hour and minute. An empty cell fails, as it does not contain them.
  const QString shown = paintedTime(f, 0);
  QVERIFY2(full.contains(shown) && shown.contains(taken.toString("HH:mm")), qPrintable(shown + " for " + full));
  QVERIFY2(QFontMetrics(view()->font()).horizontalAdvance(shown) <= cellOf(0).width(),
           qPrintable(QString("%1 in a cell %2 wide").arg(shown).arg(cellOf(0).width())));
  // A text can fit its cell and still be out of sight if the cell reaches beyond the viewport.
  QVERIFY(view()->viewport()->rect().contains(cellOf(0)));
  QCOMPARE(paintedTime(f, 1), QString("0"));

  // The cell's tooltip holds the full date and time and the number; the
  // rest of the line keeps the line's tooltip.
  QCOMPARE(toolTipAt(cellOf(0).center()), full + " (1700000000)");
  QCOMPARE(toolTipAt(cellOf(1).center()), QString("0"));
  const QString lineTip = view()->model()->index(0, 0).data(Qt::ToolTipRole).toString();
  QCOMPARE(toolTipAt(view()->visualRect(view()->model()->index(0, 0)).topLeft() + QPoint(5, 5)), lineTip);
  QToolTip::hideText();

  // Wider, the full form; the header keeps its proportions meanwhile.
  list->resize(1600, 600);
  // The new width reaches the view only when the layout has run, so the painted text is polled
  // until it changes.
  QTRY_COMPARE(paintedTime(f, 0), full);
  QVERIFY(QFontMetrics(view()->font()).horizontalAdvance(full) <= cellOf(0).width());
  auto *header = list->findChild<QLabel *>("label_3");
  QVERIFY(header && header->isVisible());
  // The cell begins kInset to the right of its column's edge, so the inset is subtracted before
  // the comparison with the header label. Header and line are laid out separately, which is why up
  // to 4 pixels of difference are allowed.
  QVERIFY2(qAbs(header->x() - (cellOf(0).left() - PicColumnsDelegate::kInset)) <= 4,
           qPrintable(QString("header at %1, column at %2").arg(header->x()).arg(cellOf(0).left())));
}

void PicListTest::anEmptyStoreShowsAnEmptyList() {
  QFETCH(QString, family);
  const Family &f = familyNamed(family);
  startSim(f);
  openCamera();
  // Made before the window opens, so that a box put up by the first list would be recorded and
  // answered.
  testsupport::MessageBoxAnswerer boxes(QMessageBox::Yes);
  openList(f, cam.get());
  QCOMPARE(requestCount(f.list), size_t{1});
  // An empty store still gives the view a model with no rows; without a camera there is no model.
  QVERIFY(view()->model());
  QCOMPARE(view()->model()->rowCount(), 0);
  QVERIFY(boxes.texts().isEmpty());
}

// A list that does not come is no empty store: the lines shown stay and the
// status line says why.
void PicListTest::aFailedListKeepsTheLinesAndSaysWhy() {
  QFETCH(QString, family);
  const Family &f = familyNamed(family);
  startSim(f);
  const Lines expected = preload(f);
  openCamera();
  // Only the limits of the two list operations are changed. They are set before the window opens,
  // so the first list, which is to succeed, has to keep within them too.
  camera::OperationLimits quick;
  quick.originList = {20, 20, 1024, 5};
  quick.v1List = {20, 20, 1024, 5};
  cam->setLimits(quick);
  openList(f, cam.get());
  QCOMPARE(lines(), expected);

  // The fault comes after a good first list, because there must be lines on show that the failure
  // could wrongly clear.
  sim->injectFault(sim::Fault::silence);
  QTest::mouseClick(button("btn_refresh"), Qt::LeftButton);
  QVERIFY(awaitIdle());
  // The second request did reach the camera, so the failure below is a missing answer and not a
  // request that was never sent.
  QCOMPARE(requestCount(f.list), size_t{2});
  QCOMPARE(lines(), expected);
  auto *status = list->findChild<QLabel *>("label_status");
  QVERIFY(status);
  QCOMPARE(status->text(), QString("读取图片列表失败：摄像头未应答"));
  QVERIFY(status->isVisible());
  // A visible label can still cut its text off; its width has to hold the whole message.
  QVERIFY(status->width() >= status->fontMetrics().horizontalAdvance(status->text()));
}

void PicListTest::takeRefreshesOneSecondAfterTheBoxIsClosed_data() {
  QTest::addColumn<QString>("family");
  QTest::addColumn<bool>("refused");
  QTest::newRow("origin") << "origin" << false;
  QTest::newRow("V1") << "V1" << false;
  // A refused take is followed by the reload as well; the list then simply stays empty.
  QTest::newRow("origin refused") << "origin" << true;
  QTest::newRow("V1 refused") << "V1" << true;
}

void PicListTest::takeRefreshesOneSecondAfterTheBoxIsClosed() {
  QFETCH(QString, family);
  QFETCH(bool, refused);
  const Family &f = familyNamed(family);
  startSim(f);
  // An entry under a command byte makes the simulated camera refuse that command.
  if (refused) sim->withState([&](sim::CameraState &s) { s.pictureRefusals[f.capture] = 1; });
  openCamera();
  openList(f, cam.get());
  // The store starts empty, so the one line expected at the end can only come from the picture
  // taken here.
  QCOMPARE(lines(), Lines{});

  QTest::mouseClick(button(f.takeButton), Qt::LeftButton);
  // The box appears only when the exchange has ended, hence the polling. No answerer is installed
  // in this test, since the box has to stay open until the test itself presses OK.
  QTRY_VERIFY(shownBox());
  QCOMPARE(requestCount(f.capture), size_t{1});
  // Guarded, because the box deletes itself after closing and the test checks for that below.
  QPointer<QMessageBox> box = shownBox();
  QCOMPARE(box->parentWidget(), list.data());
  QVERIFY(box->isModal());
  QCOMPARE(box->windowTitle(), QString("拍照"));
  QCOMPARE(box->text(), refused ? QString("拍照失败") : QString("拍照成功"));
  QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));

  // Not while the box is open, however long.
  QTest::qWait(1300);
  // The 1300 ms waited are longer than the delay of one second, so a reload counted from the
  // opening of the box would have shown up here as a second request.
  QCOMPARE(requestCount(f.list), size_t{1});

  QElapsedTimer sinceClosed;
  box->button(QMessageBox::Ok)->click();
  // The clock starts after click() has returned, which may be a little later than the window's own
  // timer. The check below therefore asks for 900 ms and not for the full 1000.
  sinceClosed.start();
  QTRY_VERIFY(box.isNull());
  QTest::qWait(200);
  QCOMPARE(requestCount(f.list), size_t{1});
  QTRY_COMPARE_WITH_TIMEOUT(requestCount(f.list), size_t{2}, 5000);
  QVERIFY2(sinceClosed.elapsed() >= 900, qPrintable(QString::number(sinceClosed.elapsed())));
  QVERIFY(awaitIdle());
  // The reload has read the store again: one line for the picture taken, none after a refusal.
  QCOMPARE(lines().size(), refused ? 0 : 1);
}

void PicListTest::deleteByTheContextMenuNamesThePictureExactly_data() {
  QTest::addColumn<QString>("family");
  QTest::addColumn<bool>("refused");
  QTest::addColumn<Bytes>("request");
  QTest::addColumn<QString>("logLine");
  // The second line: origin id 200; V1 id 9, date 3000000000, group 250.
  QTest::newRow("origin") << "origin" << false << Bytes{200} << "dele?: 1   pid 200";
  // The id goes out in two bytes and the date in four, both low byte first, then the group.
  // 3000000000 is 0xB2D05E00, which gives 00 5E D0 B2.
  QTest::newRow("V1") << "V1" << false << Bytes{9, 0, 0x00, 0x5E, 0xD0, 0xB2, 250}
                      << "dele?: 1   pid 9  date: 3000000000  gid: 250";
  QTest::newRow("origin refused") << "origin" << true << Bytes{200} << "dele?: 1   pid 200";
  QTest::newRow("V1 refused") << "V1" << true << Bytes{9, 0, 0x00, 0x5E, 0xD0, 0xB2, 250}
                              << "dele?: 1   pid 9  date: 3000000000  gid: 250";
}

void PicListTest::deleteByTheContextMenuNamesThePictureExactly() {
  QFETCH(QString, family);
  QFETCH(bool, refused);
  QFETCH(Bytes, request);
  QFETCH(QString, logLine);
  const Family &f = familyNamed(family);
  startSim(f);
  const Lines expected = preload(f);
  if (refused) sim->withState([&](sim::CameraState &s) { s.pictureRefusals[f.remove] = 1; });
  openCamera();
  testsupport::MessageBoxAnswerer boxes(QMessageBox::Yes);
  openList(f, cam.get());

  // The second line is used, so a delete that always took the first one would be caught by the
  // request bytes and by the line left over.
  requestMenuOn(1);
  QMenu *menu = shownMenu();
  QVERIFY(menu);
  QStringList entries;
  for (QAction *action : menu->actions()) entries << action->text();
  QCOMPARE(entries, QStringList({"删除", "查看"}));
  choose(menu, "删除");
  // Asked first, by the picture's id.
  QTRY_COMPARE(boxes.texts().size(), 1);
  QVERIFY2(boxes.texts().front().startsWith("确定删除图片 "), qPrintable(boxes.texts().front()));
  QVERIFY(awaitIdle());

  QCOMPARE(requestCount(f.remove), size_t{1});
  // The delete is the last request the camera saw, so no new list was read after it.
  QCOMPARE(sim->requests().back().data, request);
  QVERIFY2(log->has(logLine), qPrintable(log->lines().join('|')));
  // On success the window has taken the line out of its model itself, as no list request followed.
  // After a refusal both lines stay.
  QCOMPARE(lines(), refused ? expected : Lines{expected.front()});
  // The camera deleted exactly that picture.
  const size_t stored = sim->withState([](sim::CameraState &s) { return s.originPictures.size() + s.v1Pictures.size(); });
  // The store of the other family is empty, so the sum is the number of pictures left in this one.
  QCOMPARE(stored, refused ? size_t{2} : size_t{1});
  QVERIFY(!shownMenu());
  // The line is neither selected nor current after the menu has done its work, so a later right
  // click starts from a clean state and opens no menu.
  QVERIFY(view()->selectionModel()->selectedIndexes().isEmpty());
  QVERIFY(!view()->currentIndex().isValid());
  // The question was the only box, even when the camera refused the delete.
  QCOMPARE(boxes.texts().size(), 1);
}

void PicListTest::rightClickWithoutASelectedLineOpensNoMenu() {
  startSim(kOrigin);
  preload(kOrigin);
  openCamera();
  openList(kOrigin, cam.get());
  // No line has been selected yet. The logged position proves that the signal arrived and that the
  // window chose not to open a menu.
  emit view()->customContextMenuRequested(QPoint(10, 5));
  QVERIFY(log->has("pos: QPoint(10,5)"));
  QVERIFY(!shownMenu());

  // The menu closes without a choice: nothing is sent, the selection goes.
  requestMenuOn(0);
  QMenu *menu = shownMenu();
  QVERIFY(menu);
  // Taken while the menu is open, so the comparison below covers just what closing it might send.
  const size_t before = sim->requests().size();
  menu->hide();
  QVERIFY(view()->selectionModel()->selectedIndexes().isEmpty());
  QCOMPARE(sim->requests().size(), before);
  QCOMPARE(lines().size(), 2);
}

void PicListTest::deleteAllEmptiesTheListAndReloadsItASecondLater_data() {
  QTest::addColumn<QString>("family");
  QTest::addColumn<bool>("refused");
  QTest::addColumn<Bytes>("request");
  QTest::newRow("origin") << "origin" << false << Bytes{0xFF};
  // For V1 only the two bytes of the id are sent, both 0xFF, without the date and group that a
  // single delete carries.
  QTest::newRow("V1") << "V1" << false << Bytes{0xFF, 0xFF};
  QTest::newRow("origin refused") << "origin" << true << Bytes{0xFF};
  QTest::newRow("V1 refused") << "V1" << true << Bytes{0xFF, 0xFF};
}

void PicListTest::deleteAllEmptiesTheListAndReloadsItASecondLater() {
  QFETCH(QString, family);
  QFETCH(bool, refused);
  QFETCH(Bytes, request);
  const Family &f = familyNamed(family);
  startSim(f);
  const Lines expected = preload(f);
  if (refused) sim->withState([&](sim::CameraState &s) { s.pictureRefusals[f.remove] = 1; });
  openCamera();
  testsupport::MessageBoxAnswerer boxes(QMessageBox::Yes);
  // A refused delete: nothing follows, checked over a few reload delays.
  openList(f, cam.get(), refused ? std::optional(kShortReload) : std::nullopt);
  QCOMPARE(lines().size(), 2);

  QTest::mouseClick(button(f.deleteAllButton), Qt::LeftButton);
  QTRY_COMPARE(boxes.texts(), QStringList{"确定删除全部图片？"});
  QElapsedTimer sinceDeleted;
  // Started before the delete has ended, so the time measured includes the exchange. The 900 ms
  // below are thus a lower bound for the reload and not an exact measure.
  sinceDeleted.start();
  QVERIFY(awaitIdle());
  QCOMPARE(requestCount(f.remove), size_t{1});
  QCOMPARE(sim->requests().back().data, request);
  if (&f == &kV1) QVERIFY(log->has(refused ? "delV1 result ui: false" : "delV1 result ui: true"));

  if (refused) {
    // Nothing changes, nothing is shown, nothing is read again.
    QCOMPARE(lines(), expected);
    // That is 300 ms against a reload delay of 100 ms, so a reload started by mistake would have
    // been sent by now.
    QTest::qWait(3 * kShortReload.count());
    QCOMPARE(requestCount(f.list), size_t{1});
    QCOMPARE(boxes.texts().size(), 1);  // the question only
    return;
  }
  // The lines go as soon as the camera has confirmed the delete, before the reload.
  QCOMPARE(lines(), Lines{});
  // A picture taken meanwhile shows in the reload.
  sim->withState([](sim::CameraState &s) {
    // The picture is added to both stores; the window reads just the one of its family. The id 5
    // is not among the deleted pictures, so its line can only come from the reload.
    s.originPictures.push_back({5, 0, 0, 1, sim::makeTestCard(5, 1)});
    s.v1Pictures.push_back({5, 1, 0, 0, 0, 1, sim::makeTestCard(5, 1)});
  });
  QTest::qWait(200);
  QCOMPARE(requestCount(f.list), size_t{1});
  QTRY_COMPARE_WITH_TIMEOUT(requestCount(f.list), size_t{2}, 5000);
  QVERIFY2(sinceDeleted.elapsed() >= 900, qPrintable(QString::number(sinceDeleted.elapsed())));
  QVERIFY(awaitIdle());
  QCOMPARE(lines().size(), 1);
  QCOMPARE(lines().front().front(), QString("5"));
  QCOMPARE(boxes.texts().size(), 1);  // the question only
}

void PicListTest::closingWithinTheSecondCancelsTheReload() {
  QFETCH(QString, family);
  const Family &f = familyNamed(family);
  openStockedList(f);
  // The test made this window itself, so it sets the attribute here. Without it close() would
  // merely hide the window and list would never become null.
  list->setAttribute(Qt::WA_DeleteOnClose);

  testsupport::MessageBoxAnswerer boxes(QMessageBox::Yes);
  QTest::mouseClick(button(f.deleteAllButton), Qt::LeftButton);
  QTRY_COMPARE(boxes.texts(), QStringList{"确定删除全部图片？"});
  QVERIFY(awaitIdle());
  QCOMPARE(requestCount(f.remove), size_t{1});
  list->close();
  QTRY_VERIFY(list.isNull());
  // This outlasts the reload delay of one second, so a reload that survived the window would show
  // as a second list request.
  QTest::qWait(1500);
  QCOMPARE(requestCount(f.list), size_t{1});
}

void PicListTest::viewFetchesThePictureIntoAViewer() {
  QFETCH(QString, family);
  const Family &f = familyNamed(family);
  const Lines expected = openStockedList(f);
  const QString id = expected.front().front();
  // The column of the file size: index 4 for origin, and 5 for V1 with its additional actionid
  // column.
  const QString size = expected.front()[&f == &kOrigin ? 4 : 5];

  requestMenuOn(0);
  QMenu *menu = shownMenu();
  QVERIFY(menu);
  choose(menu, "查看");
  QVERIFY(awaitIdle());

  QCOMPARE(requestCount(f.data), size_t{1});
  // The lambda returns a copy, so the bytes can be compared after the access to the camera's state
  // has ended.
  const Bytes stored = sim->withState([&](sim::CameraState &s) {
    return &f == &kOrigin ? s.originPictures.front().jpeg : s.v1Pictures.front().jpeg;
  });
  QCOMPARE(fileBytes(id + ".jpg"), stored);
  QVERIFY2(log->has("get picture: 0   size: " + size), qPrintable(log->lines().join('|')));
  QVERIFY(log->has("get picture end"));
  QVERIFY(log->has(id));

  QList<ImgDialog *> viewers = list->findChildren<ImgDialog *>();
  QCOMPARE(viewers.size(), qsizetype{1});
  ImgDialog *viewer = viewers.front();
  QVERIFY(viewer->isVisible());
  // The viewer must not block the list, since a second picture is opened below while this one is
  // still on show.
  QVERIFY(!viewer->isModal());
  QVERIFY(viewer->testAttribute(Qt::WA_DeleteOnClose));
  // The test card is 640 x 480.
  QCOMPARE(viewer->findChild<QLabel *>()->pixmap().size(), QSize(533, 400));
  QVERIFY(view()->selectionModel()->selectedIndexes().isEmpty());

  // Every view opens one more viewer.
  viewPic(f, 1);
  // The first viewer is still open at this point, so two of them prove that a view does not reuse
  // the earlier window.
  QVERIFY(awaitIdle());
  QCOMPARE(list->findChildren<ImgDialog *>().size(), qsizetype{2});
  QCOMPARE(requestCount(f.data), size_t{2});

  // Closing a viewer deletes it; the list stays.
  QPointer<ImgDialog> closed = viewer;
  // Closing is enough here because the viewer carries WA_DeleteOnClose, checked above; the guarded
  // pointer shows the deletion.
  viewer->close();
  QTRY_VERIFY(closed.isNull());
  QVERIFY(log->has("imgDialog destroyed"));
  QVERIFY(!list.isNull());
}

// The keys a technician reaches for: a double-click views a line, with the
// fetch's bytes, speed and time left in its bar; the Delete key deletes the
// current line, asked first with 否 as the default.
void PicListTest::doubleClickViewsTheDeleteKeyDeletesAndTheFetchShowsItsBytes() {
  QFETCH(QString, family);
  const Family &f = familyNamed(family);
  const Lines expected = openStockedList(f);
  auto *bar = list->findChild<QProgressBar *>("pb_fetch");
  QStringList barTexts;
  // The texts are collected while the fetch runs, since the bar need not show them any longer once
  // it has ended. A value of 0 is skipped, as it belongs to a bar at its start.
  connect(bar, &QProgressBar::valueChanged, this, [&] {
    if (bar->value() > 0) barTexts << bar->text();
  });

  const QRect first = view()->visualRect(view()->model()->index(0, 0));
  QVERIFY(first.isValid());
  // A double-click follows a press on the same line.
  QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, first.center());
  QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, first.center());
  QTRY_VERIFY(list->findChild<ImgDialog *>());
  QVERIFY(awaitIdle());
  QCOMPARE(requestCount(f.data), size_t{1});
  // The \1 in the pattern repeats the first number, so the last text must show as many bytes
  // received as there are in total, for example 300/300.
  QVERIFY2(!barTexts.isEmpty() && QRegularExpression(QStringLiteral("^接收图片 ([0-9]+)/\\1 字节  [0-9.]+ KB/s$"))
                                       .match(barTexts.last())
                                       .hasMatch(),
           qPrintable(barTexts.join('|')));

  QList<QString> defaults;
  QTimer answer;
  // A timer asks every 20 ms for an open box, which also works while the box keeps the key press
  // from returning. It notes the default button before it answers with yes, as the box cannot be
  // inspected afterwards.
  connect(&answer, &QTimer::timeout, this, [&] {
    if (QMessageBox *box = shownBox(); box && box->isVisible()) {
      defaults << box->text() + (box->defaultButton() == box->button(QMessageBox::No) ? "|否" : "|not 否");
      box->button(QMessageBox::Yes)->click();
    }
  });
  answer.start(20);
  // The keys go to the list once its window is the active one again.
  list->findChild<ImgDialog *>()->close();
  list->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(list));
  view()->setCurrentIndex(view()->model()->index(1, 0));
  view()->setFocus();
  QTest::keyClick(view(), Qt::Key_Delete);
  QTRY_COMPARE(defaults.size(), qsizetype{1});
  // The second line was made current, so the question must name that picture's id.
  QCOMPARE(defaults.front(), QStringLiteral("确定删除图片 %1？|否").arg(expected[1][0]));
  QVERIFY(awaitIdle());
  QCOMPARE(requestCount(f.remove), size_t{1});
  QCOMPARE(lines(), Lines{expected.front()});
}

void PicListTest::aFailedFetchSaysWhyAndKeepsTheOlderFile() {
  QFETCH(QString, family);
  const Family &f = familyNamed(family);
  startSim(f);
  const Lines expected = preload(f);
  sim->withState([&](sim::CameraState &s) { s.pictureRefusals[f.data] = 1; });
  openCamera();
  openList(f, cam.get());
  QVERIFY(awaitIdle());
  const QString file = expected.front().front() + ".jpg";
  // An older picture under the same name.
  QImage older(64, 48, QImage::Format_RGB32);
  // A small red image differs from the stored picture in its bytes, so an overwritten file would
  // be noticed. It is written before the first fetch, and the same file has to survive all three
  // failures below.
  older.fill(Qt::red);
  QVERIFY(older.save(file, "JPG"));
  const Bytes olderBytes = fileBytes(file);

  viewPic(f, 0);
  QVERIFY(awaitIdle());

  QCOMPARE(requestCount(f.data), size_t{1});
  // A viewer here would show the older picture as if it were the one asked for.
  QVERIFY(!list->findChild<ImgDialog *>());
  auto *status = list->findChild<QLabel *>("label_status");
  QVERIFY2(testsupport::shownInFull(status, "获取图片失败：摄像头拒绝了请求"), qPrintable(status->text()));
  // The refused transfer wrote nothing, and nothing removed the older file.
  QCOMPARE(fileBytes(file), olderBytes);

  // Nor does a transfer whose last bytes never come.
  sim->withState([&](sim::CameraState &s) { s.pictureRefusals.clear(); });
  // The refusal has been lifted just before; otherwise the camera would turn the request down and
  // no transfer would begin that could be cut short.
  sim->injectFault(sim::Fault::truncate);
  viewPic(f, 0);
  QVERIFY(awaitIdle());
  QCOMPARE(requestCount(f.data), size_t{2});
  QVERIFY(!list->findChild<ImgDialog *>());
  // Only the beginning of the message is fixed for this case, together with the demand that it is
  // shown in full.
  QVERIFY2(status->text().startsWith("获取图片失败：") && testsupport::shownInFull(status, status->text()),
           qPrintable(status->text()));
  QCOMPARE(fileBytes(file), olderBytes);

  // Nor do bytes whose digest is not the line's.
  sim->withState([&](sim::CameraState &s) { s.flipPictureByte = true; });
  // The window still holds the digest from its first list, so a byte changed on the way can be
  // noticed by comparing against it.
  viewPic(f, 0);
  QVERIFY(awaitIdle());
  QCOMPARE(requestCount(f.data), size_t{3});
  QVERIFY(!list->findChild<ImgDialog *>());
  QVERIFY2(testsupport::shownInFull(status, "获取图片失败：图片校验失败"), qPrintable(status->text()));
  QCOMPARE(fileBytes(file), olderBytes);
}

void PicListTest::bytesThatAreNoImageAreSaidInTheViewer() {
  QFETCH(QString, family);
  const Family &f = familyNamed(family);
  startSim(f);
  const Lines expected = preload(f);
  // The records name these bytes' size and digest: they pass every check.
  const Bytes noImage(300, 0x55);
  // The bytes are swapped before the window opens, so the line already carries their size and
  // digest and the fetch itself succeeds.
  sim->withState([&](sim::CameraState &s) {
    if (&f == &kOrigin)
      s.originPictures.front().jpeg = noImage;
    else
      s.v1Pictures.front().jpeg = noImage;
  });
  openCamera();
  openList(f, cam.get());
  QVERIFY(awaitIdle());
  // The expected lines were built before the swap; their id still holds, their size and digest do
  // not.
  const QString file = expected.front().front() + ".jpg";

  viewPic(f, 0);
  QVERIFY(awaitIdle());

  ImgDialog *viewer = list->findChild<ImgDialog *>();
  QVERIFY(viewer);
  QLabel *label = viewer->findChild<QLabel *>();
  // The label holds the message in place of a picture.
  QVERIFY(label->pixmap().isNull());
  QVERIFY2(testsupport::shownInFull(label, "无法显示图片 " + file), qPrintable(label->text()));
  // The file stays as it was received, although it cannot be displayed.
  QCOMPARE(fileBytes(file), noImage);
}

void PicListTest::aBusyCameraIsRefusedAtOnce() {
  QFETCH(QString, family);
  const Family &f = familyNamed(family);
  startSim(f);
  const Lines expected = preload(f);
  openCamera();
  testsupport::MessageBoxAnswerer boxes(QMessageBox::Yes);
  openList(f, cam.get(), kShortReload);
  QCOMPARE(lines(), expected);
  // The number of requests before the camera is held; it must not grow until the holder is gone.
  const size_t sent = sim->requests().size();
  const QString busy = QStringLiteral("摄像头忙，请稍后再试");

  {
    // The holder lives until the end of this block. The refresh after the block depends on its
    // release.
    CameraHolder holder(*cam);
    for (const char *name : {"btn_refresh", f.takeButton, f.deleteAllButton}) {
      boxes.clear();
      QTest::mouseClick(button(name), Qt::LeftButton);
      // Deleting everything puts its question first and meets the busy camera only after the
      // answer, which makes two boxes. The comparison is of pointers, which works because the
      // loop's list holds the very pointer from f.
      QTRY_COMPARE(boxes.texts().size(), name == f.deleteAllButton ? 2 : 1);  // asked first
      QCOMPARE(boxes.texts().back(), busy);
    }
    boxes.clear();
    viewPic(f, 0);
    QTRY_COMPARE(boxes.texts(), QStringList{busy});
    // The menu opens although the camera is busy; the refusal comes only when the delete has been
    // confirmed.
    requestMenuOn(1);
    QMenu *menu = shownMenu();
    QVERIFY(menu);
    boxes.clear();
    choose(menu, "删除");
    QTRY_COMPARE(boxes.texts().size(), 2);  // asked first
    QCOMPARE(boxes.texts().back(), busy);
    // Nothing waited for the camera (it is held until the end of this
    // block), nothing reached it, nothing changed.
    QCOMPARE(sim->requests().size(), sent);
    QCOMPARE(lines(), expected);
    QVERIFY(!list->findChild<ImgDialog *>());
    // No refresh follows a refused take.
    QTest::qWait(3 * kShortReload.count());
    // A refused take must not start the reload either. The wait of 300 ms would have been enough
    // for one, at a delay of 100 ms.
    QCOMPARE(sim->requests().size(), sent);

    // Opened while the camera is busy: empty, and says so.
    QWidget *first = list;
    // The member holds one window at a time. The first one is kept aside and deleted by hand
    // below, since cleanup deletes only what list points to.
    list = nullptr;
    boxes.clear();
    openList(f, cam.get());
    QTRY_COMPARE(boxes.texts(), QStringList{busy});
    QCOMPARE(lines(), Lines{});
    delete first;
  }
  // This click goes to the second window, which opened empty. It now gets all lines, so the
  // refusals have left the camera in working order.
  QTest::mouseClick(button("btn_refresh"), Qt::LeftButton);
  QVERIFY(awaitIdle());
  QCOMPARE(lines(), expected);
}

void PicListTest::withoutACameraTheWindowIsEmptyAndInert() {
  QFETCH(QString, family);
  const Family &f = familyNamed(family);
  startSim(f);
  // The simulator is stocked but no camera is connected to it, so its list of requests must stay
  // empty to the end.
  preload(f);
  testsupport::MessageBoxAnswerer boxes(QMessageBox::Yes);
  openList(f, nullptr, kShortReload);
  QVERIFY(!view()->model());
  for (const char *name : {"btn_refresh", f.takeButton, f.deleteAllButton})
    QTest::mouseClick(button(name), Qt::LeftButton);
  // The menu and the view are tried as well as the buttons, because each of these paths has to
  // cope with a null camera.
  emit view()->customContextMenuRequested(QPoint(5, 5));
  viewPic(f, 0);
  QTest::qWait(3 * kShortReload.count());
  QVERIFY(!shownMenu());
  QVERIFY(!list->findChild<ImgDialog *>());
  QVERIFY(boxes.texts().isEmpty());
  QVERIFY(sim->requests().empty());
}

void PicListTest::mainWindowOpensTheListsAndClosingThePortEndsThemWithTheirViewers() {
  QFETCH(QString, family);
  const Family &f = familyNamed(family);
  // A second capture, apart from the one made in init; it is the one that receives the camera's
  // own message about its destruction, checked at the end.
  testsupport::LogCapture cameraLog;
  testsupport::MessageBoxAnswerer boxes(QMessageBox::Yes);
  startSim(f, true);
  const Lines expected = preload(f);
  startMainWindow(false);

  // With the port closed the list opens without a camera.
  mainWindow->findChild<QAction *>(f.action)->trigger();
  // Looked up by object name, because the class depends on the family.
  QPointer<QWidget> inert = mainWindow->findChild<QWidget *>(&f == &kOrigin ? "PicList" : "PicListV1");
  QVERIFY(inert);
  QVERIFY(!inert->findChild<QListView *>("listview")->model());
  // Deleted by hand, so that the lookup by the same name below finds the window opened with the
  // port and not this one.
  delete inert.data();

  QTest::mouseClick(mainWindow->findChild<QPushButton *>("btn_open"), Qt::LeftButton);
  mainWindow->findChild<QAction *>(f.action)->trigger();
  // Stored in the member so that view, button and awaitIdle work on this window. The main window
  // is its parent, and the guarded pointer turns null if it is deleted from there.
  list = mainWindow->findChild<QWidget *>(&f == &kOrigin ? "PicList" : "PicListV1");
  QVERIFY(list);
  QCOMPARE(list->parentWidget(), mainWindow.get());
  // It has a parent and is still a window of its own, not a part inside the main window.
  QVERIFY(list->isWindow());
  QVERIFY(list->isVisible());
  QVERIFY(list->testAttribute(Qt::WA_DeleteOnClose));
  QVERIFY(awaitIdle());
  QCOMPARE(lines(), expected);

  viewPic(f, 0);
  QVERIFY(awaitIdle());
  QPointer<ImgDialog> viewer = list->findChild<ImgDialog *>();
  QVERIFY(viewer);

  // Closing the port ends the list and its viewer at once, and the camera with them.
  QTest::mouseClick(mainWindow->findChild<QPushButton *>("btn_open"), Qt::LeftButton);
  // Checked without polling: list and viewer must be gone when the click returns. The camera goes
  // with the port, and a list that outlived it would be left with a pointer to a deleted object.
  QVERIFY(list.isNull());
  QVERIFY(viewer.isNull());
  QVERIFY(cameraLog.has("in ~CameraSp"));
  // Closing the port on purpose brings up no message, unlike a lost link.
  QVERIFY(boxes.texts().isEmpty());
}

void PicListTest::aLostLinkInAListClosesThePort() {
  testsupport::MessageBoxAnswerer boxes(QMessageBox::Yes);
  startSim(kOrigin, true);
  preload(kOrigin);
  // The port is opened right away, so the list below starts with a working link and has its lines
  // before the link is cut.
  startMainWindow(true);
  mainWindow->findChild<QAction *>("actionPicInfo")->trigger();
  list = mainWindow->findChild<PicList *>();
  QVERIFY(list);
  QVERIFY(awaitIdle());
  QCOMPARE(lines().size(), 2);

  // The exchange, not the port list's reading, is to meet the lost link.
  mainWindow->findChild<PortChoice *>()->setPollInterval(std::chrono::hours(1));
  // The first list has ended by now, so the refresh is the exchange that runs into the broken
  // link.
  sim->hangUp();
  QTest::mouseClick(button("btn_refresh"), Qt::LeftButton);
  // The window learns of the loss only when the exchange fails, after the click, so the
  // disappearance of the list is polled.
  QTRY_VERIFY(list.isNull());
  QTRY_COMPARE(boxes.texts(), QStringList{"串口连接已断开"});
  // The button offers to open the port again, which shows that the main window has closed it and
  // not just the list.
  QCOMPARE(mainWindow->findChild<QPushButton *>("btn_open")->text(), QString("打开串口"));
}

CAMERA_QTEST_MAIN(PicListTest)
#include "piclist_test.moc"
