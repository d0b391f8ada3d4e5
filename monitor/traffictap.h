// The main window's tap on the line: the traffic observer it hands to every
// CameraSp it creates, and what becomes of the runs that observer keeps. Every
// kPollMs the runs are taken from the queue (on the interface thread, never
// the line's), turned into lines (requests the camera left unanswered marked
// so, UnansweredWatch), written to the session log and appended to
// the model the monitor windows show. It outlives the ports, so the lines of
// one port session follow those of the last.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>

#include "camera/trafficlines.h"
#include "monitor/trafficmodel.h"
#include "monitor/unansweredwatch.h"
#include "serial/trafficqueue.h"

class TrafficTap : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPollMs = 100;

  explicit TrafficTap(QObject *parent = nullptr);

  std::shared_ptr<serial::TrafficObserver> observer() const { return queue_; }
  TrafficModel &model() { return model_; }
  // The origin commands' extra-add value of the camera model in use.
  void setOriginExtraAdd(uint8_t add) { builder_.setOriginExtraAdd(add); }
  // A port was opened (its times count from now) or closed.
  void portOpened(const QString &port, uint32_t baudRate);
  void portClosed();
  // Runs the queue lost because its consumer lagged, since the tap began.
  quint64 lost() const { return lost_; }
  // Takes what the queue holds now; the timer calls it.
  void poll();

 signals:
  void lostChanged(quint64 lost);

 private:
  void publish(std::vector<camera::TrafficLine> lines);

  std::shared_ptr<serial::TrafficQueue> queue_;
  camera::TrafficLineBuilder builder_;
  UnansweredWatch unanswered_;
  TrafficModel model_;
  QTimer timer_;
  quint64 lost_ = 0;
};
