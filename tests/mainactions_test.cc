// The main window's camera actions against the simulated camera: the version
// query, the model information, taking a picture with each flow, reboot and
// factory reset, and what a lost link or a worker that raised does to them.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QStatusBar>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>

#include "sim/camerasim.h"
#include "sim/testcard.h"
#include "support/cameraanswer.h"
#include "support/messageboxanswerer.h"
#include "support/qtestmain.h"
#include "support/qtlogcapture.h"
#include "support/visibletext.h"
#include "support/mainwindowdriver.h"

// Drives the main window through its own buttons and menu actions while a simulated camera
// answers, then checks both ends: what the operator sees and what requests the camera got. A test
// usually sets the camera's state first, opens the window and port, starts one action and waits
// for the window to fall idle before it compares labels, files and the command sequence. The
// driver, the message box answerer and the log capture are shared members, built up and torn down
// around each data row. Pictures land in the current folder under their number, so several tests
// plant an older file there to see whether it is replaced or kept.
Q_DECLARE_METATYPE(sim::Model)

namespace {

using testsupport::Bytes;

// The picture commands of a family: clear, capture, list, fetch.
struct PictureCommands {
  // The order is that of a picture run, not of the command values, and the tables below fill it by
  // position: in kOrigin the clear is 0x08 and comes before the capture 0x06. A swapped pair would
  // still compile.
  uint8_t clear, capture, list, fetch;
};
constexpr PictureCommands kOrigin{0x08, 0x06, 0x07, 0x09};
constexpr PictureCommands kOrlo{0x18, 0x16, 0x17, 0x19};
constexpr PictureCommands kV1{0xC8, 0xC6, 0xC7, 0xC9};

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// non-empty bytes also proves that the file exists.
QByteArray fileBytes(const QString &name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because QVERIFY and QCOMPARE leave the function with a bare return. A failure here
// marks the test as failed but returns only to the caller, which carries on.
void writeFile(const QString &name, const QByteArray &bytes) {
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), bytes.size());
}

// The disk is full for this process past this many bytes of a file.
constexpr size_t kWriteLimit = 100;

// While it lives, writes of this process fail past bytes of a file (EFBIG,
// the signal ignored), as on a full disk; the earlier limit comes back after.
class FileSizeLimit {
 public:
  // Only notes the limit in force; nothing changes until set() is called. That lets the caller
  // check the outcome with QVERIFY, which a constructor could not report.
  explicit FileSizeLimit(rlim_t bytes) : bytes(bytes) { getrlimit(RLIMIT_FSIZE, &earlier); }
  // The limit is lifted before the signal gets its default action back. The other way round, an
  // oversized write between the two calls would end the process. The signal returns to SIG_DFL,
  // not to a handler that may have been installed before.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &earlier);
    signal(SIGXFSZ, SIG_DFL);
  }
  // A copy would restore the limit a second time, when its own life ends.
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;
  bool set() const {
    // Must come before the limit: by default SIGXFSZ terminates the process, and only when it is
    // ignored does the write return EFBIG to the code under test.
    signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops. The hard limit keeps its earlier value, because a process without
    // privileges could not raise it again in the destructor.
    const rlimit limit{bytes, earlier.rlim_max};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }

 private:
  rlim_t bytes;
  rlimit earlier{};
};

// Copies the bytes, so the result stays valid after the vector is gone.
QByteArray asQBytes(const Bytes &bytes) {
  return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

// Lets the type travel through addColumn and QFETCH. The macro has to stand outside any namespace
// and after the full definition of the type, hence its place here.
Q_DECLARE_METATYPE(PictureCommands)

class MainActionsTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls init before and cleanup after each test function, and for a data-driven one
  // around each row, so no window, recorded text or log line carries over to the next row.
  void init();
  void cleanup();

  // QtTest pairs a test with its table by the _data suffix and does not run the table as a test of
  // its own. Rename both together, or the test loses its rows.
  void kolvaVersionIsReadFromTheJsonAnswer_data();
  void kolvaVersionIsReadFromTheJsonAnswer();
  void versionsOfTheOtherModelsComeFromAWorkerInsideTheBusyState_data();
  void versionsOfTheOtherModelsComeFromAWorkerInsideTheBusyState();
  void modelInformationIsShown();
  void takenPictureIsFetchedStoredAndShown_data();
  void takenPictureIsFetchedStoredAndShown();
  void kolvaPictureIsFetchedStoredAndShown();
  void aRefusedFetchKeepsTheOlderFileAndSaysWhy_data();
  void aRefusedFetchKeepsTheOlderFileAndSaysWhy();
  void receivedBytesThatAreNoImageAreSaid();
  void aPictureThatCannotBeWrittenIsShownAndSaidSo();
  void aFullDiskKeepsTheOlderFileAndLeavesNoTemporaryOne();
  void aFailedClearEndsTheRunSilently();
  void aFailedCaptureKeepsTheRunBusyUntilTheList_data();
  void aFailedCaptureKeepsTheRunBusyUntilTheList();
  void aPortThatFailsLeavesTheBusyStateAndTellsTheOperator();
  void aLinkLostDuringATakeClosesThePortAndItOpensAgain();
  void aSecondV1TakeShowsTheNewPicture();
  void rebootAndResetAskFirst_data();
  void rebootAndResetAskFirst();
  void rebootAndResetDoNothingWithoutAPort();

 private:
  // Answers every message box with the button given, recording the texts.
  void answerBoxesWith(QMessageBox::StandardButton button) {
    // The new answerer starts with no recorded texts, so a test that calls this again must do so
    // before the action whose boxes it wants to see.
    boxes = std::make_unique<testsupport::MessageBoxAnswerer>(button);
  }
  QLabel *pictureArea() const { return drive.widget<QLabel>("label"); }
  // The picture area shows the file's picture (the image), scaled into it.
  bool showsPictureOf(const QString &file) const { return showsPicture(QImage(file)); }
  bool showsPicture(const QImage &image) const;

  testsupport::MainWindowDriver drive;
  std::unique_ptr<testsupport::MessageBoxAnswerer> boxes;
  std::unique_ptr<testsupport::QtLogCapture> log;
};

void MainActionsTest::init() {
  answerBoxesWith(QMessageBox::Ok);
  log = std::make_unique<testsupport::QtLogCapture>();
}

void MainActionsTest::cleanup() {
  // The driver goes first, while the answerer and the log capture still live, so a box or log line
  // that comes up during the teardown still meets them.
  drive.reset();
  log.reset();
  boxes.reset();
}

bool MainActionsTest::showsPicture(const QImage &image) const {
  const QPixmap shown = pictureArea()->pixmap();
  // A missing or undecodable file gives a null image. Without this check a null image and an empty
  // picture area could pass as a match.
  if (image.isNull() || shown.isNull()) return false;
  // Scaled to the width, then to the height of the area, keeping the aspect.
  const QImage expected = image.scaledToWidth(pictureArea()->width(), Qt::FastTransformation)
                              .scaledToHeight(pictureArea()->height(), Qt::FastTransformation);
  // A pixmap may hold its pixels in another format than the decoded file, so both sides are
  // brought to one format before they are compared. The scaling above must follow the window's
  // steps exactly, fast transformation included. The last step decides the size: a 640x320 image
  // in a 400x300 area becomes 400x200, then 600x300.
  return shown.toImage().convertToFormat(expected.format()) == expected;
}

void MainActionsTest::kolvaVersionIsReadFromTheJsonAnswer_data() {
  QTest::addColumn<QByteArray>("answer");  // empty: the camera's own
  QTest::addColumn<QString>("shown");
  QTest::addColumn<bool>("parseError");

  // Valid JSON without a usable version still writes the prefix, with nothing after it. Only text
  // that is no JSON leaves the placeholder standing and logs a parse warning.
  QTest::newRow("the camera's own") << QByteArray() << "APP版本:KV-2.3.1" << false;
  QTest::newRow("no result") << QByteArray(R"({"timestamp":1,"cmdType":145})") << "APP版本:" << false;
  QTest::newRow("version not a string") << QByteArray(R"({"result":{"version":7}})") << "APP版本:" << false;
  QTest::newRow("not JSON") << QByteArray("version KV-2") << "。。。。" << true;
}

void MainActionsTest::kolvaVersionIsReadFromTheJsonAnswer() {
  QFETCH(QByteArray, answer);
  QFETCH(QString, shown);
  QFETCH(bool, parseError);

  drive.startSim(sim::Model::kolva);
  QVERIFY(drive.startWindowAndOpen());
  // The scripted answer is wrapped in the Kolva reply framing, so the transfer itself succeeds and
  // only the JSON inside it differs between the rows.
  if (!answer.isEmpty())
    drive.sim->scriptReply(sim::encodeKolvaReply(Bytes(answer.begin(), answer.end())));

  drive.press("btn_appversion");
  // Compared with no polling, so the version must be on the label by the time press returns. The
  // single request below shows that an unusable answer is not asked for again.
  QCOMPARE(drive.widget<QLabel>("tv_appversion")->text(), shown);
  QCOMPARE(drive.sim->requests().size(), size_t{1});
  bool warned = false;
  for (const QString &line : log->lines()) warned |= line.startsWith("解析失败:");
  QCOMPARE(warned, parseError);
  QVERIFY(drive.idle());
  QVERIFY(boxes->texts().isEmpty());
}

void MainActionsTest::versionsOfTheOtherModelsComeFromAWorkerInsideTheBusyState_data() {
  QTest::addColumn<sim::Model>("model");
  QTest::addColumn<QString>("app");
  QTest::addColumn<QString>("system");
  QTest::addColumn<QString>("vt");

  QTest::newRow("Pell") << sim::Model::pell << "SDK_V2.6.14" << "SYS_V1.4.2_20231102" << "VT_APP_V1.8.3";
  // Empty versions must leave their labelled lines in place: the expected text is still three
  // lines, with only the system line filled.
  QTest::newRow("动销-动态, empty texts") << sim::Model::dongxiaoDynamic << "" << "SYS_2" << "";
}

void MainActionsTest::versionsOfTheOtherModelsComeFromAWorkerInsideTheBusyState() {
  QFETCH(sim::Model, model);
  QFETCH(QString, app);
  QFETCH(QString, system);
  QFETCH(QString, vt);

  drive.startSim(model);
  drive.sim->withState([&](sim::CameraState &s) {
    s.appVersion = app.toStdString();
    s.systemVersion = system.toStdString();
    s.vtVersion = vt.toStdString();
  });
  QVERIFY(drive.startWindowAndOpen());

  auto *versions = drive.widget<QLabel>("tv_appversion");
  drive.click("btn_appversion");
  // Between the click and the worker's result the label holds the placeholder and the window
  // counts as busy. Both are checked at once, before the event loop is given time to deliver the
  // result.
  QCOMPARE(versions->text(), QString("。。。。"));
  QVERIFY(drive.busy());
  const QString expected = "SDK版本:" + app + "\n系统版本:" + system + "\nVT-APP版本:" + vt;
  QTRY_COMPARE(versions->text(), expected);
  QVERIFY(drive.idle());
  // The words stand after the values they belong to, and the system version follows "version1"
  // without a space: "SDK_V2.6.14  version1SYS_V1.4.2_20231102 version2VT_APP_V1.8.3  version3".
  QVERIFY(log->has(app + "  version1" + system + " version2" + vt + "  version3"));
  QVERIFY(boxes->texts().isEmpty());
}

void MainActionsTest::modelInformationIsShown() {
  drive.startSim(sim::Model::pell);
  drive.sim->withState([](sim::CameraState &s) { s.modelInfo = "shelf-det-v6"; });
  QVERIFY(drive.startWindowAndOpen());
  auto *info = drive.widget<QLabel>("label_modelinfo");

  drive.press("btn_modelinfo");
  QCOMPARE(info->text(), QString("模型信息:shelf-det-v6"));
  QVERIFY(log->has("modelInfo: shelf-det-v6"));

  // A silent camera: an empty answer, told as no answer from its address.
  drive.sim->injectFault(sim::Fault::silence);
  // Runs after a successful query on purpose: the new message has to replace the model name, which
  // would otherwise still be on the label.
  drive.press("btn_modelinfo");
  QCOMPARE(info->text(), QString("摄像头(地址 1)未应答或拒绝"));
  QVERIFY(drive.idle());
}

void MainActionsTest::takenPictureIsFetchedStoredAndShown_data() {
  QTest::addColumn<sim::Model>("model");
  QTest::addColumn<int>("firstId");
  QTest::addColumn<PictureCommands>("commands");

  QTest::newRow("Pell") << sim::Model::pell << 1 << kOrigin;
  QTest::newRow("Orlo, extra-add 16") << sim::Model::orlo << 1 << kOrlo;
  // Code 2 only changes which picture list the menu shows.
  QTest::newRow("动销-静态 takes the origin way") << sim::Model::dongxiaoStatic << 1 << kOrigin;
  QTest::newRow("动销-动态") << sim::Model::dongxiaoDynamic << 1 << kV1;
  // Fetched as 513, not as its low byte 1.
  QTest::newRow("动销-动态, id 513") << sim::Model::dongxiaoDynamic << 513 << kV1;
}

void MainActionsTest::takenPictureIsFetchedStoredAndShown() {
  QFETCH(sim::Model, model);
  QFETCH(int, firstId);
  QFETCH(PictureCommands, commands);

  drive.startSim(model);
  drive.sim->withState([&](sim::CameraState &s) {
    // Both counters are set whatever the model. The cast cuts 513 (0x0201) down to 1, but that row
    // takes the V1 way, where the full 16-bit number counts.
    s.nextOriginPictureId = static_cast<uint8_t>(firstId);
    s.nextV1PictureId = static_cast<uint16_t>(firstId);
  });
  QVERIFY(drive.startWindowAndOpen());
  // A file of an earlier picture of that number is replaced.
  const QString file = QString::number(firstId) + ".jpg";
  // Clears what an earlier row left, so that in the 513 row a 1.jpg found at the end could only
  // come from a number cut to its low byte. In the other rows the block below creates the file
  // anew.
  QFile::remove("1.jpg");
  {
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  QList<int> progress;
  connect(drive.widget<QProgressBar>("pb_transfer"), &QProgressBar::valueChanged, this,
          [&progress](int value) { progress << value; });

  drive.click("btn_takepic");
  QVERIFY(drive.busy());
  QTRY_VERIFY_WITH_TIMEOUT(drive.idle(), 10000);

  // Read only once the window is idle, since the picture does not exist before the capture. Each
  // row takes one picture from a fresh camera, so it is the first in its list.
  const Bytes jpeg = drive.sim->withState([&](sim::CameraState &s) {
    return model == sim::Model::dongxiaoDynamic ? s.v1Pictures.at(0).jpeg : s.originPictures.at(0).jpeg;
  });
  QCOMPARE(fileBytes(file), asQBytes(jpeg));
  QVERIFY(showsPictureOf(file));
  if (firstId != 1) QVERIFY(!QFile::exists("1.jpg"));
  // The whole sequence is compared, so an extra, repeated or reordered request fails as well as a
  // missing one.
  QCOMPARE(drive.commandsReceived(),
           (std::vector<uint8_t>{commands.clear, commands.capture, commands.list, commands.fetch}));
  const Bytes fetch = drive.requestsFor(commands.fetch).at(0).data;
  // A V1 fetch carries the number low byte first: 513 arrives as 0x01, 0x02, and 1 | 2 << 8 gives
  // 513 again. The origin and Orlo fetches are judged by their first byte alone.
  QCOMPARE(int(fetch[0]) | (model == sim::Model::dongxiaoDynamic ? int(fetch[1]) << 8 : 0), firstId);
  QVERIFY(log->has(" picture infos: " + QString::number(firstId) + "   size: " + QString::number(jpeg.size())));
  QVERIFY(log->has("in timer"));
  // The transfer's progress reached its end; the bar is hidden once the run is over.
  QVERIFY(!progress.isEmpty());
  // The last value signalled has to be the maximum, so a bar set back to zero at the end of the
  // run would fail here too.
  QCOMPARE(progress.last(), drive.widget<QProgressBar>("pb_transfer")->maximum());
  QVERIFY(!drive.widget<QProgressBar>("pb_transfer")->isVisible());
  QVERIFY(boxes->texts().isEmpty());
}

void MainActionsTest::kolvaPictureIsFetchedStoredAndShown() {
  drive.startSim(sim::Model::kolva);
  QVERIFY(drive.startWindowAndOpen());
  QStringList progressTexts;
  auto *bar = drive.widget<QProgressBar>("pb_transfer");
  // Keeps the text as it stood at each change of value; the bar is hidden after the run and its
  // final text has to be judged from this list.
  connect(bar, &QProgressBar::valueChanged, this, [&] { progressTexts << bar->text(); });

  drive.click("btn_takepic");
  QVERIFY(drive.busy());
  QTRY_VERIFY_WITH_TIMEOUT(drive.idle(), 10000);

  const Bytes jpeg = drive.sim->withState([](sim::CameraState &s) { return s.kolva.picture; });
  QCOMPARE(fileBytes("1.jpg"), asQBytes(jpeg));
  QVERIFY(showsPictureOf("1.jpg"));
  QVERIFY(log->has("kolva pic start"));
  QVERIFY(log->has("in kolva timer"));
  const QString total = QString::number(jpeg.size());
  // Bytes of the total and the speed; the time left while some are.
  QVERIFY2(!progressTexts.isEmpty() && progressTexts.last().startsWith("接收图片 " + total + "/" + total + " 字节") &&
               progressTexts.last().endsWith(" KB/s"),
           qPrintable(progressTexts.join('|')));

  // A transfer cut after its head shows no picture and says why; the
  // picture received before stays in its file.
  drive.sim->withState([](sim::CameraState &s) { s.kolva.replyWithoutMarker = 1; });
  // The second take starts with the first picture on screen and in 1.jpg, so the checks below can
  // tell a cleared area from an untouched one, and a kept file from one overwritten with the part
  // received.
  drive.click("btn_takepic");
  QTRY_VERIFY_WITH_TIMEOUT(drive.idle(), 10000);
  QCOMPARE(fileBytes("1.jpg"), asQBytes(jpeg));
  QVERIFY(pictureArea()->pixmap().isNull());
  const QString said = pictureArea()->text();
  QVERIFY2(said.startsWith("获取图片失败：") && testsupport::shownInFull(pictureArea(), said), qPrintable(said));
  QVERIFY(boxes->texts().isEmpty());
}

void MainActionsTest::aRefusedFetchKeepsTheOlderFileAndSaysWhy_data() {
  QTest::addColumn<sim::Model>("model");
  QTest::addColumn<PictureCommands>("commands");
  QTest::newRow("origin") << sim::Model::pell << kOrigin;
  QTest::newRow("V1") << sim::Model::dongxiaoDynamic << kV1;
}

void MainActionsTest::aRefusedFetchKeepsTheOlderFileAndSaysWhy() {
  QFETCH(sim::Model, model);
  QFETCH(PictureCommands, commands);
  drive.startSim(model);
  // Set for the fetch command only, so clear, capture and list succeed and the run gets as far as
  // asking for the picture.
  drive.sim->withState([&](sim::CameraState &s) { s.pictureRefusals[commands.fetch] = 1; });
  QVERIFY(drive.startWindowAndOpen());
  const QByteArray older("an older picture");
  writeFile("1.jpg", older);

  drive.click("btn_takepic");
  QTRY_VERIFY_WITH_TIMEOUT(drive.idle(), 10000);

  // One request means that a refusal, unlike silence, is taken as an answer and not tried again.
  QCOMPARE(drive.requestsFor(commands.fetch).size(), size_t{1});
  QCOMPARE(fileBytes("1.jpg"), older);
  QVERIFY(pictureArea()->pixmap().isNull());
  QVERIFY2(testsupport::shownInFull(pictureArea(), "获取图片失败：摄像头拒绝了请求"),
           qPrintable(pictureArea()->text()));
}

void MainActionsTest::receivedBytesThatAreNoImageAreSaid() {
  drive.startSim(sim::Model::kolva);
  // The transfer completes normally; the bytes merely decode to no image. This separates a display
  // failure from a transfer failure, which has another message and leaves the file alone.
  const QByteArray noImage(3000, 'U');
  drive.sim->withState([&](sim::CameraState &s) { s.kolva.fixedPicture = Bytes(noImage.begin(), noImage.end()); });
  QVERIFY(drive.startWindowAndOpen());

  drive.click("btn_takepic");
  QTRY_VERIFY_WITH_TIMEOUT(drive.idle(), 10000);

  QVERIFY(pictureArea()->pixmap().isNull());
  QVERIFY2(testsupport::shownInFull(pictureArea(), "无法显示图片 1.jpg"), qPrintable(pictureArea()->text()));
  // What came is still the operator's file.
  QCOMPARE(fileBytes("1.jpg"), noImage);
}

void MainActionsTest::aPictureThatCannotBeWrittenIsShownAndSaidSo() {
  drive.startSim(sim::Model::kolva);
  QVERIFY(drive.startWindowAndOpen());
  const QByteArray older("old");
  writeFile("1.jpg", older);
  const Bytes jpeg = sim::makeTestCard(1, 1700000000);
  // A picture of 100 bytes or less would fit under the limit and the write would succeed, leaving
  // nothing tested. The older file, three bytes long, is written before the limit applies.
  QVERIFY(jpeg.size() > kWriteLimit);
  drive.sim->withState([&](sim::CameraState &s) { s.kolva.fixedPicture = jpeg; });

  {
    // The limit holds for each file the process writes, so the block ends it as soon as the run is
    // over, before the checks. A failing check inside the block also runs the destructor.
    const FileSizeLimit full(kWriteLimit);
    QVERIFY(full.set());
    drive.click("btn_takepic");
    QTRY_VERIFY_WITH_TIMEOUT(drive.idle(), 10000);
  }

  // The bytes received are shown, the file is said not written and is the older one.
  QVERIFY(showsPicture(QImage::fromData(asQBytes(jpeg))));
  const QString status = drive.window->statusBar()->currentMessage();
  QCOMPARE(status, QString("写入 1.jpg 失败：文件无法读写"));
  QVERIFY(drive.window->statusBar()->isVisible());
  QCOMPARE(fileBytes("1.jpg"), older);
}

// The same on a disk that is really full (a tmpfs of 8 KB holding the older
// file), where the operating system refuses the bytes (ENOSPC).
void MainActionsTest::aFullDiskKeepsTheOlderFileAndLeavesNoTemporaryOne() {
  const std::string disk = testsupport::SmallDisk::folder();
  if (disk.empty()) QSKIP("no small disk: only a process that may mount gets one (a file-size limit tries the write above)");
  drive.startSim(sim::Model::kolva);
  QVERIFY(drive.startWindowAndOpen());
  const QString before = QDir::currentPath();
  // The picture is written to the current folder, so moving there is enough to put both the older
  // file and the new one on the small disk.
  QVERIFY(QDir::setCurrent(QString::fromStdString(disk)));
  const QByteArray older("old");
  writeFile("1.jpg", older);
  const Bytes jpeg = sim::makeTestCard(1, 1700000000, 640, 480);
  // The test card is made larger than in the test above so that it exceeds the whole disk,
  // whatever space the older file takes.
  QVERIFY(jpeg.size() > 8 * 1024);
  drive.sim->withState([&](sim::CameraState &s) { s.kolva.fixedPicture = jpeg; });

  drive.click("btn_takepic");
  QTRY_VERIFY_WITH_TIMEOUT(drive.idle(), 10000);

  QVERIFY(showsPicture(QImage::fromData(asQBytes(jpeg))));
  QCOMPARE(drive.window->statusBar()->currentMessage(), QString("写入 1.jpg 失败：文件无法读写"));
  QCOMPARE(fileBytes("1.jpg"), older);
  // Hidden files are listed too, so a temporary file with a leading dot would show up. The list
  // must hold the older picture and nothing else.
  QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{"1.jpg"});
  QVERIFY(QDir::setCurrent(before));
}

void MainActionsTest::aFailedClearEndsTheRunSilently() {
  drive.startSim(sim::Model::pell);
  drive.sim->withState([](sim::CameraState &s) { s.pictureRefusals[kOrigin.clear] = 1; });
  QVERIFY(drive.startWindowAndOpen());

  drive.click("btn_takepic");
  QVERIFY(drive.settled());
  // The run is over (the window idle again): only a box could still come,
  // within a few of the answerer's looks.
  QTest::qWait(5 * testsupport::MessageBoxAnswerer::kPeriodMs);
  // Nothing follows the refused clear: a capture request would appear here as a second command.
  QCOMPARE(drive.commandsReceived(), std::vector<uint8_t>{kOrigin.clear});
  QCOMPARE(pictureArea()->text(), QString("图片显示区"));
  QVERIFY(boxes->texts().isEmpty());
}

void MainActionsTest::aFailedCaptureKeepsTheRunBusyUntilTheList_data() {
  QTest::addColumn<sim::Model>("model");
  QTest::addColumn<int>("storedBefore");  // 0: none
  QTest::addColumn<PictureCommands>("commands");

  QTest::newRow("origin, nothing listed") << sim::Model::pell << 0 << kOrigin;
  QTest::newRow("V1, nothing listed") << sim::Model::dongxiaoDynamic << 0 << kV1;
  // The V1 clear deletes picture 255 only: an older picture is still listed.
  QTest::newRow("V1, an older picture listed") << sim::Model::dongxiaoDynamic << 7 << kV1;
}

void MainActionsTest::aFailedCaptureKeepsTheRunBusyUntilTheList() {
  QFETCH(sim::Model, model);
  QFETCH(int, storedBefore);
  QFETCH(PictureCommands, commands);

  drive.startSim(model);
  drive.sim->withState([&](sim::CameraState &s) {
    // Applies to both kinds of row. The return below leaves only the lambda, so a row with nothing
    // stored still gets its refused capture.
    s.pictureRefusals[commands.capture] = 1;
    if (storedBefore == 0) return;
    sim::V1Picture old;
    old.id = static_cast<uint16_t>(storedBefore);
    old.jpeg = sim::makeTestCard(old.id, 1700000000);
    s.v1Pictures.push_back(old);
  });
  QVERIFY(drive.startWindowAndOpen());

  drive.click("btn_takepic");
  // The log line marks the moment after the refusal and before the list step, which is when the
  // busy state has to be checked. Waiting for idle alone would miss a window that was released too
  // early.
  QTRY_VERIFY(log->has("take failed"));
  // No second run can start on top of this one before its list step.
  QVERIFY(drive.busy());
  QTRY_VERIFY_WITH_TIMEOUT(drive.idle(), 10000);

  if (storedBefore == 0) {
    // An empty list is asked for once more before the run gives up, hence two requests. In the
    // other branch the first answer already names picture 7, so one is enough, and that older
    // picture is shown although the capture failed.
    QCOMPARE(drive.requestsFor(commands.list).size(), size_t{2});
    // The run is over (idle): only a box could still come, within a few looks.
    QTest::qWait(5 * testsupport::MessageBoxAnswerer::kPeriodMs);
    QVERIFY(drive.requestsFor(commands.fetch).empty());
    QCOMPARE(pictureArea()->text(), QString("图片显示区"));
  } else {
    QCOMPARE(drive.requestsFor(commands.list).size(), size_t{1});
    QVERIFY(showsPictureOf(QString::number(storedBefore) + ".jpg"));
  }
  QVERIFY(boxes->texts().isEmpty());
}

void MainActionsTest::aPortThatFailsLeavesTheBusyStateAndTellsTheOperator() {
  // No port listed: the port opens with an empty name and every exchange
  // fails with a port error (the port is not open).
  QVERIFY(drive.startWindow(sim::Model::kolva));
  // No simulator is started in this test. Opening still enables the picture button, so the error
  // first shows in the exchange itself.
  drive.click("btn_open");
  QVERIFY(drive.enabled("btn_takepic"));

  drive.click("btn_takepic");
  QTRY_VERIFY(drive.idle());
  QVERIFY(testsupport::shownInFull(pictureArea(), QStringLiteral("获取图片失败：串口错误")));
  QVERIFY(boxes->texts().isEmpty());
}

void MainActionsTest::aLinkLostDuringATakeClosesThePortAndItOpensAgain() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());

  // The line goes away once the fetch request is in: the clear (11 bytes),
  // the capture and the list (10 each) and the fetch (19).
  drive.sim->hangUpAfterReceiving(11 + 10 + 10 + 19);
  drive.click("btn_takepic");
  QTRY_COMPARE_WITH_TIMEOUT(boxes->texts(), QStringList{"串口连接已断开"}, 10000);
  // The run must leave the window as if the port had been closed by hand: it can be chosen and
  // opened again, while the camera actions are off.
  QCOMPARE(drive.widget<QPushButton>("btn_open")->text(), QString("打开串口"));
  QVERIFY(drive.enabled("btn_open"));
  QVERIFY(!drive.enabled("btn_takepic"));
  QVERIFY(drive.enabled("sel_ports"));

  drive.sim->reopen();
  drive.click("btn_open");
  QCOMPARE(drive.widget<QPushButton>("btn_open")->text(), QString("关闭串口"));
  drive.click("btn_takepic");
  QTRY_VERIFY_WITH_TIMEOUT(drive.idle(), 10000);
  // Number 2, because the line dropped only after the first run's capture, which had already used
  // number 1.
  QVERIFY(showsPictureOf("2.jpg"));
  // Still the one box from the lost link: reopening the port and the second take added none.
  QCOMPARE(boxes->texts().size(), 1);
}

void MainActionsTest::rebootAndResetAskFirst_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<uint8_t>("command");
  QTest::addColumn<bool>("yes");
  QTest::addColumn<bool>("refused");
  QTest::addColumn<QStringList>("texts");

  const QString reboot = "是否重启摄像头？", reset = "是否初始化摄像头？";
  // The texts are in the order the boxes appear: the question first, then the outcome, which comes
  // only after a yes. A row answered with no therefore expects the question alone.
  QTest::newRow("reboot, no") << "actionReboot" << uint8_t{0x05} << false << false << QStringList{reboot};
  QTest::newRow("reboot, yes") << "actionReboot" << uint8_t{0x05} << true << false
                               << QStringList{reboot, "重启摄像头成功，请稍等摄像头进行重启"};
  QTest::newRow("reboot, refused") << "actionReboot" << uint8_t{0x05} << true << true
                                   << QStringList{reboot, "摄像头重启失败"};
  QTest::newRow("reset, no") << "actionResetFactory" << uint8_t{0x04} << false << false << QStringList{reset};
  QTest::newRow("reset, yes") << "actionResetFactory" << uint8_t{0x04} << true << false
                              << QStringList{reset, "初始化成功,请稍等10秒待摄像头初始化"};
  QTest::newRow("reset, refused") << "actionResetFactory" << uint8_t{0x04} << true << true
                                  << QStringList{reset, "初始化失败"};
}

void MainActionsTest::rebootAndResetAskFirst() {
  QFETCH(QString, action);
  QFETCH(uint8_t, command);
  QFETCH(bool, yes);
  QFETCH(bool, refused);
  QFETCH(QStringList, texts);

  drive.startSim(sim::Model::pell);
  if (refused) drive.sim->withState([&](sim::CameraState &s) { s.refusedCommands.insert(command); });
  QVERIFY(drive.startWindowAndOpen());
  // Replaces the answerer from init, which presses Ok, before the action is triggered; the
  // question needs a yes or a no.
  answerBoxesWith(yes ? QMessageBox::Yes : QMessageBox::No);

  drive.action(qPrintable(action))->trigger();
  QVERIFY(drive.settled());
  QCOMPARE(boxes->texts(), texts);
  // Counts all requests since the window opened, so it also shows that opening the port sends
  // nothing and that a refused command is not repeated.
  QCOMPARE(drive.sim->requests().size(), size_t(yes ? 1 : 0));
  if (yes) QCOMPARE(drive.sim->requests().front().command, command);
}

void MainActionsTest::rebootAndResetDoNothingWithoutAPort() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindow());
  // With yes as the answer, a question that did appear would be recorded and would lead on to a
  // request, so either check below would catch it.
  answerBoxesWith(QMessageBox::Yes);
  drive.action("actionReboot")->trigger();
  drive.action("actionResetFactory")->trigger();
  QTest::qWait(100);
  QVERIFY(boxes->texts().isEmpty());
  QVERIFY(drive.sim->requests().empty());
}

// The V1 clear deletes only picture 255, so the first picture stays listed
// first: the run fetches the one the capture just made.
void MainActionsTest::aSecondV1TakeShowsTheNewPicture() {
  drive.startSim(sim::Model::dongxiaoDynamic);
  QVERIFY(drive.startWindowAndOpen());
  for (int take = 1; take <= 2; ++take) {
    drive.click("btn_takepic");
    // The second take may start only when the first has finished, or its click would meet a
    // disabled button.
    QVERIFY(drive.settled());
  }
  const std::vector<sim::Request> fetches = drive.requestsFor(kV1.fetch);
  QCOMPARE(fetches.size(), size_t{2});
  const uint16_t newest = drive.sim->withState([](sim::CameraState &s) { return s.v1Pictures.back().id; });
  // The newest picture is the last one stored, and the second fetch must name it. The shift binds
  // tighter than the or, so bytes 0x02, 0x01 would read as 2 | 256 = 258.
  QCOMPARE(int(fetches[1].data[0] | fetches[1].data[1] << 8), int(newest));
  QVERIFY(showsPictureOf(QString::number(newest) + ".jpg"));
}

CAMERA_QTEST_MAIN(MainActionsTest)
#include "mainactions_test.moc"
