// The traffic monitor's lines as a table: the last maxLines lines (older ones
// are dropped and counted), the full bytes of the newest lines up to
// kBytesKept in all, and the run still growing as a last row. Paused, it keeps
// new lines (within the same bounds) but shows them only once it resumes.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "camera/trafficlines.h"

class TrafficModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr size_t kMaxLines = 100000;
  static constexpr size_t kBytesKept = size_t(8) << 20;
  // Roles besides the display text: the line's direction, command, error
  // mark, and its operation (the camera layer's name).
  enum Role { directionRole = Qt::UserRole, commandRole, errorRole, operationRole };
  // The 操作 column: the operation's Chinese name, the camera layer's in its tooltip.
  static constexpr int kOperationColumn = 3;

  explicit TrafficModel(QObject *parent = nullptr, size_t maxLines = kMaxLines);

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Closed lines after the ones shown, then openRun (null: none) as the last row.
  void append(std::vector<camera::TrafficLine> lines, const camera::TrafficLine *openRun);
  void clear();
  void setPaused(bool paused);
  bool paused() const { return paused_; }
  // Lines dropped from the front to keep within maxLines.
  uint64_t dropped() const { return dropped_; }
  const camera::TrafficLine &line(int row) const;
  // Every line kept, those held back by a pause included, in order.
  std::vector<const camera::TrafficLine *> allLines() const;

 signals:
  void droppedChanged(quint64 dropped);

 private:
  // Rows for the lines not shown yet and the latest open run.
  void showAll();
  void hideOpenRow();
  void dropOld();
  void keepBytesBounded();

  const size_t maxLines_;
  // The first shown_ lines are the rows; open_, when set, is one more row.
  std::deque<camera::TrafficLine> lines_;
  size_t shown_ = 0;
  std::optional<camera::TrafficLine> open_;
  std::optional<camera::TrafficLine> latestOpen_;
  bool paused_ = false;
  uint64_t dropped_ = 0;
  size_t bytesKept_ = 0;
  // Lines before this one hold no bytes any more.
  size_t bytesFrom_ = 0;
};
