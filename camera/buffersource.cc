/*
 * Scripted bytes and their landing times sit in two parallel arrays; scheduling appends to both,
 * while reading moves one cursor and the fake clock forward.
 */
#include "camera/buffersource.h"

namespace camera {

void BufferSource::arrive(std::chrono::microseconds after, const Bytes &run) {
  lastArrival += after;
  bytes.insert(bytes.end(), run.begin(), run.end());
  landsAt.insert(landsAt.end(), run.size(), lastArrival);
}

void BufferSource::arriveInReads(const std::vector<Bytes> &pieces) {
  // With a limit of 100 us, pieces land at 0, 100 and 200. A read started at 0 that wants more
  // than the first piece stops at 100, its deadline, and the next read starts there.
  for (size_t i = 0; i < pieces.size(); ++i) arrive(i == 0 ? std::chrono::microseconds(0) : readLimit, pieces[i]);
}

size_t BufferSource::read(Bytes &buffer, size_t n) {
  const std::chrono::microseconds deadline = clock + readLimit;
  size_t taken = 0;
  while (taken < n && next < bytes.size()) {
    if (landsAt[next] > clock) {
      if (landsAt[next] >= deadline) break;
      clock = landsAt[next];
    }
    buffer.push_back(bytes[next++]);
    ++taken;
  }
  if (taken < n) clock = deadline;
  return taken;
}

size_t BufferSource::available() {
  size_t end = next;
  while (end < bytes.size() && landsAt[end] <= clock) ++end;
  return end - next;
}

void BufferSource::pause(std::chrono::microseconds time) { clock += time; }

}  // namespace camera
