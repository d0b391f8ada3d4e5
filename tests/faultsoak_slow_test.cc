// The fault soak: a seeded random mix of every exchange the camera layer has,
// against simulated cameras of each dialect and picture family, with the
// simulator injecting every fault it knows, for a fixed time budget.
//
// Each exchange is judged by the tool's own rules for the reply a fault hits:
//  - it returns within its documented worst case (with a generous margin);
//  - a reply the rules reject (trailing bytes, truncation, silence, a refused
//    status, the restart silence after a reboot, noise where nothing
//    resynchronises, a reply later than every read of its exchange, a tail
//    after a pause that a read still takes in) never yields success, and a
//    failed transfer leaves no picture file;
//  - a picture whose first byte comes late, after longer than the silence
//    that ends a started transfer but within the first-byte wait, arrives
//    whole;
//  - bytes a fault holds back (a late reply, a tail after its pause, the rest
//    of a split reply) land before the camera's next request, which takes
//    them out: every exchange is judged as on a clean line;
//  - faults the rules deliberately do not examine (checksum, address, command
//    code) are counted apart and, like clean replies, must succeed;
//  - a success carries what the camera holds (versions, settings, records,
//    the picture bytes);
//  - a hang-up ends an operation of the exchange with a lost link; nothing is
//    raised across the camera layer.
// It prints the number of exchanges, faults and outcomes.
//
// CAMERA_SOAK_SEED repeats a run's choices (the printed seed; the line's
// timing is not repeatable); CAMERA_SOAK_SECONDS changes the budget (25;
// scripts/soak runs it longer).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "camera/cameralog.h"
#include "camera/cameramodel.h"
#include "camera/linklosswatch.h"
#include "camera/camerasp.h"
#include "camera/picturerecords.h"
#include "sim/camerasim.h"
#include "sim/picturereplies.h"
#include "sim/simmd5.h"
#include "support/simcamera.h"
#include "support/testfiles.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
using Rng = std::mt19937_64;
using std::chrono::milliseconds;

// ---- how the rules read a reply, and what a fault does to it --------------

enum class Reading {
  collected,       // resynchronised on the magic, exact size (checkData, the reply loop, the Kolva collection)
  heartbeat,       // one read, compared whole but for address and checksum
  picture,         // size + 11 bytes as they lie; the result code decides whether the file is written
  stream,          // no reply: the raw bytes of an upload (the only fault here is a hang-up)
};

enum class Fault {
  none,
  noise,
  split,
  trailing,
  checksum,
  address,
  command,
  truncate,
  silence,
  hangUp,
  refusal,        // a refused status; for Kolva pictures a reply without marker or readable size
  rebootSilence,  // the camera restarting after a reboot or reset answers nothing
  lateReply,      // the reply held kLateReplyMs
  trailingPause,  // the frame, then after kTrailingPauseMs a few bytes more
  lateFirstByte,  // a picture reply held kFirstByteDelayMs
};

const char *faultName(Fault f) {
  switch (f) {
    case Fault::none: return "none";
    case Fault::noise: return "noise";
    case Fault::split: return "split";
    case Fault::trailing: return "trailing bytes";
    case Fault::checksum: return "wrong checksum";
    case Fault::address: return "wrong address";
    case Fault::command: return "wrong command code";
    case Fault::truncate: return "truncation";
    case Fault::silence: return "silence";
    case Fault::hangUp: return "hang-up";
    case Fault::refusal: return "refusal";
    case Fault::rebootSilence: return "reboot silence";
    case Fault::lateReply: return "late reply";
    case Fault::trailingPause: return "trailing bytes after a pause";
    case Fault::lateFirstByte: return "late first byte";
  }
  return "?";
}

sim::Fault simFault(Fault f) {
  switch (f) {
    case Fault::noise: return sim::Fault::noise;
    case Fault::split: return sim::Fault::split;
    case Fault::trailing: return sim::Fault::trailing;
    case Fault::checksum: return sim::Fault::badChecksum;
    case Fault::address: return sim::Fault::wrongAddress;
    case Fault::command: return sim::Fault::wrongCommand;
    case Fault::truncate: return sim::Fault::truncate;
    case Fault::silence: return sim::Fault::silence;
    case Fault::hangUp: return sim::Fault::hangUp;
    case Fault::lateReply: return sim::Fault::lateReply;
    case Fault::trailingPause: return sim::Fault::trailingAfterPause;
    case Fault::lateFirstByte: return sim::Fault::lateFirstByte;
    default: return sim::Fault::none;
  }
}

// The line times of the soak, short so that it stays fast: a late reply
// comes after every read of an item exchange (at most 0.5 s) and well within
// those of the longer ones (2 s and more); a picture's first byte may take
// 4 s, not 10, and a late first byte comes after 2.5 s, later than the
// silence that ends a started transfer and sooner than that wait.
constexpr int kLateReplyMs = 1000;
constexpr int kTrailingPauseMs = 100;
constexpr int kFirstByteWaitMs = 4000;
constexpr int kFirstByteDelayMs = 2500;
static_assert(camera::OperationLimits{}.transfer.silence.count() < kFirstByteDelayMs && kFirstByteDelayMs < kFirstByteWaitMs,
              "a late first byte must test the first-byte wait, not the silence");

enum class Verdict {
  accepted,    // the rules take the reply: the exchange succeeds
  unexamined,  // a fault the rules deliberately do not look at: succeeds, counted apart
  rejected,    // the rules refuse the reply: no success, no picture file
  linkLost,    // the camera went away: raised or reported, no success
  open,        // timing decides (a split reply against the attempts, a read limit left by another operation)
};

// One reply an exchange reads: how, and what it costs when it never completes
// (attempts x read limit) and when it comes at once (the plain collection
// waits out one read limit per attempt).
struct Reply {
  Reading reading;
  int worstMs;
  int readMs;
  // The rules send the request again when this reply fails (the V1 update's
  // query passes, chunk acknowledgements and end passes), so a fault here
  // does not fail the exchange.
  bool retried = false;
  // The operation sets no read limit: it runs with the one the operation
  // before it left, so readMs and worstMs are bounds, not the window.
  bool limitInherited = false;
  bool pictureData = false;  // carries picture bytes: a late first byte can hit it
  int readAfterMs = 0;       // the operation waits this long after its request before it reads
  // Raw bytes after which the operation reads nothing (the firmware's data):
  // a hang-up while the last of them still sit in the line's buffers, the
  // camera reading late, goes unnoticed; timing decides.
  bool tailUnread = false;
};

Reply collected(int attempts, int readMs) { return {Reading::collected, attempts * readMs, readMs}; }
Reply retried(Reply r) {
  r.retried = true;
  return r;
}
Reply heartbeatReply() { return {Reading::heartbeat, 200, 200}; }
// A transfer's reply (a picture of either family, a Kolva piece): its first
// byte may take kFirstByteWaitMs; once started, 2 s without a byte end it.
Reply transferReply(Reading reading) {
  Reply r{reading, kFirstByteWaitMs + 500, 50};
  r.pictureData = true;
  return r;
}
// Raw upload bytes, 512 a chunk with a pause of at least 1 ms after each; a
// camera that stops reading holds each write up to its 1000 ms limit.
Reply streamOf(size_t bytes) {
  const int chunks = int((bytes + 511) / 512);
  return {Reading::stream, 1000 * chunks, 3 * chunks + 5};
}

// Operations that set no timeouts run with those the operation before them
// left: from 50 ms to 1000 ms, the longest any leaves.
constexpr int kInheritedReadMs = 1000;
Reply inheritedLimit(int attempts, int readAfterMs = 0) {
  Reply r = collected(attempts, kInheritedReadMs);
  r.limitInherited = true;
  r.readAfterMs = readAfterMs;
  return r;
}

// Whether a read window of windowMs, opened as the reply is due, takes in
// bytes that come delayMs later: judged only with roomMs to spare, else
// timing decides.
Verdict withinWindow(int windowMs, int delayMs, int roomMs, Verdict inside, Verdict outside) {
  if (delayMs + roomMs <= windowMs) return inside;
  if (delayMs >= windowMs + roomMs) return outside;
  return Verdict::open;
}

// The verdict of the rules on reply r hit by fault f; plain: the plain
// collection.
Verdict judge(Fault f, const Reply &r, bool plain) {
  const bool framed = r.reading == Reading::collected || r.reading == Reading::heartbeat;
  switch (f) {
    case Fault::none: return Verdict::accepted;
    // Resynchronisation drops bytes before the magic; a reply taken as it
    // lies is shifted by them, so the result code read is the address byte.
    case Fault::noise:
      return r.reading == Reading::collected ? Verdict::accepted : Verdict::rejected;
    // Pauses of 60 ms against read limits of 50 ms: whether the attempts
    // last depends on the line; a picture wait allows 2 s.
    case Fault::split: return framed ? Verdict::open : Verdict::accepted;
    // A picture is taken as size + 11 bytes: what follows is not looked at.
    case Fault::trailing: return framed ? Verdict::rejected : Verdict::accepted;
    case Fault::checksum:
    case Fault::address: return Verdict::unexamined;
    case Fault::command: return r.reading == Reading::heartbeat ? Verdict::rejected : Verdict::unexamined;
    case Fault::truncate:
    case Fault::silence:
    case Fault::rebootSilence: return Verdict::rejected;
    case Fault::hangUp: return r.tailUnread ? Verdict::open : Verdict::linkLost;
    case Fault::refusal: return Verdict::rejected;
    // Within the reply's reads it is a slow reply; after them the exchange
    // has failed, and the frame waits in the input for the next request.
    case Fault::lateReply:
      if (r.limitInherited) return Verdict::open;
      return withinWindow(r.worstMs, kLateReplyMs, 300, Verdict::accepted, Verdict::rejected);
    // Frame-aware collection takes the frame once the quiet gap (a few
    // character times) has passed without a byte: the tail comes after it
    // and is taken out before the next request, or dropped as noise before
    // the next frame the exchange reads (a step that follows at once; the
    // steps of takePic wait 1 s, so its tails are taken out). A reply read
    // only after a pause longer than the tail's finds the tail there too, in
    // either mode; so does the heartbeat's one read of 200 ms. The plain
    // collection's read that brought the frame waits out its limit (readMs)
    // and takes the tail in when it comes within that. A picture is complete
    // at its size.
    case Fault::trailingPause:
      if (r.readAfterMs > 0)
        return withinWindow(r.readAfterMs, kTrailingPauseMs, 50, Verdict::rejected, Verdict::accepted);
      if (r.reading == Reading::heartbeat)
        return withinWindow(r.readMs, kTrailingPauseMs, 50, Verdict::rejected, Verdict::accepted);
      if (r.reading == Reading::collected && plain)
        return r.limitInherited ? Verdict::open
                                : withinWindow(r.readMs, kTrailingPauseMs, 50, Verdict::rejected, Verdict::accepted);
      return Verdict::accepted;
    case Fault::lateFirstByte: return Verdict::accepted;
  }
  return Verdict::open;
}

// ---- the cameras ------------------------------------------------------------

// A camera of one model, at the address and baud rate the model table gives
// it, its origin picture commands shifted by the model's extra-add value.
struct Session {
  explicit Session(sim::Model model)
      : model(model), row(camera::cameraModelFor(static_cast<int>(model))), name(camera::modelLabel(row)),
        address(row.proposedAddress), extraAdd(row.extraAdd.value_or(0)), baud(row.baudRate) {}

  sim::Model model;
  const camera::CameraModel &row;
  const char *name;
  int address;
  uint8_t extraAdd;
  uint32_t baud;
  std::unique_ptr<sim::CameraSim> sim;
  std::unique_ptr<CameraSp> cam;
  uint8_t doorSequence = 0;  // the next door frame's, as the tool counts them
  // Until then bytes a fault held back may still come: the next exchange
  // waits, so that they wait in the input when its request is written.
  Clock::time_point settledAt{};

  void start() {
    sim::CameraSim::Options o = testsupport::fastOptions(model, address);
    o.rebootSilenceMs = 400;
    o.restartSilenceMs = 400;
    o.lateReplyMs = kLateReplyMs;
    o.trailingPauseMs = kTrailingPauseMs;
    o.firstByteDelayMs = kFirstByteDelayMs;
    sim = std::make_unique<sim::CameraSim>(o);
    connect();
  }
  void connect() {
    cam = std::make_unique<CameraSp>(sim->portPath(), baud);
    cam->setSlaveAddress(address);
    if (row.extraAdd) cam->setOriginPicCmdExtraAdd(*row.extraAdd);
    camera::OperationLimits times = cam->getLimits();
    times.transfer.firstByte = milliseconds(kFirstByteWaitMs);
    cam->setLimits(times);
    doorSequence = 0;
  }
  // After a hang-up: the camera is plugged in again and the port opened anew.
  void reconnect() {
    cam.reset();
    sim->reopen();
    connect();
  }
  template <typename F>
  auto state(F &&f) {
    return sim->withState(std::forward<F>(f));
  }
  Clock::time_point silentUntil() {
    return state([](sim::CameraState &s) { return s.silentUntil; });
  }
  bool kolva() const { return model == sim::Model::kolva; }
};

// ---- what one exchange does ----------------------------------------------------

struct Plan {
  Fault fault = Fault::none;
  size_t reply = 0;  // which of the exchange's replies the fault hits
  bool plain = false;
  Verdict verdict = Verdict::accepted;
};

// Chosen before the exchange runs.
struct Draw {
  uint32_t id = 0;
  uint32_t size = 0;
  uint32_t date = 0;
  uint8_t gid = 0;
  uint8_t command = 0;      // the picture command the camera receives (origin codes shifted by the extra add)
  uint8_t refusalCode = 1;  // the result code a refusal answers
  bool flag = false;
  std::string text;
  Bytes value;
  Bytes expected;    // what a success returns or leaves on the camera
  std::vector<uint32_t> before;  // picture ids before a capture
  std::string file;  // the picture file the exchange may write (removed before it runs)
  size_t fileKeptFrom = SIZE_MAX;  // replies from here on come after the file is written
  int extraPauseMs = 0;            // pauses of this exchange beyond the kind's
  size_t hangUpAfter = 0;          // a hang-up in an upload's raw bytes: after this many bytes
};

struct Outcome {
  bool success = false;
  std::string wrong;  // a success that contradicts the camera
};

struct Kind {
  const char *name = "";
  std::vector<sim::Model> models;
  int weight = 1;
  int pauseMs = 0;     // fixed pauses of the operation
  bool quick = false;  // sends at once and costs little: fit for the restart silence
  // Chooses what the exchange does, sets the camera up for it, and names the
  // replies it reads in order.
  std::function<std::vector<Reply>(Session &, Draw &, Rng &)> prepare;
  // Makes the camera refuse the given reply; empty when it cannot be refused.
  std::function<void(sim::CameraState &, const Draw &, size_t reply)> refuse;
  std::function<Outcome(Session &, const Draw &, const Plan &)> run;
  // What must hold once the operation, if it failed, has been repeated until
  // it succeeds (uploads resume: the camera then holds the exact file);
  // empty: nothing. Returns what is wrong.
  std::function<std::string(Session &, const Draw &, bool succeeded)> settle;
};

bool fileExists(const std::string &name) { return std::ifstream(name).good(); }

Bytes fileBytes(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string hexOf(const Bytes &b) { return camera::toHex(b.data(), b.size()); }

Bytes randomBytes(Rng &rng, size_t n) {
  Bytes b(n);
  for (auto &x : b) x = static_cast<uint8_t>(rng());
  return b;
}

int uniform(Rng &rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

template <typename T>
const T &pick(Rng &rng, const std::vector<T> &v) {
  return v[static_cast<size_t>(uniform(rng, 0, int(v.size()) - 1))];
}

// A picture's JPEG stand-in: the transfer does not care what the bytes are.
// Size 0 now and then: the camera may hold an empty picture.
// Never empty: a picture of 0 bytes is refused before its transfer (the
// picture tests pin that), so it would put no fault on the line.
Bytes pictureBytes(Rng &rng) { return randomBytes(rng, uniform(rng, 0, 19) == 0 ? 1 : uniform(rng, 1, 24000)); }

sim::OriginPicture &someOriginPicture(sim::CameraState &s, Rng &rng) {
  if (s.originPictures.empty() || uniform(rng, 0, 5) == 0) {
    sim::OriginPicture p;
    p.id = sim::takeFreeId(s.originPictures, s.nextOriginPictureId, uint8_t(254));
    p.triggerMode = uint8_t(rng());
    p.triggerAngle = uint8_t(rng());
    p.createTime = uint32_t(rng());
    p.jpeg = pictureBytes(rng);
    s.originPictures.push_back(p);
    return s.originPictures.back();
  }
  return s.originPictures[size_t(uniform(rng, 0, int(s.originPictures.size()) - 1))];
}

sim::V1Picture &someV1Picture(sim::CameraState &s, Rng &rng) {
  if (s.v1Pictures.empty() || uniform(rng, 0, 5) == 0) {
    sim::V1Picture p;
    p.id = sim::takeFreeId(s.v1Pictures, s.nextV1PictureId, uint16_t(0xFFFE));
    p.date = uint32_t(rng());
    p.gid = uint8_t(rng());
    p.triggerMode = uint8_t(rng());
    p.triggerAngle = uint8_t(rng());
    p.createTime = uint32_t(rng());
    p.jpeg = pictureBytes(rng);
    s.v1Pictures.push_back(p);
    return s.v1Pictures.back();
  }
  return s.v1Pictures[size_t(uniform(rng, 0, int(s.v1Pictures.size()) - 1))];
}

template <typename List>
Bytes joined(const List &list) {
  Bytes out;
  for (const auto &r : list) out.insert(out.end(), r->begin(), r->end());
  return out;
}

template <typename Store>
std::vector<uint32_t> idsOf(const Store &store) {
  std::vector<uint32_t> ids;
  for (const auto &p : store) ids.push_back(p.id);
  return ids;
}

// The newest picture of after is one that was not there before.
bool newPictureAdded(const std::vector<uint32_t> &before, const std::vector<uint32_t> &after) {
  return !after.empty() && std::find(before.begin(), before.end(), after.back()) == before.end();
}

// A success result, or what is wrong with it.
Outcome judged(bool success, bool right, const std::string &what) {
  Outcome o;
  o.success = success;
  if (success && !right) o.wrong = what;
  return o;
}

// The picture of a transfer the rules took whole is exactly the camera's.
Outcome pictureFile(const Draw &d, const Plan &plan) {
  Outcome o;
  o.success = fileExists(d.file);
  if (o.success && plan.verdict != Verdict::open && fileBytes(d.file) != d.expected)
    o.wrong = d.file + " differs from the camera's picture";
  return o;
}

// The property values the camera holds, as a read returns them.
Bytes propertyValue(const sim::CameraState &s, uint8_t id) {
  switch (id) {
    case 0x06: return {s.compressionRate};
    case 0x0A: return {s.captureAngleA, s.captureAngleB};
    case 0x0B: return {s.captureDirection};
    case 0x0C: return s.gyroscopeItem;
    case 0x0D: return {s.gyroscopeOn};
    case 0x0F: return {s.heaterDuty};
    case 0x10: {
      size_t i = s.nextAttitude % s.attitude.size();
      return s.attitudeNoValue[i] ? Bytes{0x00, 0xFF, 0xFF, 0x7F} : testsupport::littleEndian(s.attitude[i], 4);
    }
  }
  return {};
}

const std::vector<sim::Model> kFramed = {sim::Model::pell, sim::Model::orlo, sim::Model::dongxiaoDynamic};
const std::vector<sim::Model> kOrigin = {sim::Model::pell, sim::Model::orlo};
const std::vector<sim::Model> kV1 = {sim::Model::dongxiaoDynamic};
const std::vector<sim::Model> kKolva = {sim::Model::kolva};

std::vector<Reply> one(Reply r) { return {r}; }

// A kind drawn `weight` times as often as the rarest, on these models; the
// rest of its fields are set by name.
Kind kindOf(const char *name, std::vector<sim::Model> models, int weight) {
  Kind k;
  k.name = name;
  k.models = std::move(models);
  k.weight = weight;
  return k;
}

// An item read that returns text: the versions and the serial number.
Kind textRead(const char *name, int pauseMs, Reply reply, uint8_t refusedItem, bool refusedByCommand,
              camera::Result<std::string> (CameraSp::*read)(), std::function<std::string(const sim::CameraState &)> truth) {
  Kind k = kindOf(name, kFramed, 2);
  k.pauseMs = pauseMs;
  k.quick = pauseMs == 0;
  k.prepare = [reply](Session &, Draw &, Rng &) { return one(reply); };
  k.refuse = [refusedItem, refusedByCommand](sim::CameraState &s, const Draw &, size_t) {
    if (refusedByCommand)
      s.refusedCommands.insert(refusedItem);
    else
      s.refusedItems.insert(refusedItem);
  };
  k.run = [read, truth, name](Session &s, const Draw &, const Plan &) {
    const camera::Result<std::string> got = ((*s.cam).*read)();
    const std::string text = got.valueOr({});
    std::string held = s.state([&](sim::CameraState &st) { return truth(st); });
    // An empty text is no reading: the VT version takes a refusal without a value as one.
    return judged(got.ok() && !text.empty(), text == held, std::string(name) + " \"" + text + "\" is not \"" + held + "\"");
  };
  return k;
}

std::string upToZero(const std::string &s) { return s.substr(0, s.find('\0')); }

enum class Upload { firmware, app, model, appV1 };

const char *uploadName(Upload kind) {
  switch (kind) {
    case Upload::firmware: return "firmware upload";
    case Upload::app: return "app upload";
    case Upload::model: return "model upload";
    case Upload::appV1: return "V1 app upload";
  }
  return "?";
}

constexpr char kModelName[] = "model_v1";
constexpr char kV1FileName[] = "app_v1.bin";
constexpr char kUploadPath[] = "upload.bin";

sim::UploadStore &storeOf(sim::UploadState &up, Upload kind) {
  switch (kind) {
    case Upload::firmware: return up.firmware;
    case Upload::app: return up.app;
    case Upload::model: return up.model;
    case Upload::appV1: return up.appV1;
  }
  return up.firmware;
}

// A new file now and then, else the one the camera has (part of) already;
// returns how much of it the camera holds.
size_t prepareUpload(Session &s, Draw &d, Rng &rng, Upload kind) {
  return s.state([&](sim::CameraState &st) {
    // Asked for a file it holds whole, the camera checks it before it
    // answers; the tool listens for that answer only after its 2 s pause.
    st.uploads.checkMs = 2500;
    sim::UploadStore &store = storeOf(st.uploads, kind);
    // The contents follow from the size: the same size is the same file.
    const size_t size = store.size > 0 && uniform(rng, 0, 2) == 0 ? store.size : size_t(uniform(rng, 0, 40000));
    d.expected = testsupport::testFile(size, uint32_t(size) + 1);
    testsupport::writeFile(kUploadPath, d.expected);
    d.refusalCode = uint8_t(uniform(rng, 1, 255));
    const bool same = store.size == d.expected.size() && store.md5 == sim::md5Of(d.expected);
    return same ? store.received.size() : size_t(0);
  });
}

camera::Result<> runUpload(Session &s, Upload kind) {
  switch (kind) {
    case Upload::firmware:
      s.cam->setFirewareFilePath(kUploadPath);
      return s.cam->firewareUpdate();
    case Upload::app:
      s.cam->setAppFilePath(kUploadPath);
      return s.cam->appUpdate();
    case Upload::model:
      s.cam->setModelNameAndPath(kModelName, kUploadPath);
      return s.cam->modelUpdate();
    case Upload::appV1: return s.cam->appUpdateV1(kV1FileName, kUploadPath);
  }
  return {};
}

void waitUntilAwake(Session &s) { std::this_thread::sleep_until(s.silentUntil() + milliseconds(20)); }

// The operator tries a failed upload again until it succeeds; then the camera
// holds exactly the file.
std::string settleUpload(Session &s, const Draw &d, Upload kind, bool done) {
  for (int attempt = 0; attempt < 3 && !done; ++attempt) {
    waitUntilAwake(s);
    const camera::Result<> uploaded = runUpload(s, kind);
    done = uploaded.ok();
    if (uploaded.kind() == camera::ResultKind::linkLost) s.reconnect();
  }
  if (!done) return "the upload never succeeded when repeated";
  // A write returns once the bytes are in the pty (the firmware upload reads
  // nothing after its last chunk): the camera takes them a moment later.
  const auto until = Clock::now() + milliseconds(2000);
  for (;;) {
    const bool exact = s.state([&](sim::CameraState &st) {
      const sim::UploadStore &store = storeOf(st.uploads, kind);
      return store.verified && store.received == d.expected;
    });
    if (exact) return "";
    if (Clock::now() > until) return "the camera does not hold the exact file";
    std::this_thread::sleep_for(milliseconds(10));
  }
}

// ---- the kinds, one builder per family

// The camera's items and commands without pictures or files.
std::vector<Kind> itemKinds() {
  std::vector<Kind> kinds;

  Kind heartbeat = kindOf("heartbeat", kFramed, 4);
  heartbeat.quick = true;
  heartbeat.prepare = [](Session &, Draw &, Rng &) { return one(heartbeatReply()); };
  heartbeat.run = [](Session &s, const Draw &, const Plan &) { return judged(s.cam->testHeartBeat().ok(), true, ""); };
  kinds.push_back(heartbeat);

  kinds.push_back(textRead("app version", 0, collected(4, 50), 0x02, false, &CameraSp::getAppVersion,
                           [](const sim::CameraState &s) { return s.appVersion; }));
  kinds.push_back(textRead("system version", 100, collected(4, 50), 0x15, false, &CameraSp::getSystemVersion,
                           [](const sim::CameraState &s) { return s.systemVersion; }));
  kinds.push_back(textRead("VT version", 100, collected(5, 50), 0xC2, true, &CameraSp::getVtVersion,
                           [](const sim::CameraState &s) { return s.vtVersion; }));
  kinds.push_back(textRead("model info", 0, collected(10, 50), 0xC2, true, &CameraSp::getModelInfo,
                           [](const sim::CameraState &s) { return s.modelInfo; }));
  kinds.push_back(textRead("get SN", 0, collected(10, 50), 0x03, false, &CameraSp::getSn,
                           [](const sim::CameraState &s) { return upToZero(s.serialNumber); }));

  Kind setSn = kindOf("set SN", kFramed, 2);
  setSn.prepare = [](Session &, Draw &d, Rng &rng) {
    static const char digits[] = "0123456789abcdef";
    d.text.clear();
    for (int i = uniform(rng, 1, 24); i > 0; --i) d.text += digits[uniform(rng, 0, 15)];
    return one(collected(10, 50));
  };
  setSn.refuse = [](sim::CameraState &s, const Draw &, size_t) { s.refusedCommands.insert(0x03); };
  setSn.run = [](Session &s, const Draw &d, const Plan &) {
    bool ok = s.cam->setSn(d.text).ok();
    std::string held = s.state([](sim::CameraState &st) { return st.serialNumber; });
    return judged(ok, held == d.text + std::string(1, '\0'), "the camera holds SN " + upToZero(held));
  };
  kinds.push_back(setSn);

  Kind getProperty = kindOf("get property", kFramed, 4);
  getProperty.quick = true;
  getProperty.prepare = [](Session &s, Draw &d, Rng &rng) {
    d.id = pick(rng, std::vector<uint32_t>{0x06, 0x0A, 0x0B, 0x0C, 0x0D, 0x0F, 0x10});
    d.expected = s.state([&](sim::CameraState &st) { return propertyValue(st, uint8_t(d.id)); });
    return one(collected(10, 50));
  };
  getProperty.refuse = [](sim::CameraState &s, const Draw &d, size_t) { s.refusedItems.insert(uint8_t(d.id)); };
  getProperty.run = [](Session &s, const Draw &d, const Plan &) {
    const camera::Result<Bytes> read = s.cam->getCommonProperty(uint8_t(d.id), 0x02);
    const Bytes v = read.valueOr({});
    return judged(read.ok(), v == d.expected,
                  "property " + std::to_string(d.id) + " read " + hexOf(v) + ", camera " + hexOf(d.expected));
  };
  kinds.push_back(getProperty);

  Kind setProperty = kindOf("set property", kFramed, 4);
  setProperty.prepare = [](Session &, Draw &d, Rng &rng) {
    d.id = pick(rng, std::vector<uint32_t>{0x06, 0x0A, 0x0B, 0x0D, 0x0F});
    switch (d.id) {
      case 0x06: d.value = {uint8_t(uniform(rng, 1, 100))}; break;
      case 0x0A: d.value = {uint8_t(rng()), uint8_t(rng())}; break;
      case 0x0F: d.value = {uint8_t(pick(rng, std::vector<int>{30, 40, 50, 60}))}; break;
      default: d.value = {uint8_t(uniform(rng, 0, 1))}; break;
    }
    return one(collected(10, 50));
  };
  setProperty.refuse = getProperty.refuse;
  setProperty.run = [](Session &s, const Draw &d, const Plan &) {
    bool ok = s.cam->setCommonProperty(uint8_t(d.id), d.value, 0x03).ok();
    Bytes held = s.state([&](sim::CameraState &st) { return propertyValue(st, uint8_t(d.id)); });
    return judged(ok, held == d.value, "property " + std::to_string(d.id) + " holds " + hexOf(held));
  };
  kinds.push_back(setProperty);

  // The camera never answers a door frame: it records it.
  Kind door = kindOf("door", kFramed, 2);
  door.prepare = [](Session &, Draw &d, Rng &rng) {
    d.flag = uniform(rng, 0, 1) == 1;
    return std::vector<Reply>{};
  };
  door.run = [](Session &s, const Draw &d, const Plan &) {
    size_t before = s.state([](sim::CameraState &st) { return st.doorEvents.size(); });
    const uint8_t sequence = s.doorSequence++;
    s.cam->opDoor(d.flag);
    const auto until = Clock::now() + milliseconds(1000);
    std::optional<sim::DoorEvent> got;
    while (!got && Clock::now() < until) {
      got = s.state([&](sim::CameraState &st) -> std::optional<sim::DoorEvent> {
        if (st.doorEvents.size() > before) return st.doorEvents.back();
        return std::nullopt;
      });
      if (!got) std::this_thread::sleep_for(milliseconds(2));
    }
    return judged(got.has_value(), got && got->open == (d.flag ? 1 : 0) && got->sequence == sequence,
                  "door event differs");
  };
  kinds.push_back(door);

  for (bool reset : {false, true}) {
    Kind restart = kindOf(reset ? "factory reset" : "reboot", kFramed, 1);
    restart.prepare = [](Session &, Draw &, Rng &) { return one(collected(10, 50)); };
    restart.refuse = [reset](sim::CameraState &s, const Draw &, size_t) {
      s.refusedCommands.insert(reset ? 0x04 : 0x05);
    };
    restart.run = [reset](Session &s, const Draw &, const Plan &) {
      const auto asked = Clock::now();
      bool ok = reset ? s.cam->resetToFactory().ok() : s.cam->rebootCamera().ok();
      bool restarting = s.silentUntil() > asked;
      if (reset && ok)
        restarting = restarting && s.state([](sim::CameraState &st) {
                       return st.heaterDuty == sim::CameraState().heaterDuty && st.originPictures.empty() &&
                              st.v1Pictures.empty();
                     });
      return judged(ok, restarting, "the camera did not restart as asked");
    };
    kinds.push_back(restart);
  }
  return kinds;
}

void refusePicture(sim::CameraState &s, const Draw &d, size_t) { s.pictureRefusals[d.command] = d.refusalCode; }

void pictureCommand(Draw &d, Rng &rng, uint8_t command) {
  d.command = command;
  d.refusalCode = uint8_t(uniform(rng, 1, 255));
}

// Origin pictures: Pell at 0x06..0x09, Orlo shifted by 16; and the one-call takePic.
std::vector<Kind> originPictureKinds() {
  std::vector<Kind> kinds;

  Kind capture = kindOf("origin capture", kOrigin, 3);
  capture.prepare = [](Session &s, Draw &d, Rng &rng) {
    pictureCommand(d, rng, uint8_t(0x06 + s.extraAdd));
    d.before = s.state([](sim::CameraState &st) { return idsOf(st.originPictures); });
    return one(collected(10, 1000));
  };
  capture.refuse = refusePicture;
  capture.run = [](Session &s, const Draw &d, const Plan &) {
    bool ok = s.cam->originCapture().ok();
    auto after = s.state([](sim::CameraState &st) { return idsOf(st.originPictures); });
    return judged(ok, newPictureAdded(d.before, after), "no new picture on the camera");
  };
  kinds.push_back(capture);

  Kind list = kindOf("origin list", kOrigin, 3);
  list.prepare = [](Session &s, Draw &, Rng &rng) {
    s.state([&](sim::CameraState &st) { someOriginPicture(st, rng); });
    return one(collected(200, 50));
  };
  list.run = [](Session &s, const Draw &, const Plan &) {
    camera::Result<OriginPicList> listed = s.cam->getOriginPicInfos();
    OriginPicList records = listed ? std::move(listed).value() : OriginPicList();
    Bytes held = s.state([](sim::CameraState &st) { return sim::listRecords(st.originPictures); });
    return judged(listed.ok() && !records.empty(), joined(records) == held, "the records differ from the camera's pictures");
  };
  kinds.push_back(list);

  Kind fetch = kindOf("origin fetch", kOrigin, 3);
  fetch.prepare = [](Session &s, Draw &d, Rng &rng) {
    pictureCommand(d, rng, uint8_t(0x09 + s.extraAdd));
    s.state([&](sim::CameraState &st) {
      const sim::OriginPicture &p = someOriginPicture(st, rng);
      d.id = p.id;
      d.expected = p.jpeg;
    });
    d.size = uint32_t(d.expected.size());
    d.file = std::to_string(d.id) + ".jpg";
    return one(transferReply(Reading::picture));
  };
  fetch.refuse = refusePicture;
  fetch.run = [](Session &s, const Draw &d, const Plan &plan) {
    s.cam->getOriginTargetPic(uint8_t(d.id), d.size);
    return pictureFile(d, plan);
  };
  kinds.push_back(fetch);

  Kind remove = kindOf("origin delete", kOrigin, 2);
  remove.prepare = [](Session &s, Draw &d, Rng &rng) {
    pictureCommand(d, rng, uint8_t(0x08 + s.extraAdd));
    d.id = uniform(rng, 0, 4) == 0
               ? 255u
               : s.state([&](sim::CameraState &st) { return uint32_t(someOriginPicture(st, rng).id); });
    return one(inheritedLimit(10));
  };
  remove.refuse = refusePicture;
  remove.run = [](Session &s, const Draw &d, const Plan &) {
    bool ok = s.cam->delOriginPic(uint8_t(d.id)).ok();
    auto ids = s.state([](sim::CameraState &st) { return idsOf(st.originPictures); });
    bool gone = d.id == 255 ? ids.empty() : std::find(ids.begin(), ids.end(), d.id) == ids.end();
    return judged(ok, gone, "picture " + std::to_string(d.id) + " is still on the camera");
  };
  kinds.push_back(remove);

  // The one-call sequence: delete all, capture, list, fetch into a.jpg, delete all.
  Kind takePic = kindOf("takePic", {sim::Model::pell}, 6);
  takePic.pauseMs = 4000;
  takePic.prepare = [](Session &, Draw &d, Rng &) {
    d.file = "a.jpg";
    d.fileKeptFrom = 4;
    return std::vector<Reply>{collected(10, 1000), collected(10, 1000), collected(10, 1000),
                              transferReply(Reading::picture), collected(10, 1000)};
  };
  takePic.run = [](Session &s, const Draw &d, const Plan &plan) {
    Outcome o;
    o.success = s.cam->takePic().ok();
    if (fileExists(d.file) && !(plan.reply == 3 && plan.verdict == Verdict::open)) {
      // The camera deleted the picture at the end: its size is in the request.
      uint32_t asked = 0;
      for (const auto &r : s.sim->requests())
        if (r.command == 0x09 && r.data.size() == 9) asked = sim::readLe(r.data, 5, 4);
      Bytes jpeg = fileBytes(d.file);
      if (jpeg.size() != asked || jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        o.wrong = "a.jpg is not the picture taken";
    }
    return o;
  };
  kinds.push_back(takePic);
  return kinds;
}

// V1 pictures at 0xC6..0xC9.
std::vector<Kind> v1PictureKinds() {
  std::vector<Kind> kinds;

  // The camera is given 500 ms to take the picture before its answer is read.
  constexpr int kCaptureTimeMs = 500;
  Kind capture = kindOf("V1 capture", kV1, 3);
  capture.pauseMs = kCaptureTimeMs;
  capture.prepare = [](Session &s, Draw &d, Rng &rng) {
    pictureCommand(d, rng, 0xC6);
    d.before = s.state([](sim::CameraState &st) { return idsOf(st.v1Pictures); });
    return one(inheritedLimit(10, kCaptureTimeMs));
  };
  capture.refuse = refusePicture;
  capture.run = [](Session &s, const Draw &d, const Plan &) {
    bool ok = s.cam->captureV1().ok();
    auto after = s.state([](sim::CameraState &st) { return idsOf(st.v1Pictures); });
    return judged(ok, newPictureAdded(d.before, after), "no new picture on the camera");
  };
  kinds.push_back(capture);

  Kind list = kindOf("V1 list", kV1, 3);
  list.prepare = [](Session &s, Draw &, Rng &rng) {
    s.state([&](sim::CameraState &st) { someV1Picture(st, rng); });
    return one(collected(50, 1000));
  };
  list.run = [](Session &s, const Draw &, const Plan &) {
    camera::Result<PicInfoV1List> listed = s.cam->getPicInfosV1();
    PicInfoV1List records = listed ? std::move(listed).value() : PicInfoV1List();
    Bytes held = s.state([](sim::CameraState &st) { return sim::listRecords(st.v1Pictures); });
    return judged(listed.ok() && !records.empty(), joined(records) == held, "the records differ from the camera's pictures");
  };
  kinds.push_back(list);

  Kind fetch = kindOf("V1 fetch", kV1, 3);
  fetch.prepare = [](Session &s, Draw &d, Rng &rng) {
    pictureCommand(d, rng, 0xC9);
    s.state([&](sim::CameraState &st) {
      const sim::V1Picture &p = someV1Picture(st, rng);
      d.id = p.id;
      d.expected = p.jpeg;
    });
    d.size = uint32_t(d.expected.size());
    d.file = std::to_string(d.id) + ".jpg";
    return one(transferReply(Reading::picture));
  };
  fetch.refuse = refusePicture;
  fetch.run = [](Session &s, const Draw &d, const Plan &plan) {
    s.cam->getTargetPicV1(uint16_t(d.id), d.size);
    return pictureFile(d, plan);
  };
  kinds.push_back(fetch);

  Kind remove = kindOf("V1 delete", kV1, 2);
  remove.prepare = [](Session &s, Draw &d, Rng &rng) {
    pictureCommand(d, rng, 0xC8);
    if (uniform(rng, 0, 4) == 0) {
      d.id = 0xFFFF;
    } else {
      s.state([&](sim::CameraState &st) {
        const sim::V1Picture &p = someV1Picture(st, rng);
        d.id = p.id;
        d.date = p.date;
        d.gid = p.gid;
      });
    }
    return one(inheritedLimit(10));
  };
  remove.refuse = refusePicture;
  remove.run = [](Session &s, const Draw &d, const Plan &) {
    bool ok = s.cam->delPicV1(uint16_t(d.id), d.date, d.gid).ok();
    bool gone = s.state([&](sim::CameraState &st) {
      if (d.id == 0xFFFF) return st.v1Pictures.empty();
      return std::none_of(st.v1Pictures.begin(), st.v1Pictures.end(), [&](const sim::V1Picture &p) {
        return p.id == d.id && p.date == d.date && p.gid == d.gid;
      });
    });
    return judged(ok, gone, "picture " + std::to_string(d.id) + " is still on the camera");
  };
  kinds.push_back(remove);
  return kinds;
}

// The Kolva dialect.
std::vector<Kind> kolvaKinds() {
  std::vector<Kind> kinds;

  Kind property = kindOf("Kolva property", kKolva, 3);
  property.prepare = [](Session &, Draw &, Rng &) { return one(collected(10, 50)); };
  property.run = [](Session &s, const Draw &, const Plan &) {
    const camera::Result<std::string> asked = s.cam->getKolvaModbusProperty({});
    const std::string answer = asked.valueOr({});
    std::string version = s.state([](sim::CameraState &st) { return st.kolva.version; });
    return judged(asked.ok(), answer.find("\"version\":\"" + version + "\"") != std::string::npos,
                  "answer " + answer + " lacks the version");
  };
  kinds.push_back(property);

  Kind picture = kindOf("Kolva picture", kKolva, 4);
  picture.prepare = [](Session &s, Draw &d, Rng &rng) {
    d.expected = randomBytes(rng, uniform(rng, 0, 1) ? uniform(rng, 1, 500) : uniform(rng, 501, 24000));
    s.state([&](sim::CameraState &st) { st.kolva.fixedPicture = d.expected; });
    d.file = "1.jpg";
    d.flag = uniform(rng, 0, 1) == 1;
    d.refusalCode = uint8_t(rng());
    std::vector<Reply> replies{transferReply(Reading::collected)};
    for (size_t at = 500; at < d.expected.size(); at += 6500) replies.push_back(transferReply(Reading::collected));
    return replies;
  };
  // The head without a readable size, or any reply without the marker.
  picture.refuse = [](sim::CameraState &s, const Draw &d, size_t reply) {
    if (reply != 0 || !d.flag)
      s.kolva.replyWithoutMarker = int(reply);
    else if (d.refusalCode % 2)
      s.kolva.omitSize = true;
    else
      s.kolva.sizeText = "-1";
  };
  picture.run = [](Session &s, const Draw &d, const Plan &) {
    const bool ok = s.cam->getKolvaModbusPic(1).ok();
    Outcome o = judged(ok, fileBytes(d.file) == d.expected, "1.jpg differs from the camera's picture");
    if (ok != fileExists(d.file)) o.wrong = "the result and the picture file disagree";
    return o;
  };
  kinds.push_back(picture);
  return kinds;
}

// Uploads: the camera keeps what arrived, so a repeated upload resumes.
std::vector<Kind> uploadKinds() {
  std::vector<Kind> kinds;
  const std::vector<sim::Model> kUploads = {sim::Model::pell, sim::Model::dongxiaoDynamic};
  for (Upload kind : {Upload::firmware, Upload::app, Upload::model}) {
    const bool app = kind == Upload::app, model = kind == Upload::model;
    Kind raw = kindOf(uploadName(kind), kUploads, 5);
    raw.pauseMs = 2000;
    raw.prepare = [=](Session &s, Draw &d, Rng &rng) {
      const size_t held = prepareUpload(s, d, rng, kind);
      const size_t left = d.expected.size() - held;
      // The query frame: header, [0x01], size, MD5, [the name], checksum.
      const size_t query = 30 + (model ? 1 + std::strlen(kModelName) : 0);
      std::vector<Reply> replies{collected(10, 1000)};
      // The firmware drains before each chunk but reads nothing after the
      // last: a hang-up is noticed only with two chunks still to write.
      const size_t room = kind == Upload::firmware ? (left > 2048 ? left - 2048 : 0) : left;
      if (left > 0) {
        replies.push_back(streamOf(left));
        replies.back().tailUnread = kind == Upload::firmware;
      }
      if (room > 0) d.hangUpAfter = query + size_t(uniform(rng, 0, int(room) - 1));
      // Asked for a file it holds whole, the camera checks it first.
      if (left == 0 && kind != Upload::firmware) d.extraPauseMs = 500;
      if (app) replies.push_back(collected(10, 1000));
      if (model) replies.push_back(collected(30, 1000));
      return replies;
    };
    if (kind != Upload::firmware)
      raw.refuse = [model](sim::CameraState &s, const Draw &d, size_t) {
        (model ? s.uploads.modelQueryStatus : s.uploads.queryStatus) = d.refusalCode;
      };
    raw.run = [kind](Session &s, const Draw &, const Plan &) { return judged(runUpload(s, kind).ok(), true, ""); };
    raw.settle = [kind](Session &s, const Draw &d, bool done) { return settleUpload(s, d, kind, done); };
    kinds.push_back(raw);
  }

  Kind v1 = kindOf(uploadName(Upload::appV1), kV1, 5);
  v1.pauseMs = 1000 + 30 + 16 * 50;
  v1.prepare = [](Session &s, Draw &d, Rng &rng) {
    const size_t held = prepareUpload(s, d, rng, Upload::appV1);
    std::vector<Reply> replies;
    for (int pass = 1; pass <= 5; ++pass)
      replies.push_back(pass < 5 ? retried(collected(10, 1000)) : collected(10, 1000));
    for (size_t at = held; at < d.expected.size(); at += 1024) replies.push_back(retried(collected(10, 200)));
    for (int pass = 0; pass < 11; ++pass) replies.push_back(retried(collected(30, 200)));
    return replies;
  };
  v1.refuse = [](sim::CameraState &s, const Draw &d, size_t) { s.uploads.v1QueryStatus = d.refusalCode; };
  v1.run = [](Session &s, const Draw &, const Plan &) { return judged(runUpload(s, Upload::appV1).ok(), true, ""); };
  v1.settle = [](Session &s, const Draw &d, bool done) { return settleUpload(s, d, Upload::appV1, done); };
  kinds.push_back(v1);
  return kinds;
}

std::vector<Kind> buildKinds() {
  std::vector<Kind> kinds;
  for (auto family : {itemKinds, originPictureKinds, v1PictureKinds, kolvaKinds, uploadKinds}) {
    std::vector<Kind> more = family();
    kinds.insert(kinds.end(), more.begin(), more.end());
  }
  return kinds;
}

// ---- the run ------------------------------------------------------------------

uint64_t seedFromEnvironment() {
  if (const char *text = std::getenv("CAMERA_SOAK_SEED")) return std::strtoull(text, nullptr, 0);
  return std::random_device{}() ^ (uint64_t(std::random_device{}()) << 32);
}

int budgetSeconds() {
  const char *text = std::getenv("CAMERA_SOAK_SECONDS");
  return text ? std::atoi(text) : 25;
}

// The camera layer's last lines, shown with a violation; thousands of
// exchanges would bury the test's output otherwise.
class RecentLog {
 public:
  RecentLog() {
    camera::setLogSink([this](const std::string &line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
      if (lines_.size() > 40) lines_.pop_front();
    });
  }
  ~RecentLog() { camera::setLogSink({}); }
  std::string text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    for (const std::string &line : lines_) out += "    " + line + "\n";
    return out;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
};

struct Tally {
  int exchanges = 0;
  std::map<std::string, int> byKind;
  std::map<std::string, int> byFault;
  std::map<std::string, int> outcomes;
  std::vector<std::string> violations;
};

class FaultSoak : public ::testing::Test {
 protected:
  void SetUp() override {
    for (sim::Model model : {sim::Model::pell, sim::Model::orlo, sim::Model::dongxiaoDynamic, sim::Model::kolva})
      sessions_.emplace_back(model);
    for (Session &s : sessions_) s.start();
    kinds_ = buildKinds();
  }

  Session &sessionFor(const Kind &k) {
    std::vector<Session *> fit;
    for (Session &s : sessions_)
      if (std::find(k.models.begin(), k.models.end(), s.model) != k.models.end()) fit.push_back(&s);
    return *fit[size_t(uniform(rng_, 0, int(fit.size()) - 1))];
  }

  const Kind &drawKind(bool quickOnly) {
    std::vector<const Kind *> fit;
    std::vector<int> weights;
    for (const Kind &k : kinds_)
      if (!quickOnly || k.quick) {
        fit.push_back(&k);
        weights.push_back(k.weight);
      }
    return *fit[std::discrete_distribution<size_t>(weights.begin(), weights.end())(rng_)];
  }

  // What a plan costs when the line is as fast as it goes: a reply that comes
  // whole costs little (the plain collection and the heartbeat wait out their
  // read limit), one that never completes all its attempts.
  static double replyCostMs(const Reply &r, const Plan &p, bool hit) {
    const bool framed = r.reading == Reading::collected || r.reading == Reading::heartbeat;
    const double whole = r.reading == Reading::heartbeat || r.reading == Reading::stream || p.plain ? r.readMs : 5;
    if (!hit) return whole;
    switch (p.fault) {
      case Fault::silence:
      case Fault::truncate:
      case Fault::rebootSilence: return r.worstMs;
      case Fault::trailing: return framed ? r.worstMs : whole;
      case Fault::split: return whole + 150;
      // The next exchange on the camera waits until the late reply is in.
      case Fault::lateReply: return std::max<double>(whole, kLateReplyMs + 100);
      case Fault::trailingPause: return (p.verdict == Verdict::rejected ? r.worstMs : whole) + kTrailingPauseMs;
      case Fault::lateFirstByte: return whole + kFirstByteDelayMs;
      default: return whole;
    }
  }

  static double costMs(const Kind &k, const Draw &d, const std::vector<Reply> &replies, const Plan &p) {
    const double clean = k.pauseMs + d.extraPauseMs + 30.0 * double(replies.size());
    double ms = clean;
    for (size_t i = 0; i < replies.size(); ++i) {
      const bool hit = i == p.reply && p.fault != Fault::none;
      ms += replyCostMs(replies[i], p, hit);
      if (hit && (p.verdict == Verdict::rejected || p.verdict == Verdict::linkLost)) break;
    }
    // A failed upload is repeated once more at least.
    if (k.settle && p.verdict != Verdict::accepted && p.verdict != Verdict::unexamined) ms += clean + 500;
    return ms;
  }

  static double worstMs(const Kind &k, const Draw &d, const std::vector<Reply> &replies) {
    double ms = k.pauseMs + d.extraPauseMs + 30.0 * double(replies.size());
    for (const Reply &r : replies) ms += r.worstMs;
    return ms;
  }

  // Plans are drawn so that a costly one (an exchange that waits out all its
  // attempts, or one with long pauses) is taken only with the probability
  // kCheapMs / cost: every kind and fault comes up, and the budget still holds
  // several hundred exchanges.
  static constexpr double kCheapMs = 200;
  std::optional<Plan> drawPlan(const Kind &k, const Session &s, const Draw &d, const std::vector<Reply> &replies,
                               double leftMs) {
    std::vector<Fault> faults{Fault::noise,   Fault::split,  Fault::trailing,  Fault::checksum,      Fault::truncate,
                              Fault::silence, Fault::hangUp, Fault::lateReply, Fault::trailingPause};
    if (!s.kolva()) faults.insert(faults.end(), {Fault::address, Fault::command});
    if (k.refuse) faults.push_back(Fault::refusal);
    Plan p;
    p.plain = uniform(rng_, 0, 4) == 0;
    if (!replies.empty() && uniform(rng_, 0, 3) != 0) {
      p.reply = size_t(uniform(rng_, 0, int(replies.size()) - 1));
      const Reply &r = replies[p.reply];
      // A late first byte costs the most: picture replies meet it a third
      // of the time, so that each run has a few.
      p.fault = r.pictureData && uniform(rng_, 0, 2) == 0 ? Fault::lateFirstByte : pick(rng_, faults);
      // Raw bytes get no reply to spoil: the camera goes away in the middle.
      if (r.reading == Reading::stream) p.fault = d.hangUpAfter > 0 ? Fault::hangUp : Fault::none;
    }
    if (!replies.empty()) {
      const Reply &r = replies[p.reply];
      p.verdict = judge(p.fault, r, p.plain);
      // A refusal stays for the repeats; any other fault hits one reply.
      if (p.verdict == Verdict::rejected && r.retried && p.fault != Fault::refusal) p.verdict = Verdict::accepted;
    }
    const double cost = costMs(k, d, replies, p);
    if (cost > std::min(12000.0, leftMs)) return std::nullopt;
    if (std::uniform_real_distribution<double>(0, 1)(rng_) > kCheapMs / std::max(cost, kCheapMs)) return std::nullopt;
    return p;
  }

  void inject(Session &s, const Kind &k, const Draw &d, const std::vector<Reply> &replies, const Plan &p) {
    if (p.fault == Fault::refusal) {
      s.state([&](sim::CameraState &st) { k.refuse(st, d, p.reply); });
    } else if (p.fault != Fault::none && p.fault != Fault::rebootSilence) {
      if (replies[p.reply].reading == Reading::stream) {
        s.sim->hangUpAfterReceiving(d.hangUpAfter);
        return;
      }
      // The camera's replies before the one the fault hits, raw bytes apart.
      const auto before = std::count_if(replies.begin(), replies.begin() + std::ptrdiff_t(p.reply),
                                        [](const Reply &r) { return r.reading != Reading::stream; });
      if (before > 0) s.sim->injectFault(sim::Fault::none, int(before));
      s.sim->injectFault(simFault(p.fault), 1);
    }
  }

  static void clearFaults(Session &s) {
    s.sim->clearFaults();
    s.state([](sim::CameraState &st) {
      st.refusedCommands.clear();
      st.refusedItems.clear();
      st.pictureRefusals.clear();
      st.kolva.replyWithoutMarker = -1;
      st.kolva.omitSize = false;
      st.kolva.sizeText.reset();
      st.uploads.queryStatus = 0x00;
      st.uploads.modelQueryStatus = 0x00;
      st.uploads.v1QueryStatus = 0x00;
    });
  }

  // Runs one exchange of kind k on s, unless the plan drawn for it costs more
  // than it may (false).
  bool exchange(const Kind &k, Session &s, bool asleep, double leftMs) {
    Draw d;
    const std::vector<Reply> replies = k.prepare(s, d, rng_);
    std::optional<Plan> drawn = asleep ? Plan{Fault::rebootSilence, 0, false, Verdict::rejected}
                                       : drawPlan(k, s, d, replies, leftMs);
    if (!drawn) return false;
    Plan p = *drawn;
    std::this_thread::sleep_until(s.settledAt);
    if (!d.file.empty()) std::remove(d.file.c_str());
    s.sim->clearRequests();
    log_.clear();
    s.cam->setReplyCollection(p.plain ? CameraSp::ReplyCollection::plain : CameraSp::ReplyCollection::frameAware);
    inject(s, k, d, replies, p);

    Outcome out;
    std::string raised;
    const auto started = Clock::now();
    camera::LinkLossWatch watch;  // the results of the exchange's operations
    try {
      out = k.run(s, d, p);
    } catch (const std::exception &e) {
      raised = e.what();
    } catch (const char *text) {
      raised = text;
    } catch (...) {
      raised = "an exception of another kind";
    }
    const double tookMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    const bool lost = watch.lost().has_value();
    clearFaults(s);

    ++tally_.exchanges;
    ++tally_.byKind[k.name];
    ++tally_.byFault[faultName(p.fault)];
    std::ostringstream what;
    what << "#" << tally_.exchanges << " " << k.name << " on " << s.name << ", " << faultName(p.fault)
         << " at reply " << p.reply << (p.plain ? ", plain collection" : "") << ": ";
    auto violation = [&](const std::string &text) {
      tally_.violations.push_back(what.str() + text + "\n  camera log:\n" + log_.text());
    };

    const double worst = worstMs(k, d, replies);
    if (tookMs > 1.5 * worst + 2000)
      violation("took " + std::to_string(int(tookMs)) + " ms, worst case " + std::to_string(int(worst)));
    if (!raised.empty()) violation("raised " + raised);
    if (lost && p.fault != Fault::hangUp) violation("link lost without a hang-up");
    // A hang-up the firmware's data went into unnoticed leaves the camera
    // without the file: only the wait for it to come back can tell.
    const bool unnoticedHangUp = p.fault == Fault::hangUp && p.verdict == Verdict::open;
    if (out.success && !out.wrong.empty() && !unnoticedHangUp) violation(out.wrong);

    switch (p.verdict) {
      case Verdict::linkLost:
        if (!lost) violation("a hang-up was not reported");
        if (out.success) violation("success after a hang-up");
        ++tally_.outcomes["link lost, reported"];
        break;
      case Verdict::rejected:
        if (out.success) violation("success on a reply the rules reject");
        ++tally_.outcomes["rejected reply, failed as it must"];
        break;
      case Verdict::accepted:
      case Verdict::unexamined:
        if (!out.success && raised.empty()) violation("failed on a reply the rules accept");
        ++tally_.outcomes[p.verdict == Verdict::unexamined ? "unexamined fault, succeeded"
                                                           : "accepted reply, succeeded"];
        break;
      case Verdict::open:
        ++tally_.outcomes[out.success ? "open (timing decides), succeeded" : "open (timing decides), failed"];
        break;
    }
    const bool failedBeforeFile = p.verdict == Verdict::rejected || p.verdict == Verdict::linkLost;
    if (!d.file.empty() && failedBeforeFile && p.reply < d.fileKeptFrom && fileExists(d.file))
      violation("a failed transfer left " + d.file);

    // What waits in the input is taken out before the next request, and the
    // rest of an abandoned transfer drained; bytes still held back by the
    // fault must have landed by then, or they would answer that request.
    const auto now = Clock::now();
    if (p.fault == Fault::lateReply && p.verdict != Verdict::accepted)
      s.settledAt = started + milliseconds(k.pauseMs + d.extraPauseMs + kLateReplyMs + 200);
    else if (p.fault == Fault::trailingPause)
      s.settledAt = now + milliseconds(kTrailingPauseMs + 50);
    else if (p.fault == Fault::split)
      s.settledAt = now + milliseconds(2 * s.sim->options().splitPauseMs + 50);
    if (lost) s.reconnect();
    if (k.settle) {
      const std::string wrong = k.settle(s, d, out.success);
      if (!wrong.empty()) violation(wrong);
    }
    return true;
  }

  RecentLog log_;
  std::vector<Session> sessions_;
  std::vector<Kind> kinds_;
  Rng rng_;
  Tally tally_;
};

TEST_F(FaultSoak, EveryExchangeKeepsTheRulesUnderEveryFault) {
  const uint64_t seed = seedFromEnvironment();
  rng_.seed(seed);
  std::cout << "fault soak: seed " << seed << " (CAMERA_SOAK_SEED=" << seed << " repeats the choices)" << std::endl;
  const auto begin = Clock::now();
  const auto end = begin + std::chrono::seconds(budgetSeconds());

  while (Clock::now() < end) {
    const Kind *k = &drawKind(false);
    Session *s = &sessionFor(*k);
    // A camera still restarting answers nothing: a quick exchange meets the
    // silence; the next waits until it is over.
    Clock::time_point silent = s->silentUntil();
    bool asleep = silent > Clock::now() + milliseconds(150);
    if (asleep) {
      do {
        k = &drawKind(true);
      } while (std::find(k->models.begin(), k->models.end(), s->model) == k->models.end());
    } else if (silent > Clock::now()) {
      std::this_thread::sleep_until(silent + milliseconds(20));
    }
    if (exchange(*k, *s, asleep, std::chrono::duration<double, std::milli>(end - Clock::now()).count()) && asleep)
      std::this_thread::sleep_until(s->silentUntil() + milliseconds(20));
  }

  const double took = std::chrono::duration<double>(Clock::now() - begin).count();
  std::cout << "fault soak: " << tally_.exchanges << " exchanges in " << int(took) << " s, seed " << seed << "\n";
  std::cout << "  exchanges:";
  for (const auto &[name, n] : tally_.byKind) std::cout << " " << name << " " << n << ";";
  std::cout << "\n  faults:";
  for (const auto &[name, n] : tally_.byFault) std::cout << " " << name << " " << n << ";";
  std::cout << "\n  outcomes:";
  for (const auto &[name, n] : tally_.outcomes) std::cout << " " << name << " " << n << ";";
  std::cout << "\n  violations: " << tally_.violations.size() << std::endl;
  for (const std::string &v : tally_.violations) ADD_FAILURE() << v;
}

}  // namespace
