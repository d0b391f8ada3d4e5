// Watches the interface thread for freezes: a timer on it that fires every
// few milliseconds and keeps the longest gap between two of its firings.
// Message boxes run event loops of their own, so they do not count as gaps.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

namespace testsupport {

class InterfaceGapWatch : public QObject {
 public:
  InterfaceGapWatch() {
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, this, [this] {
      longest = std::max(longest, sinceLast.restart());
    });
    sinceLast.start();
    timer.start();
  }
  // The longest gap so far, the one running now included.
  qint64 longestGapMs() const { return std::max(longest, sinceLast.elapsed()); }

 private:
  QTimer timer;
  QElapsedTimer sinceLast;
  qint64 longest = 0;
};

}  // namespace testsupport
