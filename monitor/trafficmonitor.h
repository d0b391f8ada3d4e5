// The traffic monitor ("通信监视"): the lines of the main window's tap in a
// table, with a filter, pause, clear, copy, the full bytes of a line, and
// saving as text or CSV. It watches whichever camera the main window holds,
// so it stays open while ports close and open.
#pragma once

#include <QWidget>

#include "monitor/trafficfilter.h"

class TrafficTap;

namespace Ui {
class TrafficMonitor;
}

class TrafficMonitor : public QWidget {
  Q_OBJECT

 public:
  TrafficMonitor(TrafficTap &tap, QWidget *parent);
  ~TrafficMonitor() override;

  // The monitor among parent's children, shown and raised; a new top-level
  // one that deletes itself when closed if there is none.
  static TrafficMonitor *showFor(TrafficTap &tap, QWidget *parent);

 private:
  void copySelected();
  void save();
  void showBytes();
  void showDropped(quint64 dropped);
  void showLost(quint64 lost);
  void showLogState();
  // The lines selected, in the order shown.
  std::vector<int> selectedSourceRows() const;

  Ui::TrafficMonitor *ui;
  TrafficTap &tap;
  TrafficFilter filter;
  // The view followed the newest line before rows came in.
  bool atBottom = true;
};
