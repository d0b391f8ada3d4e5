// Ending the windows that hold the camera, before the camera goes.
#include <QPointer>
#include <QWidget>
#include <QtConcurrent>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/camerawindows.h"
#include "support/qtestmain.h"

class CameraWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void endAllDeletesTheWindowsThenWaitsForTheirWorkers();
};

void CameraWindowsTest::endAllDeletesTheWindowsThenWaitsForTheirWorkers() {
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
  QFuture<void> worker = QtConcurrent::run([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    workerDone = true;
  });

  QStringList order;
  windows.add(closesItself, [&] { order << (closesItself.isNull() ? "wait after window gone" : "window still there"); });
  windows.add(plain);
  windows.add(closedEarlier, [&, worker]() mutable {
    order << "waiting for worker";
    release = true;
    worker.waitForFinished();
  });
  delete closedEarlier.data();

  windows.endAll();
  // Deleted at once, not at the next turn of the event loop.
  QVERIFY(closesItself.isNull());
  QVERIFY(plain.isNull());
  QVERIFY(workerDone);
  QCOMPARE(order, QStringList({"wait after window gone", "waiting for worker"}));

  // The list is empty afterwards.
  order.clear();
  windows.endAll();
  QVERIFY(order.isEmpty());
}

CAMERA_QTEST_MAIN(CameraWindowsTest)
#include "camerawindows_test.moc"
