#include "windowlayer/camerawindows.h"

#include <algorithm>

namespace {

// The owner's workers besides its windows': a picture run or query, the wait
// after an upload, and room for a window whose worker is still ending.
constexpr int kOwnerThreads = 4;

}  // namespace

CameraWindows::CameraWindows() { sizePool(); }

void CameraWindows::add(QWidget *window) {
  entries.push_back({window, {}, {}});
  sizePool();
}

void CameraWindows::addWork(CallOff callOff, WaitForWorkers waitForWork) {
  entries.push_back({nullptr, std::move(callOff), std::move(waitForWork)});
}

void CameraWindows::sizePool() {
  const auto windows = std::count_if(entries.begin(), entries.end(), [](const Entry &e) { return e.window; });
  pool.setMaxThreadCount(kOwnerThreads + static_cast<int>(windows));
}

void CameraWindows::endAll() {
  std::vector<Entry> ending;
  ending.swap(entries);
  for (Entry &entry : ending)
    if (entry.callOff) entry.callOff();
  for (Entry &entry : ending) {
    if (entry.window) entry.window->close();
    delete entry.window.data();
  }
  for (Entry &entry : ending)
    if (entry.waitForWorkers) entry.waitForWorkers();
  sizePool();
}
