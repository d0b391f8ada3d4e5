// One take-picture run of the origin or V1 picture family: the interface
// thread clears the camera's pictures, captures and lists; a pool worker waits
// for the list and fetches the picture it names; the interface thread shows it.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <optional>

class CameraSp;

// The first picture of the camera's list: its id and its size in bytes.
struct ListedPicture {
  int32_t number;
  uint32_t size;
};

// The camera operations of one picture family, and where its list records
// keep the id and the size.
struct PictureFamily {
  bool (*clear)(CameraSp &camera);
  bool (*capture)(CameraSp &camera);
  // Empty when the camera lists no picture.
  std::optional<ListedPicture> (*firstListed)(CameraSp &camera);
  // Stores the picture in pictureFileName(number).
  void (*fetch)(CameraSp &camera, int32_t number, uint32_t size);
};

// One-byte ids; the clear deletes all pictures.
extern const PictureFamily kOriginPictures;
// Ids of two bytes (they grow past 255); the clear deletes picture 255 only.
extern const PictureFamily kV1Pictures;

// What the interface thread hands over to the worker. Only the interface
// thread writes state; number and size are written before state becomes 1
// (release), and the worker reads them only after it read 1 (acquire).
struct PictureHandover {
  static constexpr int32_t notListed = 0;
  static constexpr int32_t listed = 1;   // number and size are valid
  static constexpr int32_t noPicture = -1;

  std::atomic<int32_t> state{notListed};
  int32_t number = 0;
  uint32_t size = 0;
};

struct PictureRun {
  explicit PictureRun(const PictureFamily &family) : family(family) {}

  const PictureFamily &family;
  PictureHandover handover;
  // Written by the worker before it hands back: the state it ended its wait with.
  int32_t workerSaw = PictureHandover::notListed;
  // Interface thread only: the run has left the busy state; its later steps do nothing.
  bool ended = false;
};

// The worker's wait for the list step, at most 10 passes of about 500 ms:
// returns the state it ended with. listed: fetch now; noPicture: there is
// nothing to fetch; notListed: the list step did not finish in time, and the
// worker must leave the camera alone.
int32_t waitForListedPicture(const PictureHandover &handover);

// The working-directory file of a picture: its number in decimal and ".jpg".
QString pictureFileName(int32_t number);
