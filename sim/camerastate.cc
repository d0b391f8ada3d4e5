/*
 * Performs the factory reset by filling a default-constructed state with the fields to keep, then
 * assigning it over the current one.
 */
#include "sim/camerastate.h"

#include <utility>

namespace sim {

void CameraState::resetToDefaults() {
  CameraState fresh;
  fresh.model = model;
  fresh.address = address;
  fresh.silentUntil = silentUntil;
  // Moving out of the live state is harmless, since the final assignment overwrites the emptied
  // members.
  fresh.appVersion = std::move(appVersion);
  fresh.systemVersion = std::move(systemVersion);
  fresh.vtVersion = std::move(vtVersion);
  fresh.modelInfo = std::move(modelInfo);
  fresh.serialNumber = std::move(serialNumber);
  fresh.attitude = attitude;
  fresh.attitudeNoValue = attitudeNoValue;
  fresh.nextAttitude = nextAttitude;
  fresh.refusedCommands = std::move(refusedCommands);
  fresh.refusedItems = std::move(refusedItems);
  fresh.unstoredItems = std::move(unstoredItems);
  fresh.doorEvents = std::move(doorEvents);
  fresh.pictureRefusals = std::move(pictureRefusals);
  fresh.captureWidth = captureWidth;
  fresh.captureHeight = captureHeight;
  fresh.captureFault = captureFault;
  // The delay stays but duePictures does not: pictures still waiting are dropped, while later door
  // notices schedule new ones.
  fresh.doorPictureDelayMs = doorPictureDelayMs;
  fresh.uploads = std::move(uploads);  // received files and the upload switches
  *this = std::move(fresh);
}

}  // namespace sim
