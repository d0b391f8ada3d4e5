/*
 * Keeps a combo box in step with the serial ports that are present. The constructor, the timer and
 * the drop-down's show event all call readList, which has a worker list the ports and passes the
 * result to show. That merges the list into the box row by row, keeps a chosen port that vanished
 * and, the first time, restores the remembered one. The result callback changes widgets and the
 * reading flags without a lock, so it has to run on the interface thread.
 */
#include "app/portchoice.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QSettings>
#include <algorithm>

#include "camera/operatortext.h"
#include "windowlayer/windowworkers.h"

namespace {

// Beside the other remembered choices of the tool, in the platform's own place.
const char kRememberedPortKey[] = "serial/port";
// Set on the entry kept for a chosen port that went away.
constexpr int kGoneRole = Qt::UserRole + 1;

QString withDescription(const QString &name, const std::string &description) {
  return description.empty() ? name : name + QStringLiteral(" — ") + QString::fromStdString(description);
}

QString itemText(const serial::SerialPortEntry &entry) {
  const QString name = PortChoice::shortName(QString::fromStdString(entry.portName));
  return entry.kind == serial::PortKind::other ? name + QCoreApplication::translate("PortChoice", " — 系统串口")
                                               : withDescription(name, camera::portDescription(entry));
}

QString itemTooltip(const serial::SerialPortEntry &entry) {
  return withDescription(QString::fromStdString(entry.portName), camera::portDescription(entry));
}

}  // namespace

PortChoice::PortChoice(QComboBox *box, QObject *parent)
    : QObject(parent), box(box), workers(WindowWorkers::create(this)) {
  // Every way of opening the drop-down shows its frame.
  box->view()->window()->installEventFilter(this);
  // activated comes from the operator's picks only, not from setCurrentIndex, so the selections
  // show makes never overwrite the remembered port.
  connect(box, &QComboBox::activated, this, [this](int index) {
    remember(this->box->itemData(index).toString());
    dropGoneEntries();
  });
  connect(box, &QComboBox::currentIndexChanged, this, &PortChoice::showTooltip);
  poll.setInterval(kPollInterval);
  connect(&poll, &QTimer::timeout, this, &PortChoice::readList);
  poll.start();
  readList();
}

// The callback of a reading captures this, so the workers are waited for while the members still
// exist.
PortChoice::~PortChoice() {
  workers->windowGone();
  workers->waitForAll();
}

QString PortChoice::chosenPort() const { return box->currentData().toString(); }

void PortChoice::remember(const QString &port) { QSettings().setValue(kRememberedPortKey, port); }

void PortChoice::setPollInterval(std::chrono::milliseconds interval) { poll.setInterval(interval); }

bool PortChoice::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Show && watched == box->view()->window()) readList();
  return QObject::eventFilter(watched, event);
}

void PortChoice::readList() {
  // One reading at a time; a request meanwhile reads once more afterwards,
  // so that a drop-down opened during a reading shows what is there now.
  if (reading) {
    // Requests during a reading collapse into one: three of them still cause a single further
    // reading.
    readAgain = true;
    return;
  }
  reading = true;
  workers->start([] { return serial::listSerialPorts(); },
                 [this](std::vector<serial::SerialPortEntry> ports) {
                   // Cleared before the readList below, which would otherwise only set readAgain
                   // and start nothing.
                   reading = false;
                   show(std::move(ports));
                   if (!readAgain) return;
                   readAgain = false;
                   readList();
                 });
}

void PortChoice::show(std::vector<serial::SerialPortEntry> ports) {
  // Stable, so both groups keep the listing's order: other A, USB B, other C becomes B, A, C.
  std::stable_partition(ports.begin(), ports.end(),
                        [](const serial::SerialPortEntry &p) { return p.kind != serial::PortKind::other; });
  struct Item {
    QString name, text, tooltip;
    bool gone = false;
  };
  std::vector<Item> items;
  for (const serial::SerialPortEntry &port : ports)
    items.push_back({QString::fromStdString(port.portName), itemText(port), itemTooltip(port)});
  // Taken before any row is removed, because removing the current row moves the selection to
  // another port.
  const QString chosen = chosenPort();
  const bool chosenListed =
      std::any_of(items.begin(), items.end(), [&](const Item &item) { return item.name == chosen; });
  if (firstShown && !chosen.isEmpty() && !chosenListed) {
    const QString gone = tr(" — 已断开");
    items.push_back({chosen, shortName(chosen) + gone, chosen + gone, true});
    // The current row still carries its mark from the previous showing: unset when the port has
    // just gone, set on later polls, so the signal comes once.
    if (!box->itemData(box->currentIndex(), kGoneRole).toBool()) emit portGone(chosen);
  }

  // Items are updated in place, so that an open drop-down keeps its place
  // and the chosen item stays chosen.
  for (int i = box->count() - 1; i >= 0; --i) {
    const QString name = box->itemData(i).toString();
    if (std::none_of(items.begin(), items.end(), [&](const Item &item) { return item.name == name; }))
      box->removeItem(i);
  }
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    // Rows before i already match items. With rows A, B and items B, A, B is found at 1, taken out
    // and inserted at 0; A is then at 1 and only gets its text renewed.
    const Item &item = items[i];
    const int at = box->findData(item.name);
    if (at == i) {
      box->setItemText(i, item.text);
    } else {
      if (at >= 0) box->removeItem(at);
      box->insertItem(i, item.text, item.name);
    }
    box->setItemData(i, item.tooltip, Qt::ToolTipRole);
    // Written on every pass, so a port that came back loses its mark.
    box->setItemData(i, item.gone, kGoneRole);
  }

  if (!firstShown) {
    firstShown = true;
    const int remembered = box->findData(QSettings().value(kRememberedPortKey).toString());
    // When the remembered port is not listed, the box keeps the row it selected itself as it was
    // filled.
    if (remembered >= 0) box->setCurrentIndex(remembered);
    qDebug().noquote() << "init port:" << chosenPort();
  } else if (box->findData(chosen) >= 0) {
    // Moving a row by removing and inserting it loses the selection; this puts it back.
    box->setCurrentIndex(box->findData(chosen));
  }
  // A row's tooltip can change while the index stays the same, and currentIndexChanged is then not
  // emitted.
  showTooltip();
  emit listShown();
}

void PortChoice::dropGoneEntries() {
  // Goes from the end, so that a removal does not shift rows still to be visited.
  for (int i = box->count() - 1; i >= 0; --i)
    if (i != box->currentIndex() && box->itemData(i, kGoneRole).toBool()) box->removeItem(i);
}

void PortChoice::showTooltip() { box->setToolTip(box->itemData(box->currentIndex(), Qt::ToolTipRole).toString()); }

QString PortChoice::shortName(const QString &port) {
  // For "/dev/ttyUSB0" the last slash is at 4, so the name starts at 5; without a slash
  // lastIndexOf gives -1 and "COM3" stays whole.
  return port.mid(port.lastIndexOf(QLatin1Char('/')) + 1);
}

QString PortChoice::openFailureText(serial::OpenFailure failure, const QString &serialText) {
  QString why;
  switch (failure) {
    case serial::OpenFailure::noSuchPort: why = tr("串口不存在"); break;
    case serial::OpenFailure::permissionDenied:
      why = tr("没有权限打开串口：请把用户加入设备所属的组（通常是 dialout），然后重新登录");
      break;
    case serial::OpenFailure::busy: why = tr("串口被其他程序占用"); break;
    case serial::OpenFailure::deniedOrBusy: why = tr("拒绝访问，可能被其他程序占用"); break;
    case serial::OpenFailure::other: return serialText;
  }
  return why + QLatin1Char('\n') + serialText;
}
