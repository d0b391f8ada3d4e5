/*
 * Moves traffic from the queue to the session log and the model. Each poll takes a batch, has the
 * builder turn its runs into lines, passes these through the unanswered watch and publishes the
 * result. The port events poll first, so that their notes come after the traffic already queued.
 */
#include "monitor/traffictap.h"

#include <QDateTime>

#include "windowlayer/sessionlog.h"

TrafficTap::TrafficTap(QObject *parent)
    : QObject(parent), queue_(std::make_shared<serial::TrafficQueue>()), model_(this) {
  connect(&timer_, &QTimer::timeout, this, &TrafficTap::poll);
  timer_.start(kPollMs);
}

void TrafficTap::portOpened(const QString &port, uint32_t baudRate) {
  poll();
  publish(builder_.portOpened(serial::trafficClockUs(),
                              tr("串口已打开 %1 %2").arg(port).arg(baudRate).toStdString()));
}

void TrafficTap::portClosed() {
  poll();
  // The note goes through the watch as well, so a request still waiting is marked ahead of it. The
  // clock's milliseconds become microseconds.
  publish(unanswered_.pass(builder_.note(serial::trafficClockUs(), tr("串口已关闭").toStdString()),
                           QDateTime::currentMSecsSinceEpoch() * 1000));
}

void TrafficTap::poll() {
  serial::TrafficQueue::Batch batch = queue_->take();
  std::vector<camera::TrafficLine> lines;
  auto add = [&lines](std::vector<camera::TrafficLine> more) {
    lines.insert(lines.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  };
  if (batch.lost) {
    // Where they were lost is not known: the streams start afresh after the note.
    lost_ += batch.lost;
    add(builder_.note(serial::trafficClockUs(), tr("监视跟不上，丢失 %1 段数据").arg(batch.lost).toStdString()));
    emit lostChanged(lost_);
  }
  for (const serial::TrafficQueue::Entry &e : batch.entries)
    add(builder_.add(serial::TrafficRun{e.direction, e.timestampUs, e.bytes.data(), e.bytes.size(), e.operation}));
  add(builder_.quiet(serial::trafficClockUs()));
  // Called even with no lines, because a waiting request can run out of time in silence.
  lines = unanswered_.pass(std::move(lines), QDateTime::currentMSecsSinceEpoch() * 1000);
  // An open run is published without closed lines too, since it may have grown.
  if (!lines.empty() || builder_.openRun()) publish(std::move(lines));
}

void TrafficTap::publish(std::vector<camera::TrafficLine> lines) {
  // Logged first, because the move below gives the lines away.
  if (SessionLog *log = SessionLog::active())
    for (const camera::TrafficLine &line : lines) log->write(camera::lineText(line));
  model_.append(std::move(lines), builder_.openRun());
}
