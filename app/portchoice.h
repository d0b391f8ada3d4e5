// The main window's port list: each port shown as its short name (the last
// part of its path) followed by what it is, "camera-sim-2 — 模拟摄像头",
// "ttyUSB0 — FT232R USB UART, FTDI"; its tooltip holds the whole name it
// opens by. The name itself is carried as the item's data (Qt::UserRole), so
// that only the name reaches the open. Simulated cameras and USB adapters come
// first, in the listing's order; any other serial device (the machine's own
// UARTs, its console among them) comes last, as "系统串口".
//
// The list is read on a worker, never on the interface thread: once at
// start-up, each time the drop-down opens, and every pollInterval, the port
// open or not. The operator's choice stays chosen: a chosen port that went
// away stays as "ttyUSB0 — 已断开" until the operator chooses another (the
// list never moves to another device by itself), and portGone tells of it.
// Other ports that went away leave the list. The port last chosen (picked by
// the operator, or opened) is remembered between runs and chosen again at
// start-up when it is listed.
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
  // Tests shorten or lengthen it.
  void setPollInterval(std::chrono::milliseconds interval);

  // What the operator is told of a failed open: why, in Chinese, by the
  // failure read from the system's error code (never from the text), with
  // the serial layer's text below it.
  static QString openFailureText(serial::OpenFailure failure, const QString &serialText);
  // The last part of a port's name: "camera-sim-2", "ttyUSB0", "COM3".
  static QString shortName(const QString &port);

  bool eventFilter(QObject *watched, QEvent *event) override;

 signals:
  // The chosen port was listed and is no longer: once for each time it goes.
  void portGone(const QString &port);
  // A reading of the list is shown (each poll's too).
  void listShown();

 private:
  void readList();
  void show(std::vector<serial::SerialPortEntry> ports);
  void showTooltip();
  // Removes the entries of ports gone that are no longer chosen.
  void dropGoneEntries();

  QComboBox *box;
  std::shared_ptr<WindowWorkers> workers;
  QTimer poll;
  bool reading = false;
  bool readAgain = false;
  bool firstShown = false;
};
