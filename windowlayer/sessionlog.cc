/*
 * Brings two sources into one file: the camera layer's sink and Qt's message handler, both
 * installed by the constructor and taken off by the destructor, end in writeDiagnostic, which puts
 * the time before the line and calls write. write escapes the line, goes on to the next part when
 * the current one would grow too large, and flushes. mutex_ guards the file and its counters; the
 * first failure sets failed_, after which write drops its lines.
 */
#include "windowlayer/sessionlog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <atomic>
#include <cstdio>

#include "camera/cameralog.h"
#include "camera/controlescape.h"
#include "windowlayer/folderopener.h"

namespace {

const char *const kPrefix = "camera-tool-";

std::atomic<SessionLog *> &activeLog() {
  static std::atomic<SessionLog *> log{nullptr};
  return log;
}

QtMessageHandler &previousHandler() {
  static QtMessageHandler handler = nullptr;
  return handler;
}

// Set while this thread writes: a message Qt raises meanwhile is not written
// (it would wait for the lock this thread holds).
thread_local bool writing = false;

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  if (QtMessageHandler previous = previousHandler())
    previous(type, context, message);
  else
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  if (SessionLog *log = activeLog().load())
    log->writeDiagnostic(qFormatLogMessage(type, context, message).toStdString());
}

}  // namespace

SessionLog::SessionLog(const QString &folder, qint64 maxFileBytes, int maxFiles, Report report)
    : folder_(folder),
      maxFileBytes_(maxFileBytes),
      maxFiles_(maxFiles),
      report_(report ? std::move(report) : Report(camera::writeToStandardOutput)),
      stem_(kPrefix + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + "-" +
            QString::number(QCoreApplication::applicationPid())) {
  {
    // The first part is opened before the sink and the handler are installed, so a failure here is
    // reported before any line can arrive. The object stays usable then; its writes do nothing.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!openPart()) fail(QDir(folder_).filePath(stem_));
  }
  activeLog().store(this);
  camera::setLogSink([this](const std::string &line) {
    camera::writeToStandardOutput(line);
    writeDiagnostic(line);
  });
  previousHandler() = qInstallMessageHandler(messageHandler);
}

SessionLog::~SessionLog() {
  // The handler and the sink, which holds this, are taken off before the log stops being the
  // active one.
  qInstallMessageHandler(previousHandler());
  previousHandler() = nullptr;
  camera::setLogSink({});
  activeLog().store(nullptr);
}

QString SessionLog::defaultFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation); }

SessionLog *SessionLog::active() { return activeLog().load(); }

void SessionLog::openFolder(QWidget *parent) {
  const QString folder = active() ? active()->folder() : defaultFolder();
  QDir().mkpath(folder);
  openFolderOrShowPath(parent, folder);
}

QString SessionLog::currentFile() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return file_.fileName();
}

bool SessionLog::failed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failed_;
}

void SessionLog::writeDiagnostic(const std::string &line) {
  write(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")).toStdString() + "  " + line);
}

void SessionLog::write(const std::string &line) {
  if (writing) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (failed_) return;
  writing = true;
  struct Done {
    ~Done() { writing = false; }
  } done;
  // Whatever the camera sent stays text: a NUL or an escape sequence in a
  // line would make the file binary to the tools that read it.
  const std::string text = camera::escapeControls(line) + '\n';
  const qint64 size = static_cast<qint64>(text.size());
  // With a limit of 100 and 90 written, 10 more bytes still fit and 11 begin a new part. An empty
  // part takes a line of any length whole, since a new part would not help.
  if (written_ > 0 && written_ + size > maxFileBytes_) {
    file_.close();
    ++part_;
    if (!openPart()) {
      fail(file_.fileName());
      return;
    }
  }
  if (file_.write(text.data(), size) != size || !file_.flush()) {
    fail(file_.fileName() + ": " + file_.errorString());
    return;
  }
  written_ += size;
}

bool SessionLog::openPart() {
  written_ = 0;
  // part_ counts from 0 and the name from 1: the first part ends in -001.log. NewOnly makes open
  // fail rather than overwrite an existing file.
  file_.setFileName(QDir(folder_).filePath(stem_ + QStringLiteral("-%1.log").arg(part_ + 1, 3, 10, QChar('0'))));
  if (!QDir().mkpath(folder_) || !file_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  prune();
  return true;
}

void SessionLog::prune() {
  QDir dir(folder_);
  QStringList files = dir.entryList({QString(kPrefix) + "*.log"}, QDir::Files, QDir::Name);
  // The current file is taken out of the list so that it can't be removed; with maxFiles_ 20, up
  // to 19 others stay. Sorted by name, the earliest start time comes first.
  files.removeAll(QFileInfo(file_.fileName()).fileName());
  // The newest files, this one among them, stay.
  while (files.size() > maxFiles_ - 1) dir.remove(files.takeFirst());
}

void SessionLog::fail(const QString &what) {
  failed_ = true;
  file_.close();
  // Runs with mutex_ held: report_ must not call failed() or currentFile(), which would lock it
  // again.
  report_("会话日志写入失败: " + what.toStdString());
}
