// Ending the windows and the work that hold the camera, before the camera
// goes; the workers of a window: on the pool of its port session, holding the
// camera for all of an exchange's steps without ever waiting for it, and
// stopped from the window.
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QWidget>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "camera/protocol.h"
#include "support/qtestmain.h"
#include "support/simulatedcamera.h"
#include "windowlayer/camerahost.h"
#include "windowlayer/camerawindows.h"
#include "windowlayer/interfaceexchange.h"
#include "windowlayer/windowworkers.h"

namespace {

// An owner of a port session, as the main window is one.
class SessionOwner : public QWidget, public CameraHost {
 public:
  CameraWindows session;

 protected:
  void handleLinkLost(const QString &) override {}
  CameraWindows &cameraSession() override { return session; }
};

// A window with workers of its own, and what its last exchange ended with.
struct WorkingWindow {
  explicit WorkingWindow(QWidget *parent = nullptr) : window(new QWidget(parent)) {
    workers = WindowWorkers::create(window);
  }
  ~WorkingWindow() {
    workers->windowGone();
    delete window.data();
  }
  void startExchange(CameraSp &camera, std::function<void(CameraSp &)> steps) {
    outcome.reset();
    workers->startExchange(camera, std::move(steps), [this](const ExchangeOutcome &o) { outcome = o; });
  }

  QPointer<QWidget> window;
  std::shared_ptr<WindowWorkers> workers;
  std::optional<ExchangeOutcome> outcome;
};

}  // namespace

class CameraWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void endAllCallsOffThenDeletesTheWindowsThenWaits();
  void workersRunOnTheirSessionsPool();
  void anExchangeHoldsTheCameraForAllItsStepsAndNeverWaitsForIt();
  void aStopEndsTheRunningExchangeAtOnce();
  void stoppingAndWaitingEndsTheWorkOfAWindowAlreadyGone();
};

void CameraWindowsTest::endAllCallsOffThenDeletesTheWindowsThenWaits() {
  CameraWindows windows;
  QPointer<QWidget> closesItself = new QWidget;
  closesItself->setAttribute(Qt::WA_DeleteOnClose);
  closesItself->show();
  QPointer<QWidget> plain = new QWidget;
  plain->show();
  QPointer<QWidget> closedEarlier = new QWidget;

  // Work that outlives the window that started it (the operator closed it earlier).
  std::atomic<bool> release{false};
  std::atomic<bool> workerDone{false};
  std::thread worker([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    workerDone = true;
  });

  QStringList order;
  windows.add(closesItself);
  windows.addWork({}, [&] { order << (closesItself.isNull() ? "wait after window gone" : "window still there"); });
  windows.add(plain);
  // Work outside any window (an upload task, say): called off first, waited for in its place.
  windows.addWork([&] { order << (plain.isNull() ? "called off after the windows" : "called off first"); },
                  [&] { order << "waiting for the task"; });
  windows.add(closedEarlier);
  windows.addWork({}, [&] {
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

void CameraWindowsTest::workersRunOnTheirSessionsPool() {
  SessionOwner owner;
  WorkingWindow owned(&owner);
  WorkingWindow ownerless;
  std::atomic<const QThreadPool *> ranOn{nullptr};
  auto poolOfThisThread = [&] {
    const QThread *thread = QThread::currentThread();
    ranOn = owner.session.workerPool().contains(thread) ? &owner.session.workerPool()
            : QThreadPool::globalInstance()->contains(thread) ? QThreadPool::globalInstance()
                                                               : nullptr;
    return 0;
  };
  bool delivered = false;
  owned.workers->start(poolOfThisThread, [&](int) { delivered = true; });
  QTRY_VERIFY(delivered);
  QCOMPARE(ranOn.load(), &owner.session.workerPool());
  delivered = false;
  ownerless.workers->start(poolOfThisThread, [&](int) { delivered = true; });
  QTRY_VERIFY(delivered);
  QCOMPARE(ranOn.load(), nullptr);  // a pool of the window layer's own
  // One thread for each window of the session, besides the owner's own.
  const int before = owner.session.workerPool().maxThreadCount();
  owner.session.add(owned.window);
  QCOMPARE(owner.session.workerPool().maxThreadCount(), before + 1);
}

void CameraWindowsTest::anExchangeHoldsTheCameraForAllItsStepsAndNeverWaitsForIt() {
  testsupport::SimulatedCamera cam;
  WorkingWindow window;
  std::atomic<int> heldBetweenSteps{0};
  window.startExchange(cam.camera, [&](CameraSp &camera) {
    camera.testHeartBeat();
    std::thread([&] { heldBetweenSteps = camera.tryLockOperation().owns_lock() ? 1 : 2; }).join();
    camera.testHeartBeat();
  });
  QTRY_VERIFY(window.outcome);
  QCOMPARE(window.outcome->kind, ExchangeOutcome::done);
  QCOMPARE(heldBetweenSteps.load(), 2);

  // Held by another thread (an upload, say): refused at once, nothing sent.
  cam.sim.clearRequests();
  QElapsedTimer elapsed;
  elapsed.start();
  {
    testsupport::CameraHeldElsewhere upload(cam.camera);
    window.startExchange(cam.camera, [](CameraSp &camera) { camera.testHeartBeat().ok(); });
    QTRY_VERIFY(window.outcome);
  }
  QCOMPARE(window.outcome->kind, ExchangeOutcome::busy);
  QVERIFY(elapsed.elapsed() < 1000);
  QVERIFY(cam.sim.requests().empty());
}

// Against a silent camera: the first list would wait 10 s, and the second
// would start afresh (the camera drops a stop asked between operations) but
// for the repeated request.
void CameraWindowsTest::aStopEndsTheRunningExchangeAtOnce() {
  testsupport::SimulatedCamera cam;
  cam.sim.injectFault(sim::Fault::silence, -1);
  WorkingWindow window;
  window.startExchange(cam.camera, [](CameraSp &camera) {
    camera.getOriginPicInfos();
    camera.getOriginPicInfos();
  });
  QTest::qWait(300);
  QElapsedTimer elapsed;
  elapsed.start();
  window.workers->stop();
  QTRY_VERIFY(window.outcome);
  QVERIFY2(elapsed.elapsed() < 2000, QByteArray::number(elapsed.elapsed()));
  QCOMPARE(window.outcome->kind, ExchangeOutcome::stopped);

  // The next exchange runs unstopped.
  cam.sim.clearFaults();
  bool answered = false;
  window.startExchange(cam.camera, [&](CameraSp &camera) { answered = camera.testHeartBeat().ok(); });
  QTRY_VERIFY(window.outcome);
  QCOMPARE(window.outcome->kind, ExchangeOutcome::done);
  QVERIFY(answered);
}

void CameraWindowsTest::stoppingAndWaitingEndsTheWorkOfAWindowAlreadyGone() {
  testsupport::SimulatedCamera cam;
  cam.sim.injectFault(sim::Fault::silence, -1);
  std::shared_ptr<WindowWorkers> workers;
  std::atomic<int> lists{0};
  {
    WorkingWindow window;
    workers = window.workers;
    window.startExchange(cam.camera, [&](CameraSp &camera) {
      for (int i = 0; i < 3; ++i, ++lists) camera.getOriginPicInfos();
    });
    QTest::qWait(300);
  }
  QElapsedTimer elapsed;
  elapsed.start();
  workers->stopAndWaitForAll();
  QVERIFY2(elapsed.elapsed() < 2000, QByteArray::number(elapsed.elapsed()));
  QCOMPARE(lists.load(), 3);  // each ended at once
}

CAMERA_QTEST_MAIN(CameraWindowsTest)
#include "camerawindows_test.moc"
