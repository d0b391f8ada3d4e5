// One exchange of a window: refused at once while another thread holds the
// camera, a lost link told apart from other failures; and what a window is
// told of each outcome.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <QString>
#include <QStringList>
#include <QtMessageHandler>

#include "support/simcamera.h"
#include "windowlayer/interfaceexchange.h"
#include "windowlayer/outcomereport.h"
#include "camera/runstop.h"

namespace {

// An exchange that nothing stops.
ExchangeOutcome runExchange(CameraSp &camera, const std::function<void()> &steps) {
  camera::RunStop stop;
  return runWindowExchange(camera, stop, steps);
}

using InterfaceExchangeTest = testsupport::SimCameraTest;

TEST_F(InterfaceExchangeTest, RunsTheStepsHoldingTheCamera) {
  bool answered = false;
  ExchangeOutcome outcome = runExchange(*cam, [&] {
    // Held by this thread: another thread could not take it now.
    std::async(std::launch::async, [&] { EXPECT_FALSE(cam->tryLockOperation().owns_lock()); }).wait();
    answered = cam->testHeartBeat().ok();
  });
  EXPECT_EQ(outcome.kind, ExchangeOutcome::done);
  EXPECT_TRUE(answered);
  // Released afterwards.
  std::async(std::launch::async, [&] { EXPECT_TRUE(cam->tryLockOperation().owns_lock()); }).wait();
}

TEST_F(InterfaceExchangeTest, RefusedAtOnceWhileAnotherThreadHoldsTheCamera) {
  std::promise<void> held;
  std::promise<void> release;
  std::thread holder([&] {
    CameraSp::OperationGuard hold = cam->tryLockOperation();
    held.set_value();
    // Lets go by itself after a while, so that waiting for it would show as
    // a completed exchange rather than a hang.
    release.get_future().wait_for(std::chrono::seconds(3));
  });
  held.get_future().wait();

  bool ran = false;
  ExchangeOutcome outcome = runExchange(*cam, [&] { ran = cam->testHeartBeat().ok(); });
  release.set_value();
  holder.join();
  EXPECT_EQ(outcome.kind, ExchangeOutcome::busy);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(sim->requests().empty());
}

TEST_F(InterfaceExchangeTest, ADeviceThatWentAwayIsALostLink) {
  sim->hangUp();
  ExchangeOutcome outcome = runExchange(*cam, [&] { cam->testHeartBeat().ok(); });
  EXPECT_EQ(outcome.kind, ExchangeOutcome::linkLost);
}

// Only a lost link the exchange's own operations met is the exchange's: not
// one met on another thread while it ran, nor one met before it began.
TEST_F(InterfaceExchangeTest, ALinkLostElsewhereIsNotTheExchanges) {
  sim::CameraSim goneSim(testsupport::fastOptions());
  CameraSp gone(goneSim.portPath(), 460800);
  goneSim.hangUp();
  bool answered = false;
  ExchangeOutcome outcome = runExchange(*cam, [&] {
    const camera::ResultKind elsewhere =
        std::async(std::launch::async, [&] { return gone.testHeartBeat().kind(); }).get();
    EXPECT_EQ(elsewhere, camera::ResultKind::linkLost);
    answered = cam->testHeartBeat().ok();
  });
  EXPECT_EQ(outcome.kind, ExchangeOutcome::done);
  EXPECT_TRUE(answered);

  {
    const camera::Result<> again = gone.testHeartBeat();
    EXPECT_EQ(again.kind(), camera::ResultKind::linkLost) << (again ? std::string() : again.failure().detail);
  }
  EXPECT_EQ(runExchange(gone, [] {}).kind, ExchangeOutcome::done);
  EXPECT_EQ(runExchange(gone, [&] { gone.testHeartBeat(); }).kind, ExchangeOutcome::linkLost);
}

TEST(InterfaceExchange, StepsThatRaiseEndTheExchangeAsFailed) {
  CameraSp unopened(std::string{});  // an empty name opens no device
  const std::function<void()> raisers[] = {
      [] { throw std::runtime_error("standard"); },
      [] { throw 42; },
  };
  for (const auto &raise : raisers) EXPECT_EQ(runExchange(unopened, raise).kind, ExchangeOutcome::failed);
  // A port that is not open is a port error of the operation, no lost link.
  camera::ResultKind kind = camera::ResultKind::ok;
  ExchangeOutcome outcome = runExchange(unopened, [&] { kind = unopened.testHeartBeat().kind(); });
  EXPECT_EQ(outcome.kind, ExchangeOutcome::done);
  EXPECT_EQ(kind, camera::ResultKind::portError);
}

// Every outcome as each kind of exchange reports it: what the window is told,
// what its lost-link hook hears, and the log line.
TEST(OutcomeReportTest, EachOutcomeReachesItsHook) {
  using Ran = OutcomeReport::Ran;
  using Tone = OutcomeReport::Tone;
  struct Case {
    ExchangeOutcome outcome;
    Ran ran;
    QString told;  // empty: nothing told
    Tone tone;
    QString lost;  // empty: the hook is not called
    QString logged;
  };
  const QString busy = QStringLiteral("摄像头忙，请稍后再试");
  const Case cases[] = {
      {{ExchangeOutcome::done, {}}, Ran::onInterface, {}, Tone::information, {}, {}},
      {{ExchangeOutcome::done, {}}, Ran::onWorker, {}, Tone::information, {}, {}},
      {{ExchangeOutcome::busy, {}}, Ran::onInterface, busy, Tone::information, {}, {}},
      {{ExchangeOutcome::linkLost, "gone"}, Ran::onInterface, {}, Tone::information, "gone", {}},
      {{ExchangeOutcome::linkLost, "gone"}, Ran::onWorker, {}, Tone::information, "gone", {}},
      {{ExchangeOutcome::failed, "bad"}, Ran::onInterface, {}, Tone::information, {}, "exchange failed: bad"},
      {{ExchangeOutcome::failed, "bad"}, Ran::onWorker, "bad", Tone::warning, {}, "worker failed: bad"},
      // The operator asked for it.
      {{ExchangeOutcome::stopped, {}}, Ran::onWorker, {}, Tone::information, {}, {}},
  };
  static QStringList logged;
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &line) { logged << line; });
  for (const Case &c : cases) {
    logged.clear();
    QString told, lost;
    Tone tone = Tone::information;
    reportOutcome(c.outcome, {c.ran,
                              [&](const QString &text, Tone t) {
                                told = text;
                                tone = t;
                              },
                              [&](const QString &error) { lost = error; }});
    const std::string name = std::to_string(c.outcome.kind) + (c.ran == Ran::onWorker ? " on a worker" : "");
    EXPECT_EQ(told, c.told) << name;
    EXPECT_EQ(tone, c.tone) << name;
    EXPECT_EQ(lost, c.lost) << name;
    EXPECT_EQ(logged.join('|'), c.logged) << name;
  }
  // A window without a place for messages is told nothing, and nothing breaks.
  reportOutcome({ExchangeOutcome::busy, {}}, {Ran::onInterface, nullptr, [](const QString &) {}});
  reportOutcome({ExchangeOutcome::failed, "bad"}, {Ran::onWorker, nullptr, [](const QString &) {}});
  qInstallMessageHandler(previous);
}

}  // namespace
