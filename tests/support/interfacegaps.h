// Watches the interface thread for freezes: a timer meant to fire every
// 10 ms notes the longest time between two of its firings while the event
// loop runs (QTRY_*, qWait, qWaitFor).
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

namespace testsupport {

class InterfaceGaps : public QObject {
 public:
  InterfaceGaps() {
    connect(&timer, &QTimer::timeout, this, &InterfaceGaps::tick);
    timer.start(10);
    restart();
  }
  // Forgets the gaps so far.
  void restart() {
    clock.start();
    last = 0;
    longest = 0;
  }
  // The longest gap since the last restart, the one still open included.
  qint64 longestMs() const { return std::max(longest, clock.elapsed() - last); }

 private:
  void tick() {
    const qint64 now = clock.elapsed();
    longest = std::max(longest, now - last);
    last = now;
  }

  QTimer timer;
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 longest = 0;
};

}  // namespace testsupport
