/*
 * Decides row by row which lines of a TrafficModel pass to the view. Each setter stores one
 * criterion and invalidates the filter, which makes Qt run filterAcceptsRow over the source rows
 * again.
 */
#include "monitor/trafficfilter.h"

#include "monitor/trafficmodel.h"

TrafficFilter::TrafficFilter(QObject *parent) : QSortFilterProxyModel(parent) {}

void TrafficFilter::setDirection(std::optional<camera::LineDirection> direction) {
  direction_ = direction;
  invalidateFilter();
}

void TrafficFilter::setCommand(const QString &text) {
  // Trimmed, so a text of blanks alone counts as no filter.
  command_ = text.trimmed();
  invalidateFilter();
}

void TrafficFilter::setErrorsOnly(bool errorsOnly) {
  errorsOnly_ = errorsOnly;
  invalidateFilter();
}

bool TrafficFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
  // Column 0 serves for the custom roles, since TrafficModel answers them alike in each column.
  const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
  const auto direction = static_cast<camera::LineDirection>(index.data(TrafficModel::directionRole).toInt());
  if (direction == camera::LineDirection::note) return !direction_ && command_.isEmpty() && !errorsOnly_;
  if (direction_ && direction != *direction_) return false;
  if (errorsOnly_ && !index.data(TrafficModel::errorRole).toBool()) return false;
  if (command_.isEmpty()) return true;
  // This column's display text is the translated title, which no custom role supplies.
  const QModelIndex operation = sourceModel()->index(sourceRow, TrafficModel::kOperationColumn, sourceParent);
  for (const QVariant &name : {index.data(TrafficModel::commandRole), operation.data(),
                               index.data(TrafficModel::operationRole)})
    if (name.toString().contains(command_, Qt::CaseInsensitive)) return true;
  return false;
}
