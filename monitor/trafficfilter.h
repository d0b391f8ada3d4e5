// Which of the monitor's lines are shown: one direction or all, lines whose
// command or operation (its Chinese name or the camera layer's) holds a text, errors only (wrong checksums, noise, unfinished
// frames, refused statuses). Notes show only while nothing is filtered.
#pragma once

#include <QSortFilterProxyModel>
#include <QString>
#include <optional>

#include "camera/trafficlines.h"

class TrafficFilter : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit TrafficFilter(QObject *parent = nullptr);

  void setDirection(std::optional<camera::LineDirection> direction);
  void setCommand(const QString &text);
  void setErrorsOnly(bool errorsOnly);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

 private:
  std::optional<camera::LineDirection> direction_;
  QString command_;
  bool errorsOnly_ = false;
};
