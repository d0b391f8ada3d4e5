/*
 * Keeps a combo box in step with the serial ports the system lists. Construction, the poll timer
 * and the drop-down's opening all lead to readList(), which enumerates on a worker and passes the
 * result to show(). There the items are matched to ports by their data, the bare port name, and
 * the selection is restored. The reading and readAgain flags keep readings from overlapping;
 * settings hold the last chosen name.
 */
#include "app/portchoice.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QSettings>
#include <algorithm>

#include "windowlayer/windowworkers.h"

namespace {

// Beside the other remembered choices of the tool, in the platform's own place.
const char kRememberedPortKey[] = "serial/port";

QString itemText(const serial::SerialPortEntry &entry) {
  const QString name = QString::fromStdString(entry.portName);
  const std::string description = serial::describePort(entry);
  return description.empty() ? name : name + QStringLiteral(" — ") + QString::fromStdString(description);
}

}  // namespace

PortChoice::PortChoice(QComboBox *box, QObject *parent)
    : QObject(parent), box(box), workers(WindowWorkers::create(this)) {
  // Every way of opening the drop-down shows its frame.
  box->view()->window()->installEventFilter(this);
  // activated fires for the operator's picks only, so selections made by show() do not overwrite
  // the remembered port.
  connect(box, &QComboBox::activated, this, [this](int index) { remember(this->box->itemData(index).toString()); });
  connect(box, &QComboBox::currentIndexChanged, this, &PortChoice::showTooltip);
  poll.setInterval(kPollInterval);
  connect(&poll, &QTimer::timeout, this, &PortChoice::readList);
  readList();
}

PortChoice::~PortChoice() {
  // The callback in readList() captures this, so outstanding work must be settled before the
  // members are destroyed.
  workers->windowGone();
  workers->waitForAll();
}

QString PortChoice::chosenPort() const { return box->currentData().toString(); }

void PortChoice::remember(const QString &port) { QSettings().setValue(kRememberedPortKey, port); }

void PortChoice::setPolling(bool on) {
  if (on)
    poll.start();
  else
    poll.stop();
}

void PortChoice::setPollInterval(std::chrono::milliseconds interval) { poll.setInterval(interval); }

bool PortChoice::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Show && watched == box->view()->window()) readList();
  return QObject::eventFilter(watched, event);
}

void PortChoice::readList() {
  // One reading at a time; a request meanwhile reads once more afterwards,
  // so that a drop-down opened during a reading shows what is there now.
  if (reading) {
    readAgain = true;
    return;
  }
  reading = true;
  workers->start([] { return serial::listSerialPorts(); },
                 [this](const std::vector<serial::SerialPortEntry> &ports) {
                   reading = false;
                   show(ports);
                   if (!readAgain) return;
                   readAgain = false;
                   readList();
                 });
}

void PortChoice::show(const std::vector<serial::SerialPortEntry> &ports) {
  // Read before any removal, because removing the current item makes the box select another.
  const QString chosen = chosenPort();
  // Items are updated in place, so that an open drop-down keeps its place
  // and the chosen item stays chosen.
  for (int i = box->count() - 1; i >= 0; --i) {
    const QString name = box->itemData(i).toString();
    if (std::none_of(ports.begin(), ports.end(),
                     [&](const serial::SerialPortEntry &p) { return QString::fromStdString(p.portName) == name; }))
      box->removeItem(i);
  }
  for (int i = 0; i < static_cast<int>(ports.size()); ++i) {
    const QString name = QString::fromStdString(ports[i].portName);
    const QString text = itemText(ports[i]);
    // With A, C in the box and A, B, C listed, B is not found (-1) and goes in at 1; C, pushed to
    // 2, then matches its place. A port found elsewhere is taken out and inserted at i.
    const int at = box->findData(name);
    if (at == i) {
      box->setItemText(i, text);
    } else {
      if (at >= 0) box->removeItem(at);
      box->insertItem(i, text, name);
    }
    box->setItemData(i, text, Qt::ToolTipRole);
  }

  if (!firstShown) {
    firstShown = true;
    // Tried after the first reading only, even an empty one; findData gives -1 when the name is
    // not listed, and the box keeps its own selection.
    const int remembered = box->findData(QSettings().value(kRememberedPortKey).toString());
    if (remembered >= 0) box->setCurrentIndex(remembered);
    qDebug().noquote() << "init port:" << chosenPort();
  } else if (box->findData(chosen) >= 0) {
    box->setCurrentIndex(box->findData(chosen));
  }
  // New text on the current item does not emit currentIndexChanged, so the tooltip is refreshed
  // here.
  showTooltip();
}

void PortChoice::showTooltip() { box->setToolTip(box->currentText()); }

QString PortChoice::openFailureText(serial::OpenFailure failure, const QString &serialText) {
  QString why;
  switch (failure) {
    case serial::OpenFailure::noSuchPort: why = QStringLiteral("串口不存在"); break;
    case serial::OpenFailure::permissionDenied:
      why = QStringLiteral("没有权限打开串口：请把用户加入设备所属的组（通常是 dialout），然后重新登录");
      break;
    case serial::OpenFailure::busy: why = QStringLiteral("串口被其他程序占用"); break;
    case serial::OpenFailure::deniedOrBusy: why = QStringLiteral("拒绝访问，可能被其他程序占用"); break;
    // No known reason to put above it, so the serial text stands alone.
    case serial::OpenFailure::other: return serialText;
  }
  return why + QLatin1Char('\n') + serialText;
}
