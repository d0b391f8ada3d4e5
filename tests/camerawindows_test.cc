// Ending the windows and the work that hold the camera, before the camera goes.
#include <QPointer>
#include <QWidget>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "windowlayer/camerawindows.h"
#include "support/qtestmain.h"

class CameraWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void endAllCallsOffThenDeletesTheWindowsThenWaits();
};

void CameraWindowsTest::endAllCallsOffThenDeletesTheWindowsThenWaits() {
  CameraWindows windows;
  QPointer<QWidget> closesItself = new QWidget;
  closesItself->setAttribute(Qt::WA_DeleteOnClose);
  closesItself->show();
  QPointer<QWidget> plain = new QWidget;
  plain->show();
  QPointer<QWidget> closedEarlier = new QWidget;

  // A worker that outlives its window, which the operator closed earlier.
  std::atomic<bool> release{false};
  std::atomic<bool> workerDone{false};
  std::thread worker([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    workerDone = true;
  });

  QStringList order;
  windows.add(closesItself, [&] { order << (closesItself.isNull() ? "wait after window gone" : "window still there"); });
  windows.add(plain);
  // Work outside any window (an upload task, say): called off first, waited for in its place.
  windows.addWork([&] { order << (plain.isNull() ? "called off after the windows" : "called off first"); },
                  [&] { order << "waiting for the task"; });
  windows.add(closedEarlier, [&] {
    order << "waiting for worker";
    release = true;
    worker.join();
  });
  delete closedEarlier.data();

  windows.endAll();
  // Deleted at once, not at the next turn of the event loop.
  QVERIFY(closesItself.isNull());
  QVERIFY(plain.isNull());
  QVERIFY(workerDone);
  QCOMPARE(order, QStringList({"called off first", "wait after window gone", "waiting for the task",
                               "waiting for worker"}));

  // The list is empty afterwards.
  order.clear();
  windows.endAll();
  QVERIFY(order.isEmpty());
}

CAMERA_QTEST_MAIN(CameraWindowsTest)
#include "camerawindows_test.moc"
