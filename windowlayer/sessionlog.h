// The session log: each run of the tool keeps its diagnostic lines (the
// camera layer's and Qt's messages) and its traffic in files of its own in the
// application data folder, so that a technician can send them to a colleague.
// The lines still go where they went before (standard output, Qt's handler).
// In the file, control characters are escaped (\x00), so it stays text.
//
// Files are named camera-tool-YYYYMMDD-HHMMSS-PID-NNN.log after the run's
// start, its process id and a part number: two tools never share a file. A
// part holds at most maxFileBytes, then the next part begins; only the newest
// maxFiles files of the folder are kept. A write that fails never reaches the
// caller: it is reported once and the log stops for the run.
#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>
#include <QWidget>
#include <functional>
#include <mutex>
#include <string>

class SessionLog {
 public:
  static constexpr qint64 kMaxFileBytes = qint64(20) << 20;
  static constexpr int kMaxFiles = 20;
  using Report = std::function<void(const std::string &text)>;

  // Starts this run's first file and takes the camera layer's log sink and
  // Qt's message handler while it lives. report receives the one failure
  // report (standard output when empty). One at a time.
  explicit SessionLog(const QString &folder = defaultFolder(), qint64 maxFileBytes = kMaxFileBytes,
                      int maxFiles = kMaxFiles, Report report = {});
  ~SessionLog();
  SessionLog(const SessionLog &) = delete;
  SessionLog &operator=(const SessionLog &) = delete;

  // QStandardPaths::AppLocalDataLocation.
  static QString defaultFolder();
  // The log of this run; null when none.
  static SessionLog *active();
  // Opens the folder of the active log (or the default one) in the desktop's
  // file manager, or shows its path over parent when none starts.
  static void openFolder(QWidget *parent);

  QString folder() const { return folder_; }
  QString currentFile() const;
  bool failed() const;
  // One line; from any thread.
  void write(const std::string &line);
  // A diagnostic line: the wall-clock time before it.
  void writeDiagnostic(const std::string &line);

 private:
  bool openPart();
  void prune();
  void fail(const QString &what);

  const QString folder_;
  const qint64 maxFileBytes_;
  const int maxFiles_;
  const Report report_;
  const QString stem_;
  mutable std::mutex mutex_;
  QFile file_;
  qint64 written_ = 0;
  int part_ = 0;
  bool failed_ = false;
  QtMessageHandler previousHandler_ = nullptr;
};
