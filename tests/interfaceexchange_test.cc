// One interface-thread exchange: refused at once while another thread holds
// the camera, a lost link told apart from other failures.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "windowlayer/interfaceexchange.h"
#include "support/simcamera.h"

namespace {

using InterfaceExchangeTest = testsupport::SimCameraTest;

TEST_F(InterfaceExchangeTest, RunsTheStepsHoldingTheCamera) {
  bool answered = false;
  ExchangeOutcome outcome = runInterfaceExchange(*cam, [&] {
    // Held by this thread: another thread could not take it now.
    std::async(std::launch::async, [&] { EXPECT_FALSE(cam->tryLockOperation().owns_lock()); }).wait();
    answered = cam->testHeartBeat();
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
  ExchangeOutcome outcome = runInterfaceExchange(*cam, [&] { ran = cam->testHeartBeat(); });
  release.set_value();
  holder.join();
  EXPECT_EQ(outcome.kind, ExchangeOutcome::busy);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(sim->requests().empty());
}

TEST_F(InterfaceExchangeTest, ADeviceThatWentAwayIsALostLink) {
  sim->hangUp();
  ExchangeOutcome outcome = runInterfaceExchange(*cam, [&] { cam->testHeartBeat(); });
  EXPECT_EQ(outcome.kind, ExchangeOutcome::linkLost);
  EXPECT_NE(outcome.error.find("serial port"), std::string::npos) << outcome.error;
}

TEST(InterfaceExchange, OtherFailuresKeepTheirText) {
  CameraSp unopened(std::string{});  // an empty name opens no device
  const std::pair<std::function<void()>, std::string> raisers[] = {
      {[] { throw "camera text"; }, "camera text"},
      {[] { throw std::string("string object"); }, "string object"},
      {[] { throw std::runtime_error("standard"); }, "standard"},
  };
  for (const auto &[raise, text] : raisers) {
    ExchangeOutcome outcome = runInterfaceExchange(unopened, raise);
    EXPECT_EQ(outcome.kind, ExchangeOutcome::failed) << text;
    EXPECT_EQ(outcome.error, text);
  }
  // A port that is not open is no lost link.
  ExchangeOutcome outcome = runInterfaceExchange(unopened, [&] { unopened.testHeartBeat(); });
  EXPECT_EQ(outcome.kind, ExchangeOutcome::failed);
  EXPECT_NE(outcome.error.find("PortNotOpened"), std::string::npos) << outcome.error;
}

}  // namespace
