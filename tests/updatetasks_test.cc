// The main window's uploads against the simulated camera: the file pickers,
// the update buttons and the task each starts, the busy state over the
// transfer and the wait for the camera afterwards, the result messages, and
// what a lost link or closing the window does meanwhile.
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QThread>
#include <QtTest>
#include <memory>

#include <unistd.h>

#include "camera/heartbeatwait.h"
#include "camera/operatorinput.h"
#include "sim/camerasim.h"
#include "support/filedialoganswerer.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"
#include "support/qtestmain.h"
#include "support/qtlogcapture.h"
#include "support/shortlimits.h"
#include "support/testfiles.h"

// Drives the real main window against a simulated camera and checks what the operator sees, what
// is logged and which bytes the camera ends up with. A test usually starts the simulator, opens
// the port through the window, picks a file through the answered dialog and presses an update
// button; the upload then runs in a QThread owned by the window. Results come back as message
// boxes, which an answerer closes and records, so the tests poll those texts while the event loop
// runs. The box and file answerers and the log capture are rebuilt for each test row, and the
// limits set for a test must be in place before its upload begins.
Q_DECLARE_METATYPE(sim::Model)

namespace {

using testsupport::Bytes;
using namespace std::chrono_literals;

// Short waits for the camera to come back, with the real numbers of tries.
constexpr HeartbeatWait kQuickFirmwareWait{camera::OperationLimits{}.afterFirmware.tries, 20ms};
constexpr HeartbeatWait kQuickAppWait{camera::OperationLimits{}.afterApp.tries, 50ms};

// The order matters: int(upload) indexes the label, kind and caption arrays of the first test, so
// a new value needs an entry at the same position in each of them.
enum class Upload { firmware, app, model };

struct UploadButtons {
  const char *path;
  const char *update;
};

// Maps an upload to the object names of its two buttons. The return after the switch is reached
// only by a value outside the enum, and yields two null pointers.
UploadButtons buttonsOf(Upload upload) {
  switch (upload) {
    case Upload::firmware: return {"btn_firewarepath", "btn_firewareupdate"};
    case Upload::app: return {"btn_apppath", "btn_appupdate"};
    case Upload::model: return {"btn_modelpath", "btn_modelupdate"};
  }
  return {};
}

constexpr uint8_t kHeartbeat = 0x01;

}  // namespace

// Lets QTest store Upload in a data column and QFETCH read it back. The macro specialises a Qt
// template, so it has to stand at global scope, after the enum and before the first
// addColumn<Upload>.
Q_DECLARE_METATYPE(Upload)

class UpdateTasksTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls init() before and cleanup() after each data row, not just once per test
  // function, so no row inherits boxes, log lines or a window from the row before.
  void init();
  void cleanup();

  // Qt Test pairs a slot with its table by the _data suffix; renaming one without the other leaves
  // the test without its rows.
  void eachButtonStartsItsTaskAndShowsTheResult_data();
  void eachButtonStartsItsTaskAndShowsTheResult();
  void aFileThatCannotBeUploadedIsRefusedAtThePress_data();
  void aFileThatCannotBeUploadedIsRefusedAtThePress();
  void aFileThatCannotBeUploadedIsRefusedWhenChosen_data();
  void aFileThatCannotBeUploadedIsRefusedWhenChosen();
  void aLongUploadAsksFirst();
  void aCancelledDialogKeepsTheEarlierChoice();
  void failedUploadsShowTheMessageOfTheirKind_data();
  void failedUploadsShowTheMessageOfTheirKind();
  void aTransferOnAFailedPortIsAFailedUpload();
  void aCameraThatNeverComesBackEndsTheWaitWithFalse_data();
  void aCameraThatNeverComesBackEndsTheWaitWithFalse();
  void aLinkLostDuringTheWaitClosesThePortAndItOpensAgain();
  void aLinkLostDuringTheTransferClosesThePort();
  void closingDuringAnUploadAsksWhetherToStopIt();
  void destroyingTheWindowCallsTheWaitOff();

 private:
  QString chosenFile(const QString &name, size_t size);
  // Chooses path with the picker of upload, as the operator does; a model
  // file is named "model_v1" unless the test names it.
  void choose(Upload upload, const QString &path) {
    // The path is handed over before the click, because the click opens the dialog and the
    // answerer must already know what to pick.
    files->choose(path);
    drive.click(buttonsOf(upload).path);
    auto *name = drive.widget<QLineEdit>("et_modelname");
    // Fills the name only when the field is empty, so a test that sets its own name before calling
    // choose() keeps it.
    if (upload == Upload::model && name->text().isEmpty()) name->setText("model_v1");
  }
  // Starts recording whether the window is busy, every 10 ms until the log
  // holds until (the last line written before the busy state is left).
  void recordBusyUntil(const QString &until);
  // Tasks are QThread children of the window, so counting those children tells whether a press
  // started one. A task counts for as long as its object exists, running or not.
  int threadsStarted() const { return int(drive.window->findChildren<QThread *>().size()); }

  // No test here is about the camera's pauses between the steps of an upload.
  testsupport::ScopedLimits pauses{testsupport::shortPauses()};
  // Declared after pauses, so it is constructed later and destroyed earlier: the short pauses are
  // in force for the driver's whole life.
  testsupport::MainWindowDriver drive;
  // Held by pointer so that a test can drop or replace one halfway, as the tests that answer "No"
  // do with boxes.
  std::unique_ptr<testsupport::MessageBoxAnswerer> boxes;
  std::unique_ptr<testsupport::FileDialogAnswerer> files;
  std::unique_ptr<testsupport::QtLogCapture> log;
  std::unique_ptr<QTimer> busyRecorder;
  // One entry per 10 ms tick of busyRecorder, true while the window was busy.
  QList<bool> busySamples;
};

void UpdateTasksTest::init() {
  boxes = std::make_unique<testsupport::MessageBoxAnswerer>();
  files = std::make_unique<testsupport::FileDialogAnswerer>();
  log = std::make_unique<testsupport::QtLogCapture>();
  busySamples.clear();
}

// The order matters. The recorder's callback uses both log and drive, so it goes first; the driver
// goes before the log and the answerers, so that whatever the window logs or asks while it is torn
// down still finds them.
void UpdateTasksTest::cleanup() {
  busyRecorder.reset();
  drive.reset();
  log.reset();
  files.reset();
  boxes.reset();
}

// Writes a test file into the working directory and returns its absolute path. The content depends
// on the size and on the length of the name, so a test can rebuild the expected bytes from the
// path alone: "update.bin" has 10 characters, which gives testFile(size, 10).
QString UpdateTasksTest::chosenFile(const QString &name, size_t size) {
  testsupport::writeFile(name.toStdString(), testsupport::testFile(size, static_cast<uint32_t>(name.size())));
  return QDir::current().absoluteFilePath(name);
}

void UpdateTasksTest::recordBusyUntil(const QString &until) {
  busyRecorder = std::make_unique<QTimer>();
  // The text is captured by value because the timer goes on firing after this method has returned.
  connect(busyRecorder.get(), &QTimer::timeout, this, [this, until] {
    // The log is looked at before the sample is taken. Once the line is there the window may turn
    // idle at any moment, and a sample taken then could record a false that says nothing about the
    // upload.
    if (log->has(until)) {
      busyRecorder->stop();
      return;
    }
    busySamples << drive.busy();
  });
  busyRecorder->start(10);
}

// The rows cover the three buttons and both application protocols; the camera model decides
// whether the app button starts AppUpdateTask or AppUpdateV1Task. The lastLine column differs by
// kind because firmware and app end with the heartbeat result, while V1 and model uploads end with
// the transfer's own.
void UpdateTasksTest::eachButtonStartsItsTaskAndShowsTheResult_data() {
  QTest::addColumn<sim::Model>("model");
  QTest::addColumn<Upload>("upload");
  QTest::addColumn<QString>("modelName");
  QTest::addColumn<QString>("task");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<QString>("lastLine");  // the last line before the busy state is left

  QTest::newRow("firmware") << sim::Model::pell << Upload::firmware << "" << "FirewareTask"
                            << QStringList{"runing", "fireware main-ui result: true"}
                            << "system-ota-update heartbeatResult: true";
  QTest::newRow("app") << sim::Model::orlo << Upload::app << "" << "AppUpdateTask"
                       << QStringList{"running", "app main-ui result: true"} << "app-update heartbeatResult: true";
  QTest::newRow("app, V1 camera") << sim::Model::dongxiaoDynamic << Upload::app << "" << "AppUpdateV1Task"
                                  << QStringList{"get fileName app_v1.bin", "running"}
                                  << "appv1 update main-ui result: true";
  QTest::newRow("model") << sim::Model::pell << Upload::model << "model_v2" << "ModelUpdateTask"
                         << QStringList{"modelUpdateTask running"} << "model main-ui result: true";
  QTest::newRow("model, every kind of character") << sim::Model::dongxiaoStatic << Upload::model << "Model.v2-b_1"
                                                  << "ModelUpdateTask" << QStringList{"modelUpdateTask running"}
                                                  << "model main-ui result: true";
}

void UpdateTasksTest::eachButtonStartsItsTaskAndShowsTheResult() {
  QFETCH(sim::Model, model);
  QFETCH(Upload, upload);
  QFETCH(QString, modelName);
  QFETCH(QString, task);
  QFETCH(QStringList, lines);
  QFETCH(QString, lastLine);

  // A pause long enough that the busy state is sampled many times even in an
  // upload with no wait for the camera after it.
  camera::OperationLimits limits = testsupport::shortPauses();
  // Both pauses are raised because the two protocols wait at different points: uploadPrepare
  // serves the raw uploads and v1AfterQuery the V1 one. The scoped object below applies them for
  // this test only.
  limits.uploadPrepare = limits.v1AfterQuery = 5 * testsupport::kShortPause;
  const testsupport::ScopedLimits longerPauses(limits);
  drive.startSim(model);
  QVERIFY(drive.startWindowAndOpen());
  drive.window->setHeartbeatWaits(kQuickFirmwareWait, kQuickAppWait);
  const bool v1 = model == sim::Model::dongxiaoDynamic;
  // The V1 row has a file name of its own because that protocol sends the name to the camera,
  // where it is compared further down.
  const QString path = chosenFile(v1 ? "app_v1.bin" : "update.bin", 3000);
  choose(upload, path);
  if (upload == Upload::model) {
    // choose() has just put "model_v1" into the empty field, so it is cleared first. The name is
    // then typed key by key, since a line edit filters typed characters through its validator but
    // takes setText() as it is.
    drive.widget<QLineEdit>("et_modelname")->clear();
    QTest::keyClicks(drive.widget<QLineEdit>("et_modelname"), modelName);
  }

  const char *labels[] = {"label_firewarepath", "label_apppath", "label_modelpath"};
  const char *shownLabel = labels[int(upload)];
  QVERIFY(drive.widget<QWidget>("frame_path")->isVisible());
  // Compares pointers, not text. That works because shownLabel is itself an element of labels, so
  // exactly one of the three is expected to be visible.
  for (const char *label : labels) QCOMPARE(drive.widget<QLabel>(label)->isVisible(), label == shownLabel);
  const QString kinds[] = {"Linux系统固件", "App固件", "模型文件"};
  const auto line = v1 && upload == Upload::app ? camera::UploadLine::v1 : camera::UploadLine::raw;
  // 3000 bytes are 2.93 KB, shown as "2.9 KB". The duration is worked out with the same functions
  // the program offers, so the test checks that the right line type and speed went into it rather
  // than a fixed text.
  QCOMPARE(drive.widget<QLabel>(shownLabel)->text(),
           kinds[int(upload)] + ": " + QFileInfo(path).fileName() + ", 2.9 KB, " +
               QString::fromStdString(camera::durationText(camera::estimatedUploadSeconds(3000, 460800, line))));
  QCOMPARE(drive.widget<QLabel>(shownLabel)->toolTip(), path);
  const QString captions[] = {"打开系统固件", "打开app固件", "打开模型文件"};
  QCOMPARE(files->captions(), QStringList{captions[int(upload)]});
  QVERIFY(log->has((upload == Upload::model ? "model path:" : "filepath:") + path));

  QList<int> progress;
  QString progressText;
  auto *bar = drive.widget<QProgressBar>("pb_transfer");
  // The bar's text is saved at each change because the bar is hidden by the time the result can be
  // checked.
  connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
    progress << value;
    progressText = bar->text();
  });

  recordBusyUntil(lastLine);
  drive.click(buttonsOf(upload).update);
  QVERIFY(drive.busy());
  QCOMPARE(threadsStarted(), 1);
  // The meta-object's class name tells the task classes apart without including their headers.
  QCOMPARE(drive.window->findChildren<QThread *>().front()->metaObject()->className(), task.toLatin1());

  // Compares the whole list, so a second box would fail the test as well as a wrong text. Polling
  // keeps the event loop running, which the upload's signals and the busy recorder need.
  QTRY_COMPARE_WITH_TIMEOUT(boxes->texts(), QStringList{"升级已完成，结果:true"}, 30000);
  QVERIFY(drive.idle());
  for (const QString &line : lines) QVERIFY2(log->has(line), qPrintable(line));
  QVERIFY(log->has(lastLine));
  // Busy from the press until the result, the wait for the camera included.
  QVERIFY(busySamples.size() > 10);
  QVERIFY(!busySamples.contains(false));

  // The V1 image is kept apart from the raw application image in the simulator, so the app case
  // has to choose by protocol.
  const Bytes sent = drive.sim->withState([&](sim::CameraState &s) {
    switch (upload) {
      case Upload::firmware: return s.uploads.firmware.received;
      case Upload::app: return v1 ? s.uploads.appV1.received : s.uploads.app.received;
      case Upload::model: return s.uploads.model.received;
    }
    return Bytes();
  });
  QCOMPARE(sent, testsupport::testFile(3000, static_cast<uint32_t>(QFileInfo(path).fileName().size())));
  if (v1) {
    QVERIFY(log->has("app_v1.bin  " + path));
    QCOMPARE(drive.sim->withState([](sim::CameraState &s) { return s.uploads.appV1.name; }),
             std::string("app_v1.bin"));
  }
  if (upload == Upload::model)
    QCOMPARE(drive.sim->withState([](sim::CameraState &s) { return s.uploads.model.name; }),
             modelName.toStdString());

  // The bar showed the whole file sent, and is gone with the busy state.
  QVERIFY(!progress.isEmpty());
  QCOMPARE(progress.last(), bar->maximum());
  QVERIFY2(progressText.startsWith("上传 3000/3000 字节"), qPrintable(progressText));
  QVERIFY(!bar->isVisible());
  // A heartbeat wait only after a system or a (non-V1) application image.
  const bool waited = upload == Upload::firmware || (upload == Upload::app && !v1);
  // Checks both directions: heartbeats must have been sent after firmware and raw app uploads, and
  // none after V1 and model uploads.
  QCOMPARE(!drive.requestsFor(kHeartbeat).empty(), waited);
}

void UpdateTasksTest::aFileThatCannotBeUploadedIsRefusedAtThePress_data() {
  QTest::addColumn<Upload>("upload");
  QTest::addColumn<QString>("change");  // what became of the chosen file: "" none chosen
  QTest::addColumn<QString>("refusal");

  QTest::newRow("firmware, none chosen") << Upload::firmware << "" << "未选择Linux系统固件文件";
  QTest::newRow("firmware, removed") << Upload::firmware << "removed" << "Linux系统固件 chosen.bin: 文件不存在";
  QTest::newRow("app, none chosen") << Upload::app << "" << "未选择App固件文件";
  QTest::newRow("app, removed") << Upload::app << "removed" << "App固件 chosen.bin: 文件不存在";
  QTest::newRow("app, now a folder") << Upload::app << "folder" << "App固件 chosen.bin: 无法读取";
  QTest::newRow("app, emptied") << Upload::app << "emptied" << "App固件 chosen.bin: 文件为空";
  QTest::newRow("model, none chosen") << Upload::model << "" << "未选择模型文件文件";
  QTest::newRow("model, removed") << Upload::model << "removed" << "模型文件 chosen.bin: 文件不存在";
}

// The button stays usable: the press says what is missing and sends nothing.
void UpdateTasksTest::aFileThatCannotBeUploadedIsRefusedAtThePress() {
  QFETCH(Upload, upload);
  QFETCH(QString, change);
  QFETCH(QString, refusal);

  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  // With a name already entered, the missing file is the only thing the model rows can be refused
  // for.
  drive.widget<QLineEdit>("et_modelname")->setText("model_v1");
  if (!change.isEmpty()) {
    // A folder of that name would keep chosenFile() from writing its file. rmdir() removes only an
    // empty folder and merely returns false when there is none.
    QDir().rmdir("chosen.bin");  // left by an earlier row
    const QString path = chosenFile("chosen.bin", 100);
    choose(upload, path);
    // The file is whole when it is picked, so the choice is accepted; it changes only afterwards,
    // which leaves the press as the one place that can notice. Removing it also frees the name for
    // the folder or the empty file.
    QVERIFY(QFile::remove(path));
    if (change == "folder") QVERIFY(QDir().mkdir(path));
    if (change == "emptied") testsupport::writeFile(path.toStdString(), {});
  }

  const char *button = buttonsOf(upload).update;
  drive.click(button);
  QTRY_COMPARE(boxes->texts(), QStringList{refusal});
  for (const char *name : {"btn_open", "btn_appversion", "btn_takepic", "btn_appupdate", "btn_firewareupdate",
                           "btn_modelupdate"})
    QVERIFY2(drive.enabled(name), name);
  // Gives a task or a request that should not exist time to appear before its absence is checked.
  QTest::qWait(100);
  QCOMPARE(threadsStarted(), 0);
  QVERIFY(drive.sim->requests().empty());
}

void UpdateTasksTest::aFileThatCannotBeUploadedIsRefusedWhenChosen_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("refusal");
  QTest::newRow("empty") << "empty" << "App固件 refused.bin: 文件为空";
  QTest::newRow("unreadable") << "unreadable" << "App固件 refused.bin: 无法读取";
  // The first size refused is 2147483648 bytes; aLongUploadAsksFirst shows that one byte less is
  // accepted.
  QTest::newRow("2 GiB") << "2 GiB" << "App固件 refused.bin: 文件过大";
}

void UpdateTasksTest::aFileThatCannotBeUploadedIsRefusedWhenChosen() {
  QFETCH(QString, kind);
  QFETCH(QString, refusal);
  // root reads a file of mode 000 all the same.
  if (kind == "unreadable" && geteuid() == 0) QSKIP("root reads every file");
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  const QString good = chosenFile("good.bin", 100);
  choose(Upload::app, good);
  const QString path = chosenFile("refused.bin", kind == "empty" ? 0 : 100);
  if (kind == "unreadable") QVERIFY(QFile::setPermissions(path, {}));
  // The shift is done in 64 bits because 1 << 31 does not fit a 32-bit int.
  if (kind == "2 GiB") QVERIFY(QFile::resize(path, qint64(1) << 31));  // sparse

  choose(Upload::app, path);
  QTRY_COMPARE(boxes->texts(), QStringList{refusal});
  // The earlier choice stays, and is what the press uploads.
  QVERIFY(drive.widget<QLabel>("label_apppath")->text().startsWith("App固件: good.bin, 100 字节"));
  QVERIFY(drive.sim->requests().empty());
  // The next row writes the same name, and a file left without permissions could not be opened for
  // that. Deleting it needs rights on the folder only.
  QFile::remove(path);
}

// Just under 2 GiB at 9600 baud: days on the line; "No" sends nothing.
void UpdateTasksTest::aLongUploadAsksFirst() {
  drive.startSim(sim::Model::pell);
  // The port is opened by hand here, because the speed has to be selected before the port is
  // opened with it.
  QVERIFY(drive.startWindow());
  drive.widget<QComboBox>("sel_baund")->setCurrentText("9600");
  drive.click("btn_open");
  QVERIFY(drive.portOpen());
  const QString path = chosenFile("large.bin", 0);
  // 2147483647 bytes, the largest size that is not refused, which rounds to "2.0 GB". resize()
  // extends the empty file without writing the data.
  QVERIFY(QFile::resize(path, (qint64(1) << 31) - 1));
  choose(Upload::app, path);
  QVERIFY2(drive.widget<QLabel>("label_apppath")->text().startsWith("App固件: large.bin, 2.0 GB, 约 "),
           qPrintable(drive.widget<QLabel>("label_apppath")->text()));

  // The usual answerer is removed first, so that only the one answering "No" can reply to the
  // question.
  boxes.reset();
  testsupport::MessageBoxAnswerer no(QMessageBox::No);
  drive.click("btn_appupdate");
  QTRY_COMPARE(no.texts().size(), 1);
  QVERIFY2(no.texts().front().endsWith("上传时间较长，确定升级？"), qPrintable(no.texts().front()));
  QTest::qWait(100);
  QCOMPARE(threadsStarted(), 0);
  QVERIFY(drive.sim->requests().empty());
  QVERIFY(drive.idle());
  QFile::remove(path);
}

void UpdateTasksTest::aCancelledDialogKeepsTheEarlierChoice() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  const QString path = chosenFile("model.bin", 100);
  choose(Upload::model, path);
  QCOMPARE(files->filters(), QStringList{"所有文件(*.*)"});

  files->cancel();
  drive.click("btn_modelpath");
  QCOMPARE(files->captions().size(), 2);
  // A cancelled dialog returns an empty path, so nothing follows the colon here.
  QVERIFY(log->has("model path:"));
  QCOMPARE(drive.widget<QLabel>("label_modelpath")->toolTip(), path);

  // Still the file chosen first.
  drive.click("btn_modelupdate");
  QTRY_COMPARE_WITH_TIMEOUT(boxes->texts(), QStringList{"升级已完成，结果:true"}, 30000);
  QCOMPARE(drive.sim->withState([](sim::CameraState &s) { return s.uploads.model.received.size(); }), size_t{100});
}

// Each kind words its failure differently: firmware adds both "失败！" and "false", app only "失败！",
// while V1 and model give a bare "false". The texts are compared whole, so a change of wording in
// the window belongs here too.
void UpdateTasksTest::failedUploadsShowTheMessageOfTheirKind_data() {
  QTest::addColumn<sim::Model>("model");
  QTest::addColumn<Upload>("upload");
  QTest::addColumn<QString>("message");

  QTest::newRow("firmware") << sim::Model::pell << Upload::firmware << "升级已完成，结果:失败！false";
  QTest::newRow("app") << sim::Model::pell << Upload::app << "升级已完成，结果:失败！";
  QTest::newRow("app, V1 camera") << sim::Model::dongxiaoDynamic << Upload::app << "升级已完成，结果:false";
  QTest::newRow("model") << sim::Model::pell << Upload::model << "升级已完成，结果:false";
}

void UpdateTasksTest::failedUploadsShowTheMessageOfTheirKind() {
  QFETCH(sim::Model, model);
  QFETCH(Upload, upload);
  QFETCH(QString, message);

  drive.startSim(model);
  QVERIFY(drive.startWindowAndOpen());
  // Each fails fast: a query reply too short to read, a camera that ends
  // the transfer with bytes that form no closing frame, a refusal.
  const int address = testsupport::choiceFor(model).address;
  switch (upload) {
    case Upload::firmware:
      // One data byte makes a reply of 11 bytes, while a status byte and a four-byte offset would
      // need 15. The frame carries the address of the chosen model, as a real reply would.
      drive.sim->scriptReply(sim::encodeFrame(uint8_t(address), 0x0B, Bytes{0x00}));
      break;
    case Upload::app:
      // Serves both app rows: the raw upload fails on the missing closing frame, the V1 upload on
      // the refused query status. Each protocol ignores the settings of the other.
      drive.sim->withState([](sim::CameraState &s) {
        s.uploads.closingFrame = false;
        s.uploads.closingNoise = 400;
        s.uploads.v1QueryStatus = 0x01;
      });
      break;
    case Upload::model:
      drive.sim->withState([](sim::CameraState &s) { s.uploads.modelQueryStatus = 0x01; });
      break;
  }
  choose(upload, chosenFile("update.bin", 2000));

  drive.click(buttonsOf(upload).update);
  QVERIFY(drive.busy());
  QTRY_COMPARE_WITH_TIMEOUT(boxes->texts(), QStringList{message}, 30000);
  QVERIFY(drive.idle());
  // A failed transfer must not lead to the wait for a restart, so heartbeats get 200 ms to show up
  // before they are ruled out.
  QTest::qWait(200);
  QVERIFY(drive.requestsFor(kHeartbeat).empty());
}

void UpdateTasksTest::aTransferOnAFailedPortIsAFailedUpload() {
  // No port listed: the port opens with an empty name, and the transfer
  // fails with a port error on its first use of it.
  QVERIFY(drive.startWindow());
  drive.click("btn_open");
  choose(Upload::firmware, chosenFile("update.bin", 2000));

  drive.click("btn_firewareupdate");
  QTRY_COMPARE(boxes->texts(), QStringList{"升级已完成，结果:失败！false"});
  QVERIFY(drive.idle());
}

void UpdateTasksTest::aCameraThatNeverComesBackEndsTheWaitWithFalse_data() {
  QTest::addColumn<Upload>("upload");
  QTest::addColumn<int>("tries");

  QTest::newRow("firmware") << Upload::firmware << kQuickFirmwareWait.tries;
  QTest::newRow("app") << Upload::app << kQuickAppWait.tries;
}

void UpdateTasksTest::aCameraThatNeverComesBackEndsTheWaitWithFalse() {
  QFETCH(Upload, upload);
  QFETCH(int, tries);

  // Each unanswered heartbeat waits out its read limit: a short one here.
  camera::OperationLimits limits = testsupport::shortPauses();
  limits.heartbeat.readMs = 50;
  const testsupport::ScopedLimits shortHeartbeat(limits);
  // Ten minutes of silence outlast the whole wait, so no heartbeat can be answered by chance.
  drive.startSim(sim::Model::pell, [](sim::CameraSim::Options &o) { o.restartSilenceMs = 600000; });
  QVERIFY(drive.startWindowAndOpen());
  drive.window->setHeartbeatWaits(kQuickFirmwareWait, kQuickAppWait);
  choose(upload, chosenFile("update.bin", 2000));

  drive.click(buttonsOf(upload).update);
  // The transfer itself went through, so this is the bare "false" of the wait, not the "失败！" text
  // of a failed transfer.
  QTRY_COMPARE_WITH_TIMEOUT(boxes->texts(), QStringList{"升级已完成，结果:false"}, 60000);
  // Exactly one heartbeat request per try: an early end or a repeated request within a try would
  // change the count.
  QCOMPARE(drive.requestsFor(kHeartbeat).size(), size_t(tries));
  QVERIFY(log->has(upload == Upload::firmware ? "system-ota-update heartbeatResult: false"
                                              : "app-update heartbeatResult: false"));
  QVERIFY(drive.idle());
}

void UpdateTasksTest::aLinkLostDuringTheWaitClosesThePortAndItOpensAgain() {
  drive.startSim(sim::Model::pell, [](sim::CameraSim::Options &o) { o.restartSilenceMs = 1500; });
  QVERIFY(drive.startWindowAndOpen());
  // 50 tries 100 ms apart last at least 5 s, so the wait is still running when the link is cut
  // just after the transfer.
  drive.window->setHeartbeatWaits(kQuickFirmwareWait, {50, 100ms});
  choose(Upload::app, chosenFile("update.bin", 2000));

  drive.click("btn_appupdate");
  // This line marks the end of the transfer; from here on the task only waits for the camera.
  QTRY_VERIFY_WITH_TIMEOUT(log->has("app main-ui result: true"), 30000);
  QVERIFY(drive.busy());
  drive.sim->hangUp();
  QTRY_COMPARE_WITH_TIMEOUT(boxes->texts(), QStringList{"串口连接已断开"}, 10000);
  QCOMPARE(drive.widget<QPushButton>("btn_open")->text(), QString("打开串口"));
  QVERIFY(drive.enabled("btn_open"));
  QVERIFY(!drive.enabled("btn_appupdate"));
  QVERIFY(!drive.enabled("btn_heartbeat"));

  // Back once it has restarted: it stays silent until then.
  drive.sim->reopen();
  drive.click("btn_open");
  QVERIFY(drive.portOpen());
  // Presses again on each poll, since the camera ignores heartbeats until its restart is over. The
  // comma expression does the press and then yields the check; the extra parentheses keep the
  // macro from reading it as two arguments.
  QTRY_VERIFY_WITH_TIMEOUT((drive.press("btn_heartbeat"), drive.widget<QRadioButton>("rb_heartbeat")->isChecked()), 10000);
  // Still only the box about the lost link: the unanswered presses raised none.
  QCOMPARE(boxes->texts().size(), 1);
}

void UpdateTasksTest::aLinkLostDuringTheTransferClosesThePort() {
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  drive.window->setHeartbeatWaits(kQuickFirmwareWait, kQuickAppWait);
  const QString path = chosenFile("update.bin", 20000);
  choose(Upload::firmware, path);

  // The query frame (30 bytes), then part of the image.
  drive.sim->hangUpAfterReceiving(30 + 5000);
  drive.click("btn_firewareupdate");
  // One box: the result, and where the link went away.
  QTRY_COMPARE_WITH_TIMEOUT(boxes->texts().size(), 1, 30000);
  const QString told = boxes->texts().front();
  // Only the start and end are fixed, because the number of bytes passed before the cut varies
  // from run to run.
  QVERIFY2(told.startsWith("升级已完成，结果:失败！false\n串口连接已断开：已传 ") &&
               told.endsWith("/20000 字节，下次升级从此处继续"),
           qPrintable(told));
  QCOMPARE(drive.widget<QPushButton>("btn_open")->text(), QString("打开串口"));
  QVERIFY(drive.enabled("btn_open"));
  QVERIFY(!drive.enabled("btn_firewareupdate"));
  const auto held = [&] { return drive.sim->withState([](sim::CameraState &s) { return s.uploads.firmware.received; }); };
  const size_t heldAtLoss = held().size();
  QVERIFY(heldAtLoss > 0 && heldAtLoss <= 5000);

  drive.sim->reopen();
  drive.click("btn_open");
  // One press is enough here, unlike after a finished upload: the image is incomplete, so the
  // camera has not restarted.
  drive.press("btn_heartbeat");
  QVERIFY(drive.widget<QRadioButton>("rb_heartbeat")->isChecked());

  // The operator starts the upload again: it resumes where the camera stopped.
  boxes->clear();
  // Taken after the heartbeat, so that its bytes are not counted with the second upload.
  const size_t receivedBefore = drive.sim->bytesReceived();
  drive.click("btn_firewareupdate");
  QTRY_COMPARE_WITH_TIMEOUT(boxes->texts(), QStringList{"升级已完成，结果:true"}, 30000);
  QCOMPARE(held(), testsupport::testFile(20000, static_cast<uint32_t>(QFileInfo(path).fileName().size())));
  // With 5000 bytes held the limit is 16000, which sending all 20000 again would exceed. The extra
  // 1000 leaves room for the query and the heartbeats of the wait.
  QVERIFY(drive.sim->bytesReceived() - receivedBefore < 20000 - heldAtLoss + 1000);  // frames aside, only the rest
}

void UpdateTasksTest::closingDuringAnUploadAsksWhetherToStopIt() {
  drive.startSim(sim::Model::pell, [](sim::CameraSim::Options &o) { o.restartSilenceMs = 1000; });
  QVERIFY(drive.startWindowAndOpen());
  drive.window->setHeartbeatWaits(kQuickFirmwareWait, {50, 100ms});
  choose(Upload::app, chosenFile("update.bin", 2000));
  boxes = std::make_unique<testsupport::MessageBoxAnswerer>(QMessageBox::No);

  // No: the upload goes on.
  drive.click("btn_appupdate");
  // close() returns false when the window ignores the close event, which is what answering "No"
  // has to lead to.
  QVERIFY(!drive.window->close());
  QCOMPARE(boxes->texts(), QStringList{"停止升级并关闭？"});
  QVERIFY(drive.window->isVisible());
  // While it waits for the camera to restart, closing ends the wait at once.
  QTRY_VERIFY_WITH_TIMEOUT(log->has("app main-ui result: true"), 30000);
  QElapsedTimer closing;
  closing.start();
  // The second close succeeds without a question, as the box count at the end confirms: during the
  // wait no transfer is left to interrupt.
  QVERIFY(drive.window->close());
  drive.window.reset();
  QVERIFY2(closing.elapsed() < 2000, QByteArray::number(closing.elapsed()));
  QCOMPARE(boxes->texts().size(), 1);
}

void UpdateTasksTest::destroyingTheWindowCallsTheWaitOff() {
  // No shorter waits are set in this test, and the camera stays silent for ten minutes, so only
  // the destruction can end the wait early.
  drive.startSim(sim::Model::pell, [](sim::CameraSim::Options &o) { o.restartSilenceMs = 600000; });
  QVERIFY(drive.startWindowAndOpen());
  choose(Upload::app, chosenFile("update.bin", 2000));

  // With the real wait: 8 tries, 2 s apart.
  drive.click("btn_appupdate");
  QTRY_VERIFY_WITH_TIMEOUT(log->has("app main-ui result: true"), 30000);
  QElapsedTimer destroying;
  destroying.start();
  // Destroys the window directly instead of closing it, so no question is asked. Waiting out 8
  // tries at 2 s would take about 16 s; staying under 5 s shows that the wait was called off.
  drive.window.reset();
  QVERIFY2(destroying.elapsed() < 5000, qPrintable(QString::number(destroying.elapsed())));
  // The task's result must not be shown once its window is gone.
  QVERIFY(boxes->texts().isEmpty());
}

// Supplies main(). The test class is defined in a source file rather than a header, so the moc
// output included below must come after it.
CAMERA_QTEST_MAIN(UpdateTasksTest)
#include "updatetasks_test.moc"
