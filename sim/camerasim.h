// The camera simulator's engine: plays one camera on the master side of a
// pseudo-terminal. A reader thread takes requests off the line and runs the
// command handlers; a writer thread puts replies on the line, paced at the
// configured baud rate and shaped by the injected faults.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/camerastate.h"
#include "sim/pty.h"
#include "sim/replyfaults.h"
#include "sim/simframe.h"

namespace sim {

using Clock = std::chrono::steady_clock;

std::optional<Model> modelByName(const std::string &name);  // a label, an ASCII alias or the code

struct Request {
  Bytes raw;  // the whole frame as received
  uint8_t address = 0;
  uint8_t command = 0;
  Bytes data;  // camera frame data, or the Kolva JSON body
  bool kolva = false;
  bool crcOk = false;
  Clock::time_point at;
};

class CameraSim;
class Exchange;

// Runs under the state lock; answers through the Exchange.
using Handler = std::function<void(Exchange &)>;
// Receives raw (unframed) bytes the tool sends after a request announced them.
// False: the camera no longer takes raw data (its line was idle too long);
// the bytes are read as frames again.
using RawSink = std::function<bool(Exchange &, const uint8_t *data, size_t size)>;

struct CommandTable {
  std::map<uint8_t, Handler> camera;  // by command code of the camera frame
  Handler kolva;                      // every Kolva request
};

class Exchange {
 public:
  const Request &request;
  CameraState &state;

  // A camera frame from this camera with the request's command (or the one given).
  void reply(const Bytes &data);
  void reply(uint8_t command, const Bytes &data);
  // A picture-data reply: the one a late-first-byte fault waits for.
  void replyPicture(const Bytes &data);
  // Bytes as they are: Kolva frames, deliberately odd shapes; picture: they
  // carry picture data.
  void replyRaw(const Bytes &bytes, bool picture = false);
  // The next count bytes the tool sends are raw data for sink, not frames.
  void expectRaw(size_t count, RawSink sink);
  // The camera restarts: silent for ms from now.
  void silenceFor(int ms);
  int rebootSilenceMs() const;
  int restartSilenceMs() const;

 private:
  friend class CameraSim;
  Exchange(CameraSim &sim, const Request &request, CameraState &state)
      : request(request), state(state), sim_(sim) {}
  CameraSim &sim_;
};

class CameraSim {
 public:
  struct Options {
    int address = 1;
    Model model = Model::pell;
    uint32_t baud = 0;           // line pacing; 0 = as fast as the pty goes
    std::string publishFolder;   // virtual-port folder; empty = not published
    std::string publishName = "camera-sim";
    int rebootSilenceMs = 3000;  // after reboot and factory reset
    int restartSilenceMs = 5000; // after a completed firmware or application upload
    int splitPauseMs = 60;       // between the pieces of a split reply
    int lateReplyMs = 1500;      // Fault::lateReply holds the reply this long
    int trailingPauseMs = 100;   // Fault::trailingAfterPause: the pause before the trailing bytes
    int firstByteDelayMs = 3000; // Fault::lateFirstByte holds the picture reply this long
    // A USB-serial adapter holds received bytes up to its latency timer
    // (16 ms on common chips) before passing them on: each reply starts this
    // much after the request that caused it.
    int latencyMs = 0;
  };

  explicit CameraSim(Options options);
  ~CameraSim();
  CameraSim(const CameraSim &) = delete;
  CameraSim &operator=(const CameraSim &) = delete;

  // What the tool opens: the published link when there is one, else the slave.
  std::string portPath() const;
  std::string slavePath() const;
  const Options &options() const { return options_; }

  // Faults for the next count replies, in order after those already queued
  // (count < 0: every reply until cleared).
  void injectFault(Fault fault, int count = 1);
  void clearFaults();  // also scripted replies and a hang-up still waiting for its bytes
  // The next request addressed to the camera is answered with these bytes
  // instead of its handler's reply.
  void scriptReply(Bytes raw);
  // Bytes on the line now, unasked.
  void sendRaw(Bytes raw);

  void hangUp();                       // close the pty now
  void hangUpAfterReceiving(size_t n); // close it once n more bytes have arrived
  bool isHungUp() const { return hungUp_; }
  void reopen();                       // a new pty over the same camera state
  void setReading(bool reading);       // false: the camera stops reading the line

  std::vector<Request> requests() const;
  void clearRequests();
  bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;
  size_t bytesReceived() const { return bytesReceived_; }
  size_t bytesSent() const { return bytesSent_; }  // put on the line to the tool

  template <typename F>
  auto withState(F &&f) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return f(state_);
  }

 private:
  friend class Exchange;
  struct Outgoing {
    Delivery delivery;
    Clock::time_point notBefore;
  };
  void post(Delivery delivery);

  void start();
  void stop();
  void readerLoop();
  void writerLoop();
  void feed(const uint8_t *data, size_t size);
  void dispatch(const Decoded &decoded);
  void enqueueReply(Bytes bytes, bool cameraFrame, bool picture);
  std::optional<Fault> takeFault(bool picture);
  FaultTimings faultTimings() const;
  bool pauseWriter(std::chrono::milliseconds pause);
  void writePaced(const Bytes &bytes);
  void closePty();

  Options options_;
  CommandTable commands_;

  mutable std::mutex stateMutex_;
  CameraState state_;

  std::unique_ptr<Pty> pty_;
  std::unique_ptr<PublishedPort> published_;
  int wake_[2] = {-1, -1};
  std::thread reader_;
  std::thread writer_;
  std::atomic<bool> running_{false};
  std::atomic<bool> hungUp_{false};
  std::atomic<bool> hangUpRequested_{false};
  std::mutex ptyMutex_;  // the writer's writes against the reader's close
  std::atomic<bool> reading_{true};
  std::atomic<size_t> bytesReceived_{0};
  std::atomic<size_t> bytesSent_{0};

  // Reader-thread state.
  Bytes input_;
  size_t rawRemaining_ = 0;
  RawSink rawSink_;
  Request rawRequest_;
  std::optional<size_t> hangUpAt_;

  mutable std::mutex faultMutex_;
  std::deque<Fault> faults_;
  std::optional<Fault> everyReply_;
  std::deque<Bytes> scripted_;

  mutable std::mutex requestMutex_;
  mutable std::condition_variable requestAdded_;
  std::vector<Request> requests_;

  std::mutex outMutex_;
  std::condition_variable outReady_;
  std::deque<Outgoing> out_;
  Clock::time_point lineFreeAt_{};   // writer: when the line to the tool is free
  Clock::time_point inputFreeAt_{};  // reader: when the tool's last byte has arrived
};

// Every command the camera understands, by model (see commands.cc).
CommandTable buildCommandTable(Model model);

}  // namespace sim
