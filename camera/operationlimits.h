// Every wait and limit of every camera operation, in one table: the port's
// read and write limits each exchange sets, how many bytes a read takes and
// how many reads a reply may take, the fixed pauses between steps, the waits
// of a transfer, the camera's restart, and the largest picture believed. The
// defaults are the camera's own; tests shorten them (setOperationLimits for
// every camera made afterwards, CameraSp::setLimits for one). Qt-free.
#pragma once

#include <chrono>
#include <cstdint>

#include "camera/heartbeatwait.h"

namespace camera {

using std::chrono::milliseconds;

// How long a transfer (a picture of either family, a Kolva piece) waits for
// the camera: its first byte may take firstByte, since a camera may need a
// while to start a large picture; after that, silence without a byte ends it.
struct TransferWaits {
  milliseconds firstByte{10000};
  milliseconds silence{2000};
};

// One exchange: the read and write limits (ms) it sets on the port, then up to
// attempts reads of up to readSize bytes each for its reply.
struct ExchangeLimits {
  uint32_t readMs;
  uint32_t writeMs;
  int32_t readSize;
  int32_t attempts;
};

struct OperationLimits {
  // The link and the device.
  ExchangeLimits heartbeat{200, 200, 100, 1};
  ExchangeLimits versionRead{50, 50, 15, 4};  // application and system version
  milliseconds versionReadPause{100};         // before the system and VT version: they follow one another
  ExchangeLimits vtVersion{50, 50, 15, 5};
  ExchangeLimits modelInfo{50, 50, 15, 10};
  ExchangeLimits itemRead{50, 50, 100, 10};   // properties, serial number
  ExchangeLimits itemWrite{50, 50, 100, 10};  // properties, serial number
  ExchangeLimits restart{50, 50, 100, 10};    // reboot, factory reset
  ExchangeLimits door{50, 50, 0, 0};          // no answer is read

  // Pictures.
  ExchangeLimits originCapture{1000, 1000, 512, 10};
  ExchangeLimits originList{50, 50, 1024, 200};
  ExchangeLimits pictureDelete{1000, 1000, 512, 10};  // both families
  ExchangeLimits v1Capture{1000, 1000, 512, 10};
  milliseconds v1CaptureTime{500};  // the camera takes the picture before it answers
  ExchangeLimits v1List{1000, 1000, 1024, 50};
  // takePic's steps: its delete and fetch take the first; capture and list their own.
  ExchangeLimits takePicStep{1000, 1000, 512, 10};
  ExchangeLimits takePicCapture{1000, 1000, 100, 10};
  ExchangeLimits takePicList{1000, 1000, 1024, 10};
  milliseconds takePicPause{1000};  // between its steps
  // A picture transfer: the first byte, then silence.
  TransferWaits transfer;
  milliseconds picturePortion{50};  // the read limit of one portion of a picture
  // A picture announced larger than this is not believed, and none of it is
  // asked for.
  uint32_t pictureSizeLimit = 16u * 1024 * 1024;
  // The pacing of a take-picture run: the capture this long after the clear,
  // the list this long after the clear, and the fetch on the next pass of
  // fetchPass after the list (counted from the clear), fetchAfterPass into it.
  milliseconds captureAfterClear{100};
  milliseconds listAfterClear{800};
  milliseconds fetchPass{500};
  milliseconds fetchAfterPass{100};

  // The Kolva dialect.
  ExchangeLimits kolvaProperty{50, 50, 1000, 10};
  ExchangeLimits kolvaPicture{50, 50, 1000, 1};  // attempts of one read each, within the transfer waits
  milliseconds kolvaPiecePause{30};

  // Uploads.
  ExchangeLimits uploadQuery{1000, 1000, 15, 10};
  milliseconds uploadPrepare{2000};  // the camera prepares for the data after it answered the query
  int32_t appEndAttempts = 10;
  int32_t modelEndAttempts = 30;
  milliseconds rawChunkPause{1};
  // The camera ends a raw receive once its line was idle this long.
  milliseconds rawReceiveIdle{5000};
  // The V1 application update.
  ExchangeLimits v1UploadQuery{1000, 1000, 15, 10};
  int v1QueryPasses = 5;
  milliseconds v1QueryPassPause{50};
  milliseconds v1AfterQuery{1000};
  ExchangeLimits v1UploadData{200, 2000, 15, 10};
  milliseconds v1BeforeFirstChunk{30};
  int v1EndPasses = 11;
  int32_t v1EndAttempts = 30;
  // Waiting for the camera to come back after an upload: the first try 3 s
  // after a system firmware upload, the last about 120 s after it; after an
  // application upload every 2 s for about 16 s; after a reboot or a factory
  // reset every 2 s for about 60 s.
  HeartbeatWait afterFirmware{40, milliseconds(3000)};
  HeartbeatWait afterApp{8, milliseconds(2000)};
  HeartbeatWait afterReboot{30, milliseconds(2000)};

  // A transfer that ended early: the line is quiet once no byte came for
  // quietLine; the drain gives the camera drainMargin beyond the line time of
  // what it may still send.
  milliseconds quietLine{200};
  milliseconds drainMargin{2000};
};

// The test suite's profile, for tests that are not about the camera's own
// values (and for camera-cli under CAMERA_CLI_LIMITS=short, which its process
// tests set). In shortPauses the fixed pauses between steps are short;
// shortLimits adds read limits of tens of milliseconds to every exchange,
// while every attempt and pass count stays the camera's own, so a silent
// camera still takes every attempt, only sooner.
inline constexpr uint32_t kShortReadMs = 20;
inline constexpr milliseconds kShortPause{100};
OperationLimits shortPauses();
OperationLimits shortLimits();

// The table every camera made from now on starts with: the defaults unless a
// test changed them. Safe from any thread.
OperationLimits operationLimits();
void setOperationLimits(const OperationLimits &limits);

}  // namespace camera
