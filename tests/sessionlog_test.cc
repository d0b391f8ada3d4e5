// The session log: the diagnostic lines of a run in its file (and still where
// they went before), a new part at the size bound, only the newest files kept,
// and a folder that cannot be written reported once without touching the tool.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "camera/cameralog.h"
#include "support/qtestmain.h"
#include "support/qtlogcapture.h"
#include "windowlayer/sessionlog.h"

namespace {

// Only the files of the log's naming pattern count, so notes.txt is left out. Names carry date,
// time, process id and a zero-padded part number, so sorting by name puts the parts of a run in
// order.
QStringList logFiles(const QString &folder) {
  return QDir(folder).entryList({"camera-tool-*.log"}, QDir::Files, QDir::Name);
}

// A file that cannot be opened reads as empty, so the caller's content checks fail on it.
QByteArray contents(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Each test, and each data row, gets its own temporary folder from init, and the SessionLog
// objects live inside the test bodies, so they are gone before cleanup removes the folder with its
// files.
class SessionLogTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
  }
  void cleanup() { folder.reset(); }

  void diagnosticLinesGoToTheFileAndWhereTheyWentBefore();
  void aNewPartBeginsAtTheSizeBound();
  void onlyTheNewestFilesAreKept();
  void controlCharactersAreEscaped();
  void aFolderThatCannotBeWrittenIsReportedOnce_data();
  void aFolderThatCannotBeWrittenIsReportedOnce();

 private:
  // This subfolder does not exist at first: the log has to make it, and a test can put a file in
  // its place.
  QString logFolder() const { return folder->path() + "/logs"; }
  std::unique_ptr<QTemporaryDir> folder;
};

void SessionLogTest::diagnosticLinesGoToTheFileAndWhereTheyWentBefore() {
  testsupport::QtLogCapture before;
  QString path;
  {
    // The inner scope ends the log before its file is read and before the line that must no longer
    // reach it.
    SessionLog log(logFolder());
    path = log.currentFile();
    QCOMPARE(SessionLog::active(), &log);
    // The name ends in the process id and a three-digit part number: process 4242 begins with
    // "-4242-001.log".
    QVERIFY(QFileInfo(path).fileName().endsWith(
        QStringLiteral("-%1-001.log").arg(QCoreApplication::applicationPid())));
    camera::logLine("recv size:11");
    qDebug() << "Application version:" << "0.2.1";
    log.write("traffic line");
  }
  QCOMPARE(SessionLog::active(), nullptr);
  qDebug() << "after the log";
  QVERIFY(before.has("Application version: 0.2.1"));
  QVERIFY(before.has("after the log"));
  const QByteArray text = contents(path);
  // Lines from logLine and qDebug stand after a prefix that ends in two spaces; write puts its
  // text at the very start of a line.
  QVERIFY2(text.contains("  recv size:11\n"), text.constData());
  QVERIFY(text.contains("  Application version: 0.2.1\n"));
  QVERIFY(text.contains("\ntraffic line\n"));
  QVERIFY(!text.contains("after the log"));
}

void SessionLogTest::aNewPartBeginsAtTheSizeBound() {
  const qint64 bound = 100;
  std::vector<std::string> written;
  {
    SessionLog log(logFolder(), bound);
    for (int i = 0; i < 10; ++i) {
      // One digit keeps the lines equally long: 5 + 1 + 20 = 26 bytes, 27 with the newline. Three
      // make 81, a fourth would make 108, so ten lines fall into parts of 3, 3, 3 and 1.
      written.push_back("line " + std::to_string(i) + std::string(20, 'x'));
      log.write(written.back());
    }
  }
  const QStringList files = logFiles(logFolder());
  // Three lines of 27 bytes fit in a part of 100.
  QCOMPARE(files.size(), 4);
  QByteArray all;
  for (int i = 0; i < files.size(); ++i) {
    QVERIFY(files[i].endsWith(QStringLiteral("-%1.log").arg(i + 1, 3, 10, QChar('0'))));
    const QByteArray part = contents(QDir(logFolder()).filePath(files[i]));
    QVERIFY(part.size() <= bound);
    all += part;
  }
  // Joined in part order, the files must give back the lines byte for byte: none lost, repeated or
  // reordered where a part changes.
  QByteArray expected;
  for (const std::string &line : written) expected += QByteArray::fromStdString(line) + '\n';
  QCOMPARE(all, expected);
}

void SessionLogTest::onlyTheNewestFilesAreKept() {
  QVERIFY(QDir().mkpath(logFolder()));
  // All four are created now, so only the dates in their names tell their age; they are listed
  // oldest first.
  const QStringList older{"camera-tool-20200101-000000-7-001.log", "camera-tool-20200101-000000-7-002.log",
                          "camera-tool-20210101-000000-8-001.log", "camera-tool-20220101-000000-9-001.log"};
  for (const QString &name : older + QStringList{"notes.txt"}) {
    QFile file(QDir(logFolder()).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  {
    // Parts of 10 bytes, three files kept. "first part" is 11 bytes with its newline, so a line
    // longer than the bound still gets written, in a part of its own.
    SessionLog log(logFolder(), 10, 3);
    log.write("first part");
    log.write("second part");
  }
  const QStringList files = logFiles(logFolder());
  QCOMPARE(files.size(), 3);
  // Four older files and two new parts make six; the three oldest go, which leaves the one of 2022
  // and both parts.
  QCOMPARE(files[0], older.last());
  QVERIFY(files[1].endsWith("-001.log") && files[2].endsWith("-002.log"));
  QVERIFY(QFile::exists(QDir(logFolder()).filePath("notes.txt")));
}

// A NUL or an escape sequence a camera sent stays text in the file.
void SessionLogTest::controlCharactersAreEscaped() {
  QString path;
  {
    SessionLog log(logFolder());
    path = log.currentFile();
    // The length is given because a plain literal would end at the NUL. The bytes c2 9b are the
    // UTF-8 form of a control character and are escaped too, while the Chinese text after them
    // stays readable.
    camera::logLine(std::string("sn:AB\0\x1b[2J\r\x7f\xc2\x9b", 14) + "版本");
    // The newline inside the text is escaped as well, so one write stays one line in the file.
    log.write(std::string("line\0two\nthree", 14));
  }
  const QByteArray text = contents(path);
  QVERIFY2(text.contains("  sn:AB\\x00\\x1b[2J\\x0d\\x7f\\xc2\\x9b" "\xe7\x89\x88\xe6\x9c\xac\n"), text.constData());
  QVERIFY(text.contains("\nline\\x00two\\x0athree\n"));
  // Where char is signed, the bytes of the Chinese text are negative; without the cast they would
  // fail this check.
  for (char c : text) QVERIFY2(c == '\n' || static_cast<unsigned char>(c) >= 0x20, text.constData());
  QVERIFY(!text.contains("\x7f"));
}

void SessionLogTest::aFolderThatCannotBeWrittenIsReportedOnce_data() {
  QTest::addColumn<bool>("fromTheStart");
  QTest::newRow("at the start") << true;
  QTest::newRow("at the next part") << false;
}

void SessionLogTest::aFolderThatCannotBeWrittenIsReportedOnce() {
  QFETCH(bool, fromTheStart);
  // A file where the folder should be: it cannot be made.
  auto blockFolder = [this] {
    QDir(logFolder()).removeRecursively();
    QFile blocker(logFolder());
    return blocker.open(QIODevice::WriteOnly);
  };
  if (fromTheStart) QVERIFY(blockFolder());
  std::vector<std::string> reports;
  // The reports vector is declared before the log, so it outlives the callback that fills it.
  SessionLog log(logFolder(), 50, SessionLog::kMaxFiles,
                 [&reports](const std::string &text) { reports.push_back(text); });
  QCOMPARE(log.failed(), fromTheStart);
  if (!fromTheStart) {
    // These 8 bytes and the first 31-byte line of the loop make 39 of 50. The logLine text after
    // them needs at least 15 more, so the next part is already due in the first round and meets
    // the blocked folder.
    log.write("written");
    QVERIFY(blockFolder());
  }
  for (int i = 0; i < 20; ++i) {
    log.write(std::string(30, 'x'));
    camera::logLine("still logged");
    qDebug() << "still debugged";
  }
  QVERIFY(log.failed());
  QCOMPARE(reports.size(), size_t{1});
  // Searching backwards from position 0 tests for a prefix; what follows the folder in the report
  // is left open.
  QVERIFY2(reports[0].rfind("会话日志写入失败: " + logFolder().toStdString(), 0) == 0, reports[0].c_str());
}

CAMERA_QTEST_MAIN(SessionLogTest)
#include "sessionlog_test.moc"
