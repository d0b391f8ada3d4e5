// The main window's port list: each port shown as its name followed by what
// it is (in the drop-down and as its tooltip), the name itself carried as the
// item's data (Qt::UserRole), so that only the name reaches the open.
//
// The list is read on a worker, never on the interface thread: once at
// start-up, each time the drop-down opens, and every pollInterval while
// polling (the port closed). The operator's choice stays chosen while that
// port is listed; a port that went away leaves the list. The port last chosen
// (picked by the operator, or opened) is remembered between runs and chosen
// again at start-up when it is listed.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <vector>

#include "serial/serial.h"

class QComboBox;
class WindowWorkers;

class PortChoice : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kPollInterval{1000};

  // box is the window's port combo box; parent is the window (whose workers
  // read the list). Starts the first reading.
  PortChoice(QComboBox *box, QObject *parent);
  ~PortChoice() override;

  // The name of the chosen port; empty while none is listed.
  QString chosenPort() const;
  // True once the first reading is shown.
  bool listed() const { return firstShown; }
  // The port opened: it is remembered as the last chosen.
  void remember(const QString &port);
  // While the port is closed the list is polled; while open it is left as it is.
  void setPolling(bool on);
  // Tests shorten or lengthen it.
  void setPollInterval(std::chrono::milliseconds interval);

  // What the operator is told of a failed open: why, in Chinese, by the
  // failure read from the system's error code (never from the text), with
  // the serial layer's text below it.
  static QString openFailureText(serial::OpenFailure failure, const QString &serialText);

  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void readList();
  void show(const std::vector<serial::SerialPortEntry> &ports);
  void showTooltip();

  QComboBox *box;
  std::shared_ptr<WindowWorkers> workers;
  QTimer poll;
  bool reading = false;
  bool readAgain = false;
  bool firstShown = false;
};
