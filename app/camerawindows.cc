/*
 * Collects windows with their waits until endAll ends them together.
 */
#include "app/camerawindows.h"

void CameraWindows::add(QWidget *window, WaitForWorkers waitForWorkers) {
  entries.push_back({window, std::move(waitForWorkers)});
}

void CameraWindows::endAll() {
  std::vector<Entry> ending;
  // Emptied first, so an entry added while windows close cannot disturb the loops.
  ending.swap(entries);
  for (Entry &entry : ending) {
    if (entry.window) entry.window->close();
    delete entry.window.data();
  }
  for (Entry &entry : ending)
    if (entry.waitForWorkers) entry.waitForWorkers();
}
