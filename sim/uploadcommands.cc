// Upload receivers. Raw uploads: a query (0x0B firmware, 0x1B application,
// 0xCB model) names the file by size and MD5; the camera answers how much of
// it it holds and takes the rest as raw bytes, then checks the MD5 and, for
// the application and the model, answers with a closing frame. V1 (0x1D,
// 0x1E): the same query, then data frames stored at their offset and each
// acknowledged, and end frames answered with the package result.
//
// What arrived is kept whatever happens to the line, so a later query resumes.
#include <chrono>
#include <thread>

#include "sim/commands.h"

namespace sim {

namespace {

enum class Raw { firmware, app, model };

struct FileId {
  uint32_t size = 0;
  Md5Digest md5{};
  std::string name;
};

// Size and MD5 at `at`, the name (if any) after them. Nothing when too short.
bool parseId(const Bytes &data, size_t at, bool named, FileId &id) {
  if (data.size() < at + 20) return false;
  id.size = readLe(data, at, 4);
  std::copy(data.begin() + static_cast<std::ptrdiff_t>(at + 4), data.begin() + static_cast<std::ptrdiff_t>(at + 20),
            id.md5.begin());
  if (named) id.name.assign(data.begin() + static_cast<std::ptrdiff_t>(at + 20), data.end());
  return true;
}

// How much of this file the camera holds. Another file replaces what it had;
// a whole file is checked, and one that fails the check is started over.
uint32_t heldOf(UploadStore &store, const FileId &id) {
  if (store.size != id.size || store.md5 != id.md5 || store.received.size() > id.size) {
    store = UploadStore();
    store.size = id.size;
    store.md5 = id.md5;
  }
  store.name = id.name;
  store.rawLeft = 0;
  if (store.received.size() == store.size) {
    store.verified = md5Of(store.received) == store.md5;
    if (!store.verified) store.received.clear();
  }
  return static_cast<uint32_t>(store.received.size());
}

UploadStore &storeOf(UploadState &up, Raw kind) {
  switch (kind) {
    case Raw::firmware: return up.firmware;
    case Raw::app: return up.app;
    case Raw::model: return up.model;
  }
  return up.firmware;
}

void sleepMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A verified upload of a known image: the camera runs it from now on.
void runIfKnown(const UploadStore &store, const KnownImage &image, std::string &version) {
  if (!image.bytes.empty() && store.received == image.bytes) version = image.version;
}

// The raw phase is over: kept is whether the camera took the data. It checks
// the file, answers where the kind has a closing frame, and after a good
// system or application image restarts.
void finishRaw(Exchange &ex, Raw kind, bool kept) {
  UploadState &up = ex.state.uploads;
  UploadStore &store = storeOf(up, kind);
  if (kept) store.verified = store.received.size() == store.size && md5Of(store.received) == store.md5;
  const bool good = kept && store.verified;
  if (kind != Raw::firmware) {
    const uint8_t status = up.closingStatus >= 0 ? static_cast<uint8_t>(up.closingStatus) : (good ? 0x00 : 0x01);
    if (up.closingData)
      ex.reply(*up.closingData);
    else if (up.closingFrame)
      ex.reply(kind == Raw::model ? Bytes{up.modelType, status} : Bytes{status});
    else if (up.closingNoise > 0)
      ex.replyRaw(Bytes(up.closingNoise, 0x00));
  }
  if (good && kind == Raw::firmware) runIfKnown(store, up.firmwareImage, ex.state.systemVersion);
  if (good && kind == Raw::app) runIfKnown(store, up.appImage, ex.state.appVersion);
  if (good && kind == Raw::model) runIfKnown(store, up.modelImage, ex.state.modelInfo);
  if (good && kind != Raw::model) ex.silenceFor(ex.restartSilenceMs());
}

// False when the line was idle too long: the camera gave up waiting, and these
// bytes are no longer the transfer.
bool receiveRaw(Exchange &ex, Raw kind, bool keep, const uint8_t *data, size_t size) {
  UploadState &up = ex.state.uploads;
  UploadStore &store = storeOf(up, kind);
  const auto now = std::chrono::steady_clock::now();
  if (now - store.lastRawAt > std::chrono::milliseconds(up.rawIdleMs)) {
    store.rawLeft = 0;
    return false;
  }
  store.lastRawAt = now;
  if (keep) store.received.insert(store.received.end(), data, data + size);
  store.rawLeft -= size;
  if (store.rawLeft == 0) finishRaw(ex, kind, keep);
  return true;
}

void rawQuery(Exchange &ex, Raw kind) {
  UploadState &up = ex.state.uploads;
  const bool typed = kind == Raw::model;
  FileId id;
  if (!parseId(ex.request.data, typed ? 1 : 0, typed, id)) return;
  UploadStore &store = storeOf(up, kind);

  if (typed && (up.modelQueryType != 0x01 || up.modelQueryStatus != 0x00)) {
    ex.reply(Bytes{up.modelQueryType, up.modelQueryStatus, 0, 0, 0, 0});
    return;
  }
  // A camera that says it cannot update still takes the data off the line.
  const bool keep = typed || up.queryStatus == 0x00;
  const uint32_t held = keep ? heldOf(store, id) : 0;
  Bytes reply;
  if (typed) reply.push_back(up.modelQueryType);
  reply.push_back(typed ? up.modelQueryStatus : up.queryStatus);
  appendLe(reply, held, 4);
  ex.reply(reply);

  const size_t left = id.size - held;
  if (left == 0) {
    // Holding the whole file already, the camera checks it before it reports
    // (the tool listens for the result only after its pause).
    if (kind != Raw::firmware) sleepMs(up.checkMs);
    finishRaw(ex, kind, keep);
    return;
  }
  store.rawLeft = left;
  store.lastRawAt = std::chrono::steady_clock::now();
  ex.expectRaw(left, [kind, keep](Exchange &e, const uint8_t *data, size_t size) {
    return receiveRaw(e, kind, keep, data, size);
  });
}

// The V1 camera answers a query or an end frame after v1ReplyDelayMs (at once
// unless a test asks for a slow camera).
void v1Query(Exchange &ex) {
  UploadState &up = ex.state.uploads;
  sleepMs(up.v1ReplyDelayMs);
  if (!up.v1QueryReply.empty()) {
    ex.reply(up.v1QueryReply);
    return;
  }
  FileId id;
  if (!parseId(ex.request.data, 1, true, id)) return;
  Bytes reply{0x01, up.v1QueryStatus};
  appendLe(reply, up.v1QueryStatus == 0x00 ? heldOf(up.appV1, id) : 0, 4);
  ex.reply(reply);
}

void v1Data(Exchange &ex) {
  UploadState &up = ex.state.uploads;
  UploadStore &store = up.appV1;
  const Bytes &d = ex.request.data;
  if (d.size() < 8) return;
  const uint32_t offset = readLe(d, 0, 4), length = readLe(d, 4, 4);
  Bytes answer;

  if (length == 0) {
    sleepMs(up.v1ReplyDelayMs);
    if (!up.v1AnswerEnd) return;
    if (up.v1EndReply) {
      ex.reply(*up.v1EndReply);
      return;
    }
    const bool whole = offset == store.size && store.received.size() == store.size &&
                       md5Of(store.received) == store.md5;
    store.verified = whole;
    if (whole) runIfKnown(store, up.appV1Image, ex.state.appVersion);
    const int result = up.v1PackageResult >= 0 ? up.v1PackageResult : (whole ? 0 : 2);
    answer.push_back(static_cast<uint8_t>(result));
    appendLe(answer, offset, 4);
    ex.reply(answer);
    return;
  }

  uint8_t status = 0x00;
  if (up.v1RefuseChunks > 0) {
    --up.v1RefuseChunks;
    status = 0x01;
  } else if (d.size() != 8 + size_t(length) || length > 1024 || offset > store.received.size() ||
             uint64_t(offset) + length > store.size) {
    status = 0x02;  // not the next piece of the file the query named
  } else {
    if (store.received.size() < offset + length) store.received.resize(offset + length);
    std::copy(d.begin() + 8, d.end(), store.received.begin() + offset);
  }
  if (status == 0x00 && up.v1DropAcks > 0) {
    --up.v1DropAcks;
    return;
  }
  if (up.v1StaleAcks > 0) {
    --up.v1StaleAcks;
    Bytes stale{0x00};
    appendLe(stale, offset + 1, 4);
    ex.reply(stale);
  }
  answer.push_back(status);
  appendLe(answer, offset, 4);
  ex.reply(answer);
}

}  // namespace

UploadStore storeHolding(const Bytes &file, size_t held, const std::string &name) {
  UploadStore store;
  store.size = static_cast<uint32_t>(file.size());
  store.md5 = md5Of(file);
  store.name = name;
  store.received.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(held));
  return store;
}

void installUploadCommands(CommandTable &table, Model model) {
  if (model == Model::kolva) return;
  table.camera[0x0B] = [](Exchange &ex) { rawQuery(ex, Raw::firmware); };
  table.camera[0x1B] = [](Exchange &ex) { rawQuery(ex, Raw::app); };
  table.camera[0xCB] = [](Exchange &ex) { rawQuery(ex, Raw::model); };
  if (model != Model::dongxiaoDynamic) return;  // only the V1 camera takes framed packages
  table.camera[0x1D] = v1Query;
  table.camera[0x1E] = v1Data;
}

}  // namespace sim
