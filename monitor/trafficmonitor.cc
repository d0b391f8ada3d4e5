/*
 * Shows the tap's model in a table through a filter and offers the operator's actions on it. Rows
 * selected in the view are filter rows, so copying and the byte dialog map them to source rows
 * before asking the model for a line. Saving goes to the model directly and so ignores both filter
 * and pause. The lines, the pause and the counters belong to the tap and outlast the window, so
 * the constructor reads their present state as well as connecting to their signals.
 */
#include "monitor/trafficmonitor.h"

#include <QCoreApplication>
#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "monitor/traffictap.h"
#include "ui_trafficmonitor.h"
#include "windowlayer/filedialogs.h"
#include "windowlayer/placeholderfit.h"
#include "windowlayer/sessionlog.h"
#include "windowlayer/windowsize.h"

namespace {

constexpr size_t kBytesPerRow = 16;
// Least widths in pixels, indexed by column; the last section of the table stretches whatever is
// set here.
const int kColumnWidths[] = {80, 95, 40, 120, 55, 250};
constexpr int kDirectionColumn = 2;
// Room beside a title or a word in its cell.
constexpr int kCellPadding = 10;

// Each row starts with the offset of its first byte in eight hex digits: 20 bytes give rows at
// 00000000 and 00000010, the second with 4 bytes.
QString bytesText(const camera::Bytes &bytes) {
  QString text;
  for (size_t at = 0; at < bytes.size(); at += kBytesPerRow) {
    const size_t n = std::min(kBytesPerRow, bytes.size() - at);
    text += QStringLiteral("%1  ").arg(at, 8, 16, QChar('0')) +
            QString::fromStdString(camera::hexText(bytes.data() + at, n, n)) + '\n';
  }
  return text;
}

// A line as it is saved: every byte the monitor still holds in its hex
// column, and a mark where it holds fewer than the line stands for.
camera::TrafficLine savedLine(const camera::TrafficLine &line) {
  // A copy, so the model's own line keeps its hex column.
  camera::TrafficLine saved = line;
  const size_t held = line.bytes ? line.bytes->size() : 0;
  if (held) saved.hex = camera::hexText(line.bytes->data(), held, held);
  // The line's length is compared with what is held. With a length of 5000 and 4096 bytes held,
  // the mark names the first 4096; with none held, the line's existing hex text stays and the
  // other mark follows it.
  if (line.direction != camera::LineDirection::note && held < line.length)
    saved.hex += held ? QCoreApplication::translate("TrafficMonitor", " [只保留前 %1 字节]").arg(held).toStdString()
                      : QCoreApplication::translate("TrafficMonitor", " [完整字节已不再保留]").toStdString();
  return saved;
}

}  // namespace

// The parameter hides the member of the same name, so lambdas that capture only this must write
// this->tap.
TrafficMonitor::TrafficMonitor(TrafficTap &tap, QWidget *parent)
    : QWidget(parent), ui(new Ui::TrafficMonitor), tap(tap) {
  ui->setupUi(this);
  filter.setSourceModel(&tap.model());
  ui->tv_traffic->setModel(&filter);
  ui->tv_traffic->verticalHeader()->hide();
  // Fixed heights spare the view from measuring rows, which matters with up to kMaxLines of them.
  ui->tv_traffic->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  ui->tv_traffic->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  ui->tv_traffic->horizontalHeader()->setStretchLastSection(true);
  // Each column at least as wide as its title, the direction's as its widest
  // word: the English ones are longer than the Chinese.
  const QHeaderView *header = ui->tv_traffic->horizontalHeader();
  for (int column = 0; column < int(std::size(kColumnWidths)); ++column) {
    // The larger of the two wins: a title 90 pixels wide in a column of 80 gives 100 with the
    // padding.
    int width = std::max(kColumnWidths[column], header->fontMetrics().horizontalAdvance(
                                                    filter.headerData(column, Qt::Horizontal).toString()) +
                                                    kCellPadding);
    if (column == kDirectionColumn)
      for (camera::LineDirection d : {camera::LineDirection::sent, camera::LineDirection::received,
                                      camera::LineDirection::discarded, camera::LineDirection::note})
        width = std::max(width, ui->tv_traffic->fontMetrics().horizontalAdvance(
                                    QString::fromUtf8(camera::directionText(d))) + kCellPadding);
    ui->tv_traffic->setColumnWidth(column, width);
  }

  // The item data is the direction's number, and -1 stands for no restriction; the handler below
  // turns a negative value into nullopt.
  ui->cb_direction->addItem(tr("全部方向"), -1);
  for (camera::LineDirection d :
       {camera::LineDirection::sent, camera::LineDirection::received, camera::LineDirection::discarded})
    ui->cb_direction->addItem(QString::fromUtf8(camera::directionText(d)), static_cast<int>(d));
  // Connected after the items are added, so filling the box doesn't trigger the filter.
  connect(ui->cb_direction, &QComboBox::currentIndexChanged, this, [this] {
    const int d = ui->cb_direction->currentData().toInt();
    filter.setDirection(d < 0 ? std::nullopt : std::optional(static_cast<camera::LineDirection>(d)));
  });
  fitPlaceholder(ui->et_command);
  connect(ui->et_command, &QLineEdit::textChanged, &filter, &TrafficFilter::setCommand);
  connect(ui->cb_errors, &QCheckBox::toggled, &filter, &TrafficFilter::setErrorsOnly);

  ui->btn_pause->setChecked(tap.model().paused());
  connect(ui->btn_pause, &QPushButton::toggled, this, [this](bool paused) {
    // The pause is the model's, so it applies to the tap's lines even after this window closes.
    this->tap.model().setPaused(paused);
    ui->btn_pause->setText(paused ? tr("继续") : tr("暂停"));
  });
  connect(ui->btn_clear, &QPushButton::clicked, this, [this] { this->tap.model().clear(); });
  connect(ui->btn_copy, &QPushButton::clicked, this, &TrafficMonitor::copySelected);
  connect(ui->btn_bytes, &QPushButton::clicked, this, &TrafficMonitor::showBytes);
  connect(ui->btn_save, &QPushButton::clicked, this, &TrafficMonitor::save);

  // The view follows the newest line unless the operator scrolled away from it.
  connect(&filter, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
    // Must be read before the rows go in: afterwards the maximum has grown and a view that was at
    // the bottom no longer looks so.
    const QScrollBar *bar = ui->tv_traffic->verticalScrollBar();
    atBottom = bar->value() == bar->maximum();
  });
  // Listens to the filter, so rows it hides don't scroll the view. The log's state has no signal
  // connected here and is looked at again as rows arrive.
  connect(&filter, &QAbstractItemModel::rowsInserted, this, [this] {
    if (atBottom) ui->tv_traffic->scrollToBottom();
    showLogState();
  });
  connect(&tap.model(), &TrafficModel::droppedChanged, this, &TrafficMonitor::showDropped);
  connect(&tap, &TrafficTap::lostChanged, this, &TrafficMonitor::showLost);
  // The signals report only changes, so counts reached before this window opened are fetched once.
  showDropped(tap.model().dropped());
  showLost(tap.lost());
  showLogState();
}

TrafficMonitor::~TrafficMonitor() { delete ui; }

TrafficMonitor *TrafficMonitor::showFor(TrafficTap &tap, QWidget *parent) {
  // The empty name matches any name, so the type alone decides. The parent must not be null, and
  // when a monitor is found the tap argument goes unused.
  TrafficMonitor *monitor = parent->findChild<TrafficMonitor *>(QString(), Qt::FindDirectChildrenOnly);
  if (!monitor) {
    monitor = new TrafficMonitor(tap, parent);
    // Makes the child a window of its own while the parent still owns and finally deletes it.
    monitor->setWindowFlag(Qt::Window);
    monitor->setAttribute(Qt::WA_DeleteOnClose);
    rememberWindowSize(monitor);
    rememberColumnWidths(monitor, monitor->ui->tv_traffic->horizontalHeader());
  }
  monitor->show();
  monitor->raise();
  monitor->activateWindow();
  return monitor;
}

// The selection model gives rows in no promised order, so they are sorted by source row, which is
// the order of arrival.
std::vector<int> TrafficMonitor::selectedSourceRows() const {
  std::vector<int> rows;
  for (const QModelIndex &index : ui->tv_traffic->selectionModel()->selectedRows())
    rows.push_back(filter.mapToSource(index).row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TrafficMonitor::copySelected() {
  QString text;
  for (int row : selectedSourceRows())
    text += QString::fromStdString(camera::lineText(tap.model().line(row))) + '\n';
  // With nothing selected the clipboard keeps what it had.
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void TrafficMonitor::save() {
  const QString path =
      chooseFileToSave(this, tr("保存通信记录"), QString(), tr("文本文件 (*.txt);;CSV 文件 (*.csv)"));
  if (path.isEmpty()) return;
  const bool csv = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
  // leaves an earlier file intact.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly)) {
    // A byte-order mark, so that spreadsheet programs read the CSV as UTF-8.
    std::string text = csv ? "\xEF\xBB\xBF" + camera::csvHeader() + "\r\n" : std::string();
    for (const camera::TrafficLine *line : tap.model().allLines()) {
      const camera::TrafficLine saved = savedLine(*line);
      text += csv ? camera::lineCsv(saved) + "\r\n" : camera::lineText(saved) + '\n';
    }
    file.write(text.data(), static_cast<qint64>(text.size()));
    // commit also fails if an earlier write did, so the result of write needs no check of its own.
    // A failure here or in open ends at the warning below.
    if (file.commit()) {
      qDebug().noquote() << "traffic saved:" << path;
      return;
    }
  }
  QMessageBox::warning(this, tr("保存失败"), path + '\n' + file.errorString());
}

// Works on the current row, which need not be selected. The text is copied into the dialog, so the
// dialog stays valid after the model drops the line.
void TrafficMonitor::showBytes() {
  const QModelIndex current = ui->tv_traffic->currentIndex();
  if (!current.isValid()) return;
  const camera::TrafficLine &line = tap.model().line(filter.mapToSource(current).row());
  auto *dialog = new QDialog(this);
  // The dialog isn't modal and several can be open; without this, closed ones would pile up as
  // children of the monitor.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(tr("完整字节"));
  dialog->resize(640, 480);
  auto *text = new QPlainTextEdit(dialog);
  text->setObjectName(QStringLiteral("te_bytes"));
  text->setReadOnly(true);
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text->setPlainText(line.bytes ? bytesText(*line.bytes)
                                : tr("这一行的完整字节已不再保留（只保留最近的行）"));
  (new QVBoxLayout(dialog))->addWidget(text);
  dialog->show();
}

// The limit shown is the constant and not a value asked of the model; it holds because the tap
// builds its model with the default.
void TrafficMonitor::showDropped(quint64 dropped) {
  ui->label_dropped->setText(dropped ? tr("已丢弃较早的 %1 行（最多保留 %2 行）")
                                           .arg(dropped)
                                           .arg(static_cast<qulonglong>(TrafficModel::kMaxLines))
                                     : QString());
}

void TrafficMonitor::showLost(quint64 lost) {
  ui->label_lost->setText(lost ? tr("监视跟不上，共丢失 %1 段数据").arg(lost) : QString());
}

// The label stays empty both when no session log is active and when the active one is working.
void TrafficMonitor::showLogState() {
  const SessionLog *log = SessionLog::active();
  ui->label_log->setText(log && log->failed() ? tr("会话日志写入失败") : QString());
}
