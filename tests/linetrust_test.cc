// Replies the tool can trust and the stop request, against the simulated
// camera through the real serial layer: stale bytes never answer a request,
// the V1 update keeps a reply that is already there, a late first byte is
// waited for, and a stopped or abandoned transfer neither writes a file nor
// leaves its tail for the next exchange.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "camera/camerasp.h"
#include "camera/runstop.h"
#include "sim/testcard.h"
#include "support/simcamera.h"
#include "support/testfiles.h"
#include "support/uploadcamera.h"

namespace {

using testsupport::Bytes;
using testsupport::Kind;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

Bytes frame(uint8_t command, const Bytes &data) { return sim::encodeFrame(0x01, command, data); }

Bytes fileBytes(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes the camera sent reach the tool's input a moment after they left.
void waitForLine(const sim::CameraSim &sim, size_t sentBefore, size_t count) {
  for (auto until = Clock::now() + std::chrono::seconds(2); sim.bytesSent() < sentBefore + count && Clock::now() < until;)
    std::this_thread::sleep_for(milliseconds(2));
  std::this_thread::sleep_for(milliseconds(30));
}

class LineTrustTest : public testsupport::SimCameraTest {
 protected:
  // Stops the operation the calling thread runs after delay, from another thread.
  std::thread stopAfter(milliseconds delay) {
    return std::thread([this, delay] {
      std::this_thread::sleep_for(delay);
      cam->requestStop();
    });
  }
  void useOptions(sim::CameraSim::Options options, uint32_t baud = 460800) {
    cam.reset();
    sim.reset();
    startSim(options);
    openCamera(baud);
  }
};

// What waits in the input before a request never answers it, in both
// collection modes: a late answer to an earlier request, and the late tail of
// an earlier reply (a frame start that would swallow the real reply).
TEST_F(LineTrustTest, StaleBytesNeverAnswerTheNextRequest) {
  const struct {
    const char *name;
    Bytes waiting;
    Bytes answer;  // the camera's answer to the write
    bool accepted;
  } cases[] = {
      {"a late success answer, the write refused", frame(0x03, {0x0F, 0x00}), frame(0x03, {0x0F, 0x01}), false},
      {"the tail of an earlier reply, the write taken", {0xAA, 0x5A, 0x01, 0x03, 0x02, 0x00, 0x00, 0x00},
       frame(0x03, {0x0F, 0x00}), true},
  };
  // The camera answers after a read limit, as through a USB adapter: a stale
  // frame would be complete, and alone, before the answer comes.
  auto options = testsupport::fastOptions();
  options.latencyMs = 60;
  useOptions(options);
  for (CameraSp::ReplyCollection mode : {CameraSp::ReplyCollection::frameAware, CameraSp::ReplyCollection::plain}) {
    cam->setReplyCollection(mode);
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mode == CameraSp::ReplyCollection::plain ? ", plain" : ", frame-aware"));
      const size_t sent = sim->bytesSent();
      sim->sendRaw(c.waiting);
      waitForLine(*sim, sent, c.waiting.size());
      sim->scriptReply(c.answer);
      EXPECT_EQ(cam->setCommonProperty(0x0F, {50}, 0x03).ok(), c.accepted);
    }
  }
}

// Sees every run of bytes the port moves; on the V1 query and end frames it
// holds the write until the camera's answer is in the tool's input, so the
// answer is there before the step that once emptied the input after writing.
class AnswerFirst : public serial::TrafficObserver {
 public:
  explicit AnswerFirst(const sim::CameraSim &sim) : sim(sim) {}
  void onTraffic(const serial::TrafficRun &run) noexcept override {
    if (run.direction == serial::TrafficDirection::discarded) discarded += run.size;
    if (run.direction != serial::TrafficDirection::written || run.size < 4) return;
    const bool query = run.data[3] == 0x1D, end = run.data[3] == 0x1E && run.size == 18;
    if (!query && !end) return;
    ++held;
    waitForLine(sim, sentBefore, 1);
  }
  void mark() { sentBefore = sim.bytesSent(); }
  const sim::CameraSim &sim;
  std::atomic<size_t> sentBefore{0};
  std::atomic<int> held{0};
  std::atomic<size_t> discarded{0};
};

class LineTrustUploadTest : public testsupport::UploadCameraTest {};

TEST_F(LineTrustUploadTest, V1UpdateKeepsAnAnswerThatIsAlreadyThere) {
  startFor(Kind::appV1);
  const Bytes file = testsupport::testFile(2000);
  const std::string path = testsupport::writeFile("v1.bin", file);
  holdBefore(Kind::appV1, file, file.size());
  auto observer = std::make_shared<AnswerFirst>(*sim);
  cam->setTrafficObserver(observer);
  // Each held write waits for bytes sent after the one before it.
  std::atomic<bool> done{false};
  std::thread marker([&] {
    while (!done) {
      observer->mark();
      std::this_thread::sleep_for(milliseconds(1));
    }
  });
  observer->mark();
  const bool ok = run(Kind::appV1, path).ok();
  done = true;
  marker.join();
  cam->setTrafficObserver(nullptr);
  EXPECT_TRUE(ok);
  EXPECT_EQ(observer->held, 5 + 11);
  EXPECT_EQ(log.count("appupdateV1 queryCanUpdate checkfailed"), 0u);
  EXPECT_EQ(log.count("continue last cmd"), 0u);
}

// The first byte of a picture may come later than the silence that ends a
// transfer once it runs.
TEST_F(LineTrustTest, APictureWhoseFirstByteComesLateArrivesWhole) {
  auto options = testsupport::fastOptions();
  options.latencyMs = 1500;
  useOptions(options);
  camera::OperationLimits times = cam->getLimits();
  times.transfer.silence = milliseconds(1000);
  cam->setLimits(times);
  const Bytes jpeg = sim::makeTestCard(3, 4);
  sim->withState([&](sim::CameraState &s) {
    sim::OriginPicture p;
    p.id = 3;
    p.jpeg = jpeg;
    s.originPictures.push_back(p);
  });
  cam->getOriginTargetPic(3, static_cast<uint32_t>(jpeg.size()));
  EXPECT_TRUE(log.has("read over"));
  EXPECT_EQ(fileBytes("3.jpg"), jpeg);
}

// A stop ends the operation running, within a generous bound, as a failure
// with its own line; the next operation starts afresh and finds the line
// clean: what the camera still sent of a stopped picture is drained first.
TEST_F(LineTrustTest, AStopEndsTheRunningOperationAndTheNextStartsAfresh) {
  // Paced: the picture takes about a second on the line.
  auto options = testsupport::fastOptions(sim::Model::dongxiaoStatic);
  options.baud = 115200;
  useOptions(options, 115200);
  const Bytes jpeg = sim::makeTestCard(7, 2, 1280, 960);
  sim->withState([&](sim::CameraState &s) {
    sim::OriginPicture p;
    p.id = 7;
    p.jpeg = jpeg;
    s.originPictures.push_back(p);
    sim::V1Picture v;
    v.id = 9;
    v.jpeg = jpeg;
    s.v1Pictures.push_back(v);
  });
  const uint32_t size = static_cast<uint32_t>(jpeg.size());
  const struct {
    const char *name;
    std::function<void()> prepare;
    std::function<bool()> operation;
    const char *file;
  } cases[] = {
      {"a V1 list waiting for a silent camera", [this] { sim->injectFault(sim::Fault::silence); },
       [this] { return cam->getPicInfosV1().ok(); }, nullptr},
      {"an origin picture on the line", [] {},
       [&] {
         cam->getOriginTargetPic(7, size);
         return fileBytes("7.jpg") == jpeg;
       },
       "7.jpg"},
      {"a V1 picture on the line", [] {},
       [&] {
         cam->getTargetPicV1(9, size);
         return fileBytes("9.jpg") == jpeg;
       },
       "9.jpg"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    if (c.file) testsupport::writeFile(c.file, {'o', 'l', 'd'});
    c.prepare();
    std::thread stopper = stopAfter(milliseconds(300));
    const auto start = Clock::now();
    EXPECT_FALSE(c.operation());
    const auto took = Clock::now() - start;
    stopper.join();
    EXPECT_LT(took, milliseconds(300 + 1500));  // where the byte wait alone is 2000 ms
    bool stopLine = false;
    for (const std::string &line : log.lines()) stopLine |= line.find(" stopped by the operator") != std::string::npos;
    EXPECT_TRUE(stopLine);
    if (c.file) { EXPECT_EQ(fileBytes(c.file), (Bytes{'o', 'l', 'd'})); }
    EXPECT_FALSE(log.has("read over"));
    // The tail never reaches the next exchange: it is drained first.
    EXPECT_TRUE(cam->testHeartBeat().ok());
    bool drained = false;
    for (const std::string &line : log.lines()) drained |= line.rfind("drained ", 0) == 0;
    EXPECT_TRUE(drained);
  }
}

// The stop of a run that holds the camera is never lost between two steps:
// asked while no operation runs, every later operation of the run ends at
// once as stopped and sends nothing; the camera's own request is dropped
// there. Once the run lets the camera go, operations run again.
TEST_F(LineTrustTest, ARunsStopAskedBetweenStepsEndsEveryLaterStep) {
  sim->clearRequests();
  cam->requestStop();  // between two operations, not through a run: dropped
  EXPECT_TRUE(cam->testHeartBeat().ok());
  EXPECT_EQ(sim->requests().size(), 1u);

  const CameraSp::OperationGuard held = cam->tryLockOperation();
  camera::RunStop stop;
  stop.hold(*cam);
  EXPECT_TRUE(cam->testHeartBeat().ok());
  stop.request();
  for (const auto &step : std::vector<std::function<camera::ResultKind()>>{
           [&] { return cam->testHeartBeat().kind(); },
           [&] { return cam->getOriginPicInfos().kind(); },
           [&] { return cam->getCommonProperty(0x0F, 0x02).kind(); }})
    EXPECT_EQ(step(), camera::ResultKind::stopped);
  EXPECT_EQ(sim->requests().size(), 2u);
  stop.letGo();
  EXPECT_TRUE(cam->testHeartBeat().ok());
}

TEST_F(LineTrustTest, AStopEndsAKolvaTransfer) {
  useOptions(testsupport::fastOptions(sim::Model::kolva));
  sim->injectFault(sim::Fault::silence);
  std::thread stopper = stopAfter(milliseconds(300));
  const auto start = Clock::now();
  EXPECT_FALSE(cam->getKolvaModbusPic(1));
  EXPECT_LT(Clock::now() - start, milliseconds(300 + 1500));
  stopper.join();
  EXPECT_TRUE(log.has("getKolvaModbusPic stopped by the operator"));
}

// A stopped raw upload keeps the line quiet for the camera's raw-receive idle
// time before it returns, so a retry at once resumes and the camera ends up
// holding the exact file.
TEST_F(LineTrustUploadTest, AStoppedUploadRetriedAtOnceResumes) {
  auto options = testsupport::fastOptions();
  options.baud = 460800;
  startFor(Kind::app, options);
  // Longer than the pause the tool makes between the query and the data.
  answers([](sim::UploadState &u) { u.rawIdleMs = 1000; });
  camera::OperationLimits times = cam->getLimits();
  times.rawReceiveIdle = milliseconds(1000);
  cam->setLimits(times);
  const Bytes file = testsupport::testFile(100 * 1024, 7);
  const std::string path = testsupport::writeFile("app.bin", file);

  std::thread stopper([&] {
    for (auto until = Clock::now() + std::chrono::seconds(20); heldSize(Kind::app) < 16 * 1024 && Clock::now() < until;)
      std::this_thread::sleep_for(milliseconds(2));
    cam->requestStop();
  });
  EXPECT_FALSE(run(Kind::app, path));
  stopper.join();
  bool quietLine = false;
  for (const std::string &line : log.lines())
    quietLine |= line.rfind("appUpdate stopped by the operator after keeping the line quiet", 0) == 0;
  EXPECT_TRUE(quietLine);
  const size_t heldAtStop = heldSize(Kind::app);
  ASSERT_LT(heldAtStop, file.size());

  markSent();
  EXPECT_TRUE(run(Kind::app, path));
  EXPECT_EQ(held(Kind::app), file);
  EXPECT_EQ(dataSent(Kind::app), file.size() - heldAtStop);
}

}  // namespace
