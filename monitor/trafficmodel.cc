/*
 * Keeps traffic lines in a deque and presents them as table rows, separating what is stored from
 * what is shown. append stores closed lines and the latest open run, trims lines and bytes to
 * their bounds, and then makes rows of what is new unless paused. The first shown_ lines are rows,
 * and open_ adds one after them, so the open row must be taken away before lines are inserted at
 * that position. Row changes are bracketed by Qt's begin and end calls, with the counters changed
 * between them.
 */
#include "monitor/trafficmodel.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

#include "monitor/operationnames.h"

namespace {

size_t bytesOf(const camera::TrafficLine &line) { return line.bytes ? line.bytes->size() : 0; }

}  // namespace

TrafficModel::TrafficModel(QObject *parent, size_t maxLines) : QAbstractTableModel(parent), maxLines_(maxLines) {}

int TrafficModel::rowCount(const QModelIndex &parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(shown_ + (open_ ? 1 : 0));
}

int TrafficModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : static_cast<int>(camera::columnTitles().size());
}

// The row must be below rowCount(): row shown_ means the open run, and open_ is dereferenced
// unchecked.
const camera::TrafficLine &TrafficModel::line(int row) const {
  const size_t r = static_cast<size_t>(row);
  return r < shown_ ? lines_[r] : *open_;
}

QVariant TrafficModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const camera::TrafficLine &l = line(index.row());
  switch (role) {
    case Qt::DisplayRole:
      if (index.column() == kOperationColumn) return operationTitle(l.operation);
      return QString::fromStdString(camera::lineColumns(l)[static_cast<size_t>(index.column())]);
    case Qt::ToolTipRole:
      return QString::fromStdString(camera::lineColumns(l)[static_cast<size_t>(index.column())]);
    case Qt::ForegroundRole:
      if (l.error) return QBrush(QColor(Qt::red));
      if (l.direction == camera::LineDirection::note) return QBrush(QColor(Qt::darkGray));
      return {};
    case directionRole: return static_cast<int>(l.direction);
    case commandRole: return QString::fromStdString(l.command);
    case operationRole: return QString::fromStdString(l.operation);
    case errorRole: return l.error;
    default: return {};
  }
}

QVariant TrafficModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= static_cast<int>(camera::columnTitles().size()))
    return {};
  return QString::fromStdString(camera::columnTitles()[static_cast<size_t>(section)]);
}

void TrafficModel::append(std::vector<camera::TrafficLine> lines, const camera::TrafficLine *openRun) {
  // Replaces the last row in place, so a growing run costs a repaint and not a removal and
  // insertion, which would disturb selection and scrolling.
  if (lines.empty() && openRun && open_ && !paused_) {
    // Only the growing run changed.
    *open_ = *openRun;
    latestOpen_ = *openRun;
    const int row = static_cast<int>(shown_);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return;
  }
  // While paused the old open row stays on screen, frozen as it was.
  if (!paused_) hideOpenRow();
  for (camera::TrafficLine &l : lines) {
    // Counted before the move, which may empty the line.
    bytesKept_ += bytesOf(l);
    lines_.push_back(std::move(l));
  }
  latestOpen_ = openRun ? std::optional<camera::TrafficLine>(*openRun) : std::nullopt;
  // Trimming comes before showing, so lines beyond the bound never become rows. With a bound of
  // 100, 98 shown and 5 arriving, 3 rows go, shown_ falls to 95 and rows 95 to 99 are inserted.
  dropOld();
  keepBytesBounded();
  if (!paused_) showAll();
}

void TrafficModel::clear() {
  beginResetModel();
  lines_.clear();
  shown_ = 0;
  open_.reset();
  latestOpen_.reset();
  bytesKept_ = 0;
  bytesFrom_ = 0;
  dropped_ = 0;
  endResetModel();
  emit droppedChanged(dropped_);
}

void TrafficModel::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (paused_) return;
  // The open row may date from before the pause, and the held lines belong in its place.
  hideOpenRow();
  showAll();
}

// The pointers lead into the model, so use them before it changes again.
std::vector<const camera::TrafficLine *> TrafficModel::allLines() const {
  std::vector<const camera::TrafficLine *> all;
  all.reserve(lines_.size() + 1);
  for (const camera::TrafficLine &l : lines_) all.push_back(&l);
  if (latestOpen_) all.push_back(&*latestOpen_);
  return all;
}

void TrafficModel::hideOpenRow() {
  if (!open_) return;
  const int row = static_cast<int>(shown_);
  beginRemoveRows(QModelIndex(), row, row);
  open_.reset();
  endRemoveRows();
}

// Expects open_ to be empty; both callers see to that with hideOpenRow.
void TrafficModel::showAll() {
  if (lines_.size() > shown_) {
    beginInsertRows(QModelIndex(), static_cast<int>(shown_), static_cast<int>(lines_.size() - 1));
    shown_ = lines_.size();
    endInsertRows();
  }
  if (latestOpen_) {
    beginInsertRows(QModelIndex(), static_cast<int>(shown_), static_cast<int>(shown_));
    open_ = latestOpen_;
    endInsertRows();
  }
}

void TrafficModel::dropOld() {
  if (lines_.size() <= maxLines_) return;
  const size_t n = lines_.size() - maxLines_;
  // During a pause more lines may be dropped than are rows: with 10 shown and 30 dropped, only 10
  // row removals are announced.
  const size_t rows = std::min(n, shown_);
  if (rows) beginRemoveRows(QModelIndex(), 0, static_cast<int>(rows - 1));
  for (size_t i = 0; i < n; ++i) {
    bytesKept_ -= bytesOf(lines_.front());
    lines_.pop_front();
  }
  shown_ -= rows;
  // The index moves with the front of the deque: 5 becomes 2 after dropping 3 lines, and 0 after
  // dropping 8.
  bytesFrom_ = bytesFrom_ > n ? bytesFrom_ - n : 0;
  if (rows) endRemoveRows();
  dropped_ += n;
  emit droppedChanged(dropped_);
}

void TrafficModel::keepBytesBounded() {
  // Takes bytes from the oldest lines first and keeps the lines themselves. The open run isn't
  // counted.
  while (bytesKept_ > kBytesKept && bytesFrom_ < lines_.size()) {
    camera::TrafficLine &l = lines_[bytesFrom_++];
    bytesKept_ -= bytesOf(l);
    l.bytes.reset();
  }
}
