// The traffic monitor against the simulated camera: decoded lines of real
// exchanges, faults marked, the filter, pause, clear, copy, the full bytes,
// saving, the line bound, and a monitor that outlives the port; the session
// log of a run holding its traffic.
#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <memory>

#include "monitor/trafficmonitor.h"
#include "monitor/traffictap.h"
#include "sim/camerasim.h"
#include "support/filedialoganswerer.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"
#include "support/qtestmain.h"
#include "support/urlcatcher.h"
#include "windowlayer/sessionlog.h"

namespace {

// One shown row: direction and reading.
struct Row {
  QString direction;
  QString reading;
  // Taken from TrafficModel::errorRole on the row's first column, not from the text shown.
  bool error;
};

}  // namespace

// The test functions share one fixture object, but init builds a new simulated camera, window and
// monitor for each of them, and cleanup takes them down again. Nothing a test leaves in the
// monitor reaches the next one.
class TrafficMonitorTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs init before and cleanup after each test function, and again for each row of its
  // data. If a check in init fails, the test function itself is not run.
  void init();
  void cleanup();

  void aHeartbeatIsARequestAndAReplyLine();
  // QtTest pairs a slot ending in _data with the test of the same name and runs that test once for
  // each row it adds. Renaming one means renaming both.
  void faultsAreMarked_data();
  void faultsAreMarked();
  void aVersionQueryOnAWorkerShowsWhileTheToolIsBusy();
  void filterPauseAndClear();
  void copyAndFullBytes();
  void savesTextAndCsv_data();
  void savesTextAndCsv();
  void theMonitorOutlivesThePort();
  void operationsAreNamedInChineseAndFilteredSo();
  void savingWritesEveryByteItHoldsAndMarksTheRest();
  void itsColumnsAreRememberedAndTheReadingShows();
  void theOldestLinesAreDroppedAndSaid();
  void theLogFolderOpens();
  void theSessionLogHoldsTheRunsTraffic();
  void theSessionLogStaysTextWhateverTheCameraSends();
  void aLogFolderNoFileManagerOpensIsShownInABox();

 private:
  bool openMonitor();
  QTableView *table() const { return monitor->findChild<QTableView *>("tv_traffic"); }
  template <typename T>
  T *part(const char *name) const {
    // The widget is found by its object name. A missing one ends the whole program through qFatal,
    // so callers can use the result without a null check.
    T *found = monitor->findChild<T *>(name);
    if (!found) qFatal("no widget %s", name);
    return found;
  }
  std::vector<Row> rows() const;
  // Rows of exchanges (notes left out).
  std::vector<Row> trafficRows() const;
  // True once count exchange rows are shown.
  bool waitForRows(size_t count) const;
  void heartbeat() { drive.press("btn_heartbeat"); }
  // As the operator saves: 保存, the file name in the dialog; saved holds
  // what was written. False when no file came.
  bool saveAs(const QString &name, QByteArray &saved) const;

  testsupport::MainWindowDriver drive;
  std::unique_ptr<testsupport::MessageBoxAnswerer> boxes;
  // Not owned here: it is a child of the main window, set by openMonitor and invalid once the
  // monitor is closed or the window is gone.
  TrafficMonitor *monitor = nullptr;
};

void TrafficMonitorTest::init() {
  // The answerer comes before the window, so a message box raised while the window starts or opens
  // the port already finds it.
  boxes = std::make_unique<testsupport::MessageBoxAnswerer>();
  drive.startSim(sim::Model::pell);
  QVERIFY(drive.startWindowAndOpen());
  QVERIFY(openMonitor());
}

void TrafficMonitorTest::cleanup() {
  // The window goes first, while the answerer still exists for any box that comes up as it closes.
  drive.reset();
  boxes.reset();
  monitor = nullptr;
}

// Can be called again while a monitor is open or after one was closed, and takes up whichever
// monitor the window then has. isWindow checks that it is a window of its own although it is a
// child of the main window.
bool TrafficMonitorTest::openMonitor() {
  drive.trigger("actionTrafficMonitor");
  monitor = drive.window->findChild<TrafficMonitor *>();
  return monitor && monitor->isVisible() && monitor->isWindow();
}

// Reads the table's model, so it sees the rows the filter lets through and not all the lines held.
// Column 2 is the direction and column 6 the reading; a change in the column order has to be
// followed here.
std::vector<Row> TrafficMonitorTest::rows() const {
  std::vector<Row> out;
  const QAbstractItemModel *model = table()->model();
  for (int r = 0; r < model->rowCount(); ++r)
    out.push_back({model->index(r, 2).data().toString(), model->index(r, 6).data().toString(),
                   model->index(r, 0).data(TrafficModel::errorRole).toBool()});
  return out;
}

std::vector<Row> TrafficMonitorTest::trafficRows() const {
  std::vector<Row> out;
  for (const Row &row : rows())
    if (row.direction != QStringLiteral("注")) out.push_back(row);
  return out;
}

bool TrafficMonitorTest::waitForRows(size_t count) const {
  // Waits until at least count rows are there, then demands exactly count, so a surplus row fails
  // the test too. The wait runs the event loop, which the rows need in order to arrive. Notes
  // don't count, but rows hidden by the filter are missing from the number.
  return QTest::qWaitFor([&] { return trafficRows().size() >= count; }, 3000) && trafficRows().size() == count;
}

bool TrafficMonitorTest::saveAs(const QString &name, QByteArray &saved) const {
  testsupport::FileDialogAnswerer dialogs;
  const QString path = QDir::current().absoluteFilePath(name);
  // The answer is set before the click, because the click is what brings up the dialog.
  dialogs.choose(path);
  QTest::mouseClick(part<QPushButton>("btn_save"), Qt::LeftButton);
  QFile file(path);
  // saved is left as it was when no file appears or it can't be opened.
  if (!QTest::qWaitFor([&] { return QFile::exists(path); }) || !file.open(QIODevice::ReadOnly)) return false;
  saved = file.readAll();
  return true;
}

void TrafficMonitorTest::aHeartbeatIsARequestAndAReplyLine() {
  heartbeat();
  QVERIFY(waitForRows(2));
  const std::vector<Row> shown = trafficRows();
  QCOMPARE(shown[0].direction, QStringLiteral("发"));
  QCOMPARE(shown[0].reading, QStringLiteral("heartbeat · 地址 0x01 · 长度 1 · 数据 00 · 校验正确"));
  QCOMPARE(shown[1].direction, QStringLiteral("收"));
  QCOMPARE(shown[1].reading, QStringLiteral("heartbeat · 地址 0x01 · 长度 1 · 数据 01 · 校验正确"));
  // The request is the row before the last. Column 5 holds the hex text, and all 11 bytes of this
  // frame fit without being cut.
  QCOMPARE(table()->model()->index(rows().size() - 2, 5).data().toString(),
           QStringLiteral("AA 5A 01 01 01 00 00 00 00 5E FA"));
  // The port was opened before the monitor was, and its note is still the first row: lines are
  // collected whether or not a monitor is open.
  QVERIFY(rows().front().reading.startsWith(QStringLiteral("串口已打开 ") + drive.portPath()));
}

void TrafficMonitorTest::faultsAreMarked_data() {
  QTest::addColumn<int>("fault");
  QTest::addColumn<QStringList>("readings");
  // The readings are listed in row order, the request first. A damaged reply is still one row,
  // while noise adds a row of its own before the reply.
  QTest::newRow("wrong checksum") << int(sim::Fault::badChecksum) << QStringList{"heartbeat", "校验错误"};
  QTest::newRow("noise") << int(sim::Fault::noise) << QStringList{"heartbeat", "噪声 / 不完整", "heartbeat"};
}

void TrafficMonitorTest::faultsAreMarked() {
  QFETCH(int, fault);
  QFETCH(QStringList, readings);
  drive.sim->injectFault(static_cast<sim::Fault>(fault));
  heartbeat();
  QVERIFY(waitForRows(size_t(readings.size())));
  const std::vector<Row> shown = trafficRows();
  for (int i = 0; i < readings.size(); ++i) {
    QVERIFY2(shown[size_t(i)].reading.contains(readings[i]), qPrintable(shown[size_t(i)].reading));
    // The plain word heartbeat stands for a row without an error; any other expected text stands
    // for a marked one.
    const bool faulty = readings[i] != QStringLiteral("heartbeat");
    QCOMPARE(shown[size_t(i)].error, faulty);
  }
}

void TrafficMonitorTest::aVersionQueryOnAWorkerShowsWhileTheToolIsBusy() {
  // The worker's end comes back through the event loop: busy until the test waits.
  drive.click("btn_appversion");
  QVERIFY(drive.busy());
  // These two menu entries must stay usable while a worker holds the tool busy.
  for (const char *entry : {"actionTrafficMonitor", "actionOpenLogFolder"}) QVERIFY(drive.action(entry)->isEnabled());
  QVERIFY(openMonitor());
  QVERIFY(QTest::qWaitFor([this] { return drive.idle(); }, 5000));
  QVERIFY(waitForRows(6));
  for (const Row &row : trafficRows()) {
    QVERIFY2(row.reading.startsWith("readItem") || row.reading.startsWith("deviceInfo"), qPrintable(row.reading));
    QVERIFY(!row.error);
  }
}

void TrafficMonitorTest::filterPauseAndClear() {
  // The fault spoils one reply only: of the two heartbeats that follow, the first gets a bad
  // answer and the second a good one, which gives two sent rows, two received rows and one error.
  drive.sim->injectFault(sim::Fault::badChecksum);
  heartbeat();
  heartbeat();
  QVERIFY(waitForRows(4));

  auto *direction = part<QComboBox>("cb_direction");
  direction->setCurrentIndex(direction->findText(QStringLiteral("收")));
  // Two, because the port's note is hidden along with the sent rows. With the error filter added,
  // one row passes both conditions.
  QCOMPARE(rows().size(), size_t{2});
  for (const Row &row : rows()) QCOMPARE(row.direction, QStringLiteral("收"));
  part<QCheckBox>("cb_errors")->setChecked(true);
  QCOMPARE(rows().size(), size_t{1});
  QVERIFY(rows()[0].reading.contains(QStringLiteral("校验错误")));
  // The first entry lets both directions through again, as the count of four further down shows.
  direction->setCurrentIndex(0);
  part<QCheckBox>("cb_errors")->setChecked(false);
  part<QLineEdit>("et_command")->setText("readItem");
  QCOMPARE(rows().size(), size_t{0});
  // Part of a name is enough and case doesn't matter. The port's note matches no command, so four
  // rows remain and not five.
  part<QLineEdit>("et_command")->setText("HEART");
  QCOMPARE(rows().size(), size_t{4});
  part<QLineEdit>("et_command")->clear();

  auto *pause = part<QPushButton>("btn_pause");
  QTest::mouseClick(pause, Qt::LeftButton);
  QCOMPARE(pause->text(), QStringLiteral("继续"));
  heartbeat();
  // Three polling periods, long enough for the heartbeat's two lines to have shown up if the pause
  // didn't hold them back.
  QTest::qWait(3 * TrafficTap::kPollMs);
  QCOMPARE(trafficRows().size(), size_t{4});
  QTest::mouseClick(pause, Qt::LeftButton);
  // Checked without waiting: the lines that came during the pause were kept and appear as soon as
  // it ends.
  QCOMPARE(trafficRows().size(), size_t{6});

  QTest::mouseClick(part<QPushButton>("btn_clear"), Qt::LeftButton);
  // Clearing takes the port's note too, so rows is checked here and not trafficRows.
  QCOMPARE(rows().size(), size_t{0});
  heartbeat();
  QVERIFY(waitForRows(2));
}

void TrafficMonitorTest::copyAndFullBytes() {
  heartbeat();
  QVERIFY(waitForRows(2));
  table()->selectAll();
  QTest::mouseClick(part<QPushButton>("btn_copy"), Qt::LeftButton);
  const QStringList copied = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
  // One line of text for each selected row, the note included. The split drops the empty piece
  // after a final line break.
  QCOMPARE(copied.size(), int(rows().size()));
  QVERIFY(copied.last().contains(QStringLiteral("  收  testHeartBeat  11  AA 5A 01 01 01 00 00 00 01")));

  // The button works on the current row, here the request, which comes just before the reply in
  // the last row.
  table()->setCurrentIndex(table()->model()->index(int(rows().size()) - 2, 0));
  QTest::mouseClick(part<QPushButton>("btn_bytes"), Qt::LeftButton);
  auto *bytes = monitor->findChild<QPlainTextEdit *>("te_bytes");
  QVERIFY(bytes);
  // A dump line begins with the offset in eight hex digits; 11 bytes fill one line.
  QCOMPARE(bytes->toPlainText(), QStringLiteral("00000000  AA 5A 01 01 01 00 00 00 00 5E FA\n"));
}

void TrafficMonitorTest::savesTextAndCsv_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("start");
  QTest::addColumn<QByteArray>("replyLine");
  QTest::addColumn<QByteArray>("lineEnd");
  QTest::addColumn<int>("lines");
  // The port's note and the two frames; a CSV begins with its titles.
  QTest::newRow("text") << "traffic.txt" << QByteArray() << QByteArray("  收  testHeartBeat  11  AA 5A 01 01 01 00 00 00 01 ")
                        << QByteArray("\n") << 3;
  // The file begins with the UTF-8 byte order mark, by which spreadsheet programs recognise the
  // encoding of the Chinese titles. The title line makes four lines where the text form has three.
  QTest::newRow("csv") << "traffic.csv" << QByteArray("\xEF\xBB\xBF\"时间(ms)\",\"时刻\",\"方向\"")
                       << QByteArray(R"("收","testHeartBeat","11","AA 5A 01 01 01 00 00 00 01 )") << QByteArray("\r\n") << 4;
}

// The two rows hand the dialog nothing but a different file name, so its ending decides the form
// that is written.
void TrafficMonitorTest::savesTextAndCsv() {
  QFETCH(QString, name);
  QFETCH(QByteArray, start);
  QFETCH(QByteArray, replyLine);
  QFETCH(QByteArray, lineEnd);
  QFETCH(int, lines);
  heartbeat();
  QVERIFY(waitForRows(2));
  // Saving takes every line, whatever the filter shows.
  part<QCheckBox>("cb_errors")->setChecked(true);
  QByteArray saved;
  QVERIFY(saveAs(name, saved));
  QVERIFY(saved.startsWith(start));
  QVERIFY2(saved.contains(replyLine), saved.constData());
  // Both counts must agree. For CSV this shows that no line ends in a bare line feed; the error
  // filter, which hides all three lines, must not lower them.
  QCOMPARE(saved.count(lineEnd), lines);
  QCOMPARE(saved.count('\n'), lines);
}

// The 操作 column says what ran as a technician knows it, the camera layer's
// name in the tooltip; the filter finds either.
void TrafficMonitorTest::operationsAreNamedInChineseAndFilteredSo() {
  heartbeat();
  QVERIFY(waitForRows(2));
  const QAbstractItemModel *model = table()->model();
  // The last row is the heartbeat's reply, and the operation is the same for both of its rows.
  const QModelIndex operation = model->index(model->rowCount() - 1, TrafficModel::kOperationColumn);
  QCOMPARE(model->headerData(TrafficModel::kOperationColumn, Qt::Horizontal).toString(), QStringLiteral("操作"));
  QCOMPARE(operation.data().toString(), QStringLiteral("心跳"));
  QCOMPARE(operation.data(Qt::ToolTipRole).toString(), QStringLiteral("testHeartBeat"));
  QVERIFY(table()->columnWidth(TrafficModel::kOperationColumn) >=
          table()->fontMetrics().horizontalAdvance(QStringLiteral("应用固件升级 (V1)")));

  auto *filterText = part<QLineEdit>("et_command");
  // Each pair is the text typed and the number of rows it leaves. The filter matches the Chinese
  // name, the camera layer's name in any case, and the command; the name of an operation that
  // didn't run leaves nothing.
  for (const auto &[typed, shown] : {std::pair{"心跳", 2}, std::pair{"testheartbeat", 2}, std::pair{"heartbeat", 2},
                                     std::pair{"系统固件升级", 0}}) {
    filterText->setText(QString::fromUtf8(typed));
    QCOMPARE(int(rows().size()), shown);
  }
}

// What is saved holds every byte the monitor still has of each line, not
// the shown beginning, and says where it no longer has them.
void TrafficMonitorTest::savingWritesEveryByteItHoldsAndMarksTheRest() {
  // The system version's reply: 32 bytes, more than a row shows.
  drive.press("btn_appversion");
  QVERIFY(waitForRows(6));
  auto *tap = drive.window->findChild<TrafficTap *>();
  // Stands for a line whose full bytes were let go: it has a length of 5000 and a shortened hex
  // text, but bytes is null. It is put straight into the model, past the camera.
  std::vector<camera::TrafficLine> gone(1);
  gone[0].direction = camera::LineDirection::received;
  gone[0].length = 5000;
  gone[0].hex = "01 02 03 …";
  gone[0].reading = "older";
  tap->model().append(gone, nullptr);

  const camera::TrafficLine *longReply = nullptr;
  for (const camera::TrafficLine *line : tap->model().allLines())
    if (line->direction == camera::LineDirection::received && line->length == 32) longReply = line;
  QVERIFY(longReply && longReply->bytes);
  const QByteArray fullHex =
      QByteArray::fromStdString(camera::hexText(longReply->bytes->data(), 32, 32));
  // Makes sure the row's own hex really is cut short. If it weren't, finding the full hex in the
  // file would prove nothing.
  QVERIFY(!QByteArray::fromStdString(longReply->hex).contains(fullHex));

  for (const QString name : {"traffic.txt", "traffic.csv"}) {
    QByteArray saved;
    QVERIFY(saveAs(name, saved));
    QVERIFY2(saved.contains(fullHex), saved.constData());
    // The shown beginning is written with the mark after it, so a reader of the file can tell a
    // shortened line from a complete one.
    QVERIFY2(saved.contains(QStringLiteral("01 02 03 … [完整字节已不再保留]").toUtf8()), saved.constData());
  }
}

// Its column widths come back when it opens again, and at its default size
// the reading is on screen with room for it.
void TrafficMonitorTest::itsColumnsAreRememberedAndTheReadingShows() {
  heartbeat();
  QVERIFY(waitForRows(2));
  const int reading = table()->model()->columnCount() - 1;
  // Row 0 is the port's note, so row 1 is the heartbeat request.
  const QString text = table()->model()->index(1, reading).data().toString();
  // The left edge of the column plus the width of the text must lie within the visible part, so
  // the reading can be read without scrolling.
  QVERIFY(table()->columnViewportPosition(reading) + table()->fontMetrics().horizontalAdvance(text) <=
          table()->viewport()->width());
  QVERIFY(table()->columnWidth(reading) >= table()->fontMetrics().horizontalAdvance(text));

  table()->setColumnWidth(5, 333);
  monitor->close();
  // Closing destroys the monitor, possibly not until the event loop runs, hence the repeated
  // check. From here until openMonitor returns, the monitor pointer must not be used.
  QTRY_VERIFY(!drive.window->findChild<TrafficMonitor *>());
  QVERIFY(openMonitor());
  QCOMPARE(table()->columnWidth(5), 333);
}

void TrafficMonitorTest::theMonitorOutlivesThePort() {
  heartbeat();
  QVERIFY(waitForRows(2));
  // The same button closes the open port and, on the next click, opens it again.
  drive.click("btn_open");
  QVERIFY(!drive.portOpen());
  QVERIFY(monitor->isVisible());
  drive.click("btn_open");
  QVERIFY(drive.portOpen());
  heartbeat();
  // Two rows from before the port was closed and two from after: closing it doesn't empty the
  // monitor.
  QVERIFY(waitForRows(4));
  QVERIFY(drive.window->findChild<TrafficMonitor *>() == monitor);
  QStringList notes;
  // Just the first word of each note is kept, because the opening note goes on with the port's
  // path.
  for (const Row &row : rows())
    if (row.direction == QStringLiteral("注")) notes << row.reading.section(' ', 0, 0);
  QCOMPARE(notes, (QStringList{"串口已打开", "串口已关闭", "串口已打开"}));
  QVERIFY(trafficRows().back().reading.contains(QStringLiteral("数据 01 · 校验正确")));
}

void TrafficMonitorTest::theOldestLinesAreDroppedAndSaid() {
  auto *tap = drive.window->findChild<TrafficTap *>();
  QVERIFY(tap);
  auto *dropped = part<QLabel>("label_dropped");
  QVERIFY(dropped->text().isEmpty());
  std::vector<camera::TrafficLine> lines(TrafficModel::kMaxLines + 5);
  for (size_t i = 0; i < lines.size(); ++i) {
    lines[i].direction = camera::LineDirection::received;
    lines[i].reading = std::to_string(i);
    lines[i].bytes = std::make_shared<const camera::Bytes>(1000, 0x11);
  }
  tap->model().append(lines, nullptr);
  QCOMPARE(tap->model().rowCount(), int(TrafficModel::kMaxLines));
  QCOMPARE(tap->model().line(0).reading, std::string("5"));
  // At least five and not exactly five, since the port's note was in the model before and goes as
  // well.
  QVERIFY(tap->model().dropped() >= 5);
  QVERIFY2(dropped->text().startsWith(QStringLiteral("已丢弃较早的")), qPrintable(dropped->text()));
  // The full bytes of only the newest lines are kept.
  size_t kept = 0;
  for (int r = 0; r < tap->model().rowCount(); ++r)
    if (tap->model().line(r).bytes) kept += tap->model().line(r).bytes->size();
  // Full bytes have a bound of their own, apart from the number of lines. At 1000 bytes a line it
  // is reached first, so the oldest lines that remain have lost their bytes while the newest still
  // has them.
  QVERIFY(kept <= TrafficModel::kBytesKept);
  QVERIFY(tap->model().line(tap->model().rowCount() - 1).bytes);
  QVERIFY(!tap->model().line(0).bytes);
}

void TrafficMonitorTest::theLogFolderOpens() {
  QTemporaryDir data;
  // Sends the log folder into a temporary directory, so the test doesn't touch the user's own
  // data.
  qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
  QList<QUrl> opened;
  {
    testsupport::UrlCatcher catcher;
    drive.trigger("actionOpenLogFolder");
    // Copied out before the catcher goes at the end of the block.
    opened = catcher.urls;
  }
  // The folder follows the environment variable, so it has to be asked for before the variable is
  // removed.
  const QString expected = SessionLog::defaultFolder();
  qunsetenv("XDG_DATA_HOME");
  // Without this check the comparison below would also pass if both sides ignored the variable.
  QVERIFY(expected.startsWith(data.path()));
  QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(expected)}));
}

void TrafficMonitorTest::theSessionLogHoldsTheRunsTraffic() {
  QTemporaryDir data;
  qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
  QString path;
  {
    // The log lives just for this block, so the file is read after it has been closed. It must
    // exist before the heartbeat, and the port is closed while it still runs so that the closing
    // note gets in.
    SessionLog log;
    path = log.currentFile();
    QVERIFY(path.startsWith(SessionLog::defaultFolder()));
    heartbeat();
    QVERIFY(waitForRows(2));
    drive.click("btn_open");
  }
  qunsetenv("XDG_DATA_HOME");
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  QVERIFY2(text.contains(QStringLiteral("  发  testHeartBeat  11  AA 5A 01 01 01 00 00 00 00 5E FA  heartbeat")), qPrintable(text));
  QVERIFY(text.contains(QStringLiteral("  收  testHeartBeat  11  AA 5A 01 01 01 00 00 00 01")));
  // The diagnostic lines of the run too: the main window's and the camera layer's.
  QVERIFY(text.contains(QStringLiteral("  true\n")));
  QVERIFY(text.contains(QStringLiteral("  in ~CameraSp\n")));
  QVERIFY(text.contains(QStringLiteral("串口已关闭")));
}

void TrafficMonitorTest::theSessionLogStaysTextWhateverTheCameraSends() {
  QTemporaryDir data;
  qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
  // The literal is split before the 1 because a hex escape takes as many hex digits as follow:
  // \x7f1 would be read as a single character out of range.
  drive.sim->withState([](sim::CameraState &s) { s.appVersion = "V\x1b]0;owned\x07\x7f" "1"; });
  QString path;
  {
    SessionLog log;
    path = log.currentFile();
    drive.press("btn_appversion");
    // The text reaches the label first, which shows that the camera really sent these characters
    // and that the tool took them in.
    QTRY_VERIFY(drive.widget<QLabel>("tv_appversion")->text().contains(QStringLiteral("owned")));
    QVERIFY(waitForRows(6));
  }
  qunsetenv("XDG_DATA_HOME");
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  // The three control characters are written out as \x1b, \x07 and \x7f, while the plain text
  // around them stays as it is.
  QVERIFY2(text.contains("V\\x1b]0;owned\\x07\\x7f1"), text.constData());
  // The cast matters: where char is signed, the bytes of the Chinese text are negative and would
  // fail the comparison with 0x20. Line feed is the one control character allowed.
  for (char c : text) QVERIFY2(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F), text.constData());
}

void TrafficMonitorTest::aLogFolderNoFileManagerOpensIsShownInABox() {
  QTemporaryDir data, emptyPath;
  // Kept so that it can be put back right after the trigger, ahead of the checks, which leave the
  // function when they fail.
  const QByteArray path = qgetenv("PATH");
  qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
  // No program to start a file manager with.
  qputenv("PATH", emptyPath.path().toLocal8Bit());
  drive.trigger("actionOpenLogFolder");
  qputenv("PATH", path);
  const QString expected = SessionLog::defaultFolder();
  qunsetenv("XDG_DATA_HOME");
  QVERIFY(expected.startsWith(data.path()));
  // The folder's path is part of the message, so the operator can still find the logs by hand. The
  // box may come up later than the trigger, hence the repeated comparison.
  QTRY_COMPARE(boxes->texts(), QStringList{QStringLiteral("无法打开文件管理器，文件夹位于：\n") +
                                           QDir::toNativeSeparators(expected)});
}

CAMERA_QTEST_MAIN(TrafficMonitorTest)
#include "trafficmonitor_test.moc"
