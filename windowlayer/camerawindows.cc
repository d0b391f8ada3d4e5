#include "windowlayer/camerawindows.h"

void CameraWindows::add(QWidget *window, WaitForWorkers waitForWorkers) {
  entries.push_back({window, {}, std::move(waitForWorkers)});
}

void CameraWindows::addWork(CallOff callOff, WaitForWorkers waitForWork) {
  entries.push_back({nullptr, std::move(callOff), std::move(waitForWork)});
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
}
