// CameraSp: the camera link. One object per open serial port; one blocking
// member function per camera operation. Qt-free.
//
// Every public operation returns a camera::Result (camera/result.h) and
// writes its diagnostic lines to standard output. Nothing is raised across
// them: what the serial layer raises becomes the operation's failure (link
// lost, port error), logged after "<operation> error:". Only the constructors
// raise (a port that cannot be opened).
//
// Every public operation holds the operation lock for its whole exchange, so no
// frame lands inside another operation's exchange. A caller that must not wait
// (the interface thread) takes the lock first with tryLockOperation() and runs
// its operations while holding the guard; the lock is recursive.
//
// Only bytes that came after a request answer it: every exchange that writes a
// request first takes out what already waits in the input (a late answer, the
// tail of an earlier reply) and hands it to the traffic observer as discarded.
// The bytes that come without a request of their own are not preceded by
// that: the raw chunks of an upload, the closing frame after them, the V1
// acknowledgements between data frames (matched by offset).
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "camera/md5.h"
#include "camera/operationlimits.h"
#include "camera/picturefile.h"
#include "camera/picturerecords.h"
#include "camera/replycollector.h"
#include "camera/result.h"
#include "serial/serial.h"

namespace camera {
class RunStop;
struct FrameShape;
struct RawUpload;
class UploadFile;
}

using OriginPicInfo = std::array<uint8_t, camera::kOriginRecord.size>;
using PicInfoV1 = std::array<uint8_t, camera::kV1Record.size>;
using OriginPicList = std::vector<std::unique_ptr<OriginPicInfo>>;
using PicInfoV1List = std::vector<std::unique_ptr<PicInfoV1>>;

class CameraSp {
 public:
  using Bytes = std::vector<uint8_t>;

  // Progress of a long transfer: what runs ("upload", "picture"), bytes done,
  // bytes in all. Called on the thread of the transfer, at most every
  // kProgressInterval and once at the end; never while no callback is set.
  using ProgressCallback = std::function<void(const std::string &kind, uint64_t done, uint64_t total)>;

  // Holds the operation lock; empty (false) when another thread had it.
  using OperationGuard = std::unique_lock<std::recursive_mutex>;

  explicit CameraSp(const std::string &portName);
  CameraSp(const std::string &portName, uint32_t baudRate);
  explicit CameraSp(uint32_t baudRate);
  CameraSp();
  virtual ~CameraSp();

  CameraSp(const CameraSp &) = delete;
  CameraSp &operator=(const CameraSp &) = delete;

  static std::vector<std::string> getPorts();

  void setSlaveAddress(int32_t address);
  int32_t getSlaveAddress();
  void setOriginPicCmdExtraAdd(uint8_t add);

  // How replies are collected (see camera/replycollector.h). Both put the
  // same bytes on the wire, stale bytes before the request being taken out in
  // both.
  using ReplyCollection = camera::ReplyCollection;
  void setReplyCollection(ReplyCollection mode);

  OperationGuard tryLockOperation();

  // Asks the operation running now to stop: from any thread, without the
  // operation lock. The operation ends as a failure with the log line
  // "<operation> stopped by the operator" within 100 ms, or once the frame or
  // chunk already on the line has gone; a stopped raw upload first keeps the
  // line quiet for the camera's raw-receive idle time. A request made while no
  // operation runs is dropped when the next one starts, unless it came through
  // the stop of the run holding the camera (camera/runstop.h): then every
  // later operation of that run ends at once as stopped.
  void requestStop();

  // Every wait and limit of this camera's operations: those of
  // camera::operationLimits() when it was made, unless set. Tests set them
  // short.
  void setLimits(const camera::OperationLimits &limits);
  camera::OperationLimits getLimits();

  // The observer of every run of bytes written, read or discarded on the port.
  void setTrafficObserver(std::shared_ptr<serial::TrafficObserver> observer);

  // Where picture files are written (a UTF-8 path): the working directory
  // while empty, as the window has it; the command-line program gives each
  // port a folder of its own.
  void setPictureFolder(const std::string &folder);

  // True once an operation ended with a link-lost result: the device may be
  // gone.
  bool isLinkLost() const { return linkLost; }
  void setProgressCallback(ProgressCallback callback);

  // Link (heartbeat).
  // Ok only for the 11-byte heartbeat answer (any address and checksum);
  // another reply is a bad reply, none a no answer.
  camera::Result<> testHeartBeat();

  // Device information and control.
  // The reads: no answer without a whole reply, refused on a non-zero status
  // (the model information and the serial number also on another id; the VT
  // version looks at neither).
  camera::Result<std::string> getAppVersion();
  camera::Result<std::string> getSystemVersion();
  camera::Result<std::string> getVtVersion();
  camera::Result<std::string> getModelInfo();
  camera::Result<std::string> getSn();
  camera::Result<> setSn(std::string sn);
  // The camera does not answer the door frame: ok once it was sent.
  camera::Result<> opDoor(bool open);
  camera::Result<> rebootCamera();
  camera::Result<> resetToFactory();

  // Properties.
  camera::Result<Bytes> getCommonProperty(uint8_t id, uint8_t command);
  camera::Result<> setCommonProperty(uint8_t id, std::vector<uint8_t> value, uint8_t command);

  // Origin picture family.
  // Capture and delete: refused on a non-zero result code.
  camera::Result<> originCapture();
  // A failed list is a failure, never an empty list: an empty list is a
  // complete reply without records.
  camera::Result<OriginPicList> getOriginPicInfos();
  // The JPEG bytes of a complete, accepted picture, also written into its
  // picture file (camera/picturefile.h); on failure an older file stays as
  // it was. The size must be believable (1 byte up to the table's picture
  // size limit), or nothing is asked for (bad reply). With the digest of the
  // picture's list record, bytes whose MD5 differs are a bad reply
  // ("图片校验失败") and no file is written.
  camera::Result<Bytes> getOriginTargetPic(uint8_t id, uint32_t size,
                                           const std::optional<camera::Md5Digest> &digest = std::nullopt,
                                           camera::PictureWrite write = camera::PictureWrite::byTransfer);
  camera::Result<> delOriginPic(uint8_t id);
  camera::Result<> takePic();

  // V1 picture family.
  camera::Result<> captureV1();
  camera::Result<PicInfoV1List> getPicInfosV1();
  camera::Result<Bytes> getTargetPicV1(uint16_t id, uint32_t size,
                                       const std::optional<camera::Md5Digest> &digest = std::nullopt,
                                       camera::PictureWrite write = camera::PictureWrite::byTransfer);
  camera::Result<> delPicV1(uint16_t id, uint32_t date, uint8_t gid);

  // Kolva dialect.
  // The JSON body of the answer.
  camera::Result<std::string> getKolvaModbusProperty(std::vector<uint8_t> body);
  camera::Result<Bytes> getKolvaModbusPic(uint8_t number,
                                          camera::PictureWrite write = camera::PictureWrite::byTransfer);

  // Writes received picture bytes into the file name in the picture folder,
  // atomically (camera/picturefile.h): the caller's write of a transfer made
  // with PictureWrite::byCaller.
  camera::Result<> writePicture(const std::string &name, const Bytes &picture);

  // Uploads.
  void setFirewareFilePath(const std::string &path);
  void setAppFilePath(const std::string &path);
  void setModelNameAndPath(const std::string &name, const std::string &path);
  // A file that changed while it was sent is a file error ("文件在升级过程中被
  // 修改"), whatever the camera answered; so is a file that cannot be opened.
  camera::Result<> firewareUpdate();
  camera::Result<> appUpdate();
  camera::Result<> modelUpdate();
  camera::Result<> appUpdateV1(const std::string &fileName, const std::string &path);

  std::vector<uint8_t> buildCameraFrame(uint8_t command, uint32_t length, const uint8_t *data, uint8_t address);

 private:
  friend class camera::RunStop;

  bool checkData(Bytes &reply, int32_t readSize, int32_t attempts);
  bool checkData(Bytes &reply, const camera::ExchangeLimits &exchange);
  bool checkKolvaData(Bytes &reply, int32_t readSize, int32_t attempts);
  bool collectReply(Bytes &reply, int32_t readSize, int32_t attempts, const camera::FrameShape &shape);
  camera::Result<std::string> getPropertyValue(uint8_t id, uint8_t command);

  // Runs body, which returns camera::Result<T>, as the public operation name:
  // under its operation scope, with whatever is raised meanwhile turned into
  // the operation's failure and logged after raisedLine ("<name> error:"
  // when null). Defined in camera/operationscope.h.
  template <typename T, typename Body>
  camera::Result<T> guarded(const char *name, Body &&body, const char *raisedLine = nullptr);
  // The failure of the exception being handled (call inside a catch block):
  // a serial IOException is a lost link, any other a port error.
  camera::Failure raisedFailure(const char *name, const char *raisedLine);

  // Item reads and writes of the device and property exchanges.
  struct ItemReadTexts;
  size_t sendRequest(uint8_t command, const Bytes &data, bool drainFirst, const camera::ExchangeLimits &exchange);
  camera::Result<Bytes> readItem(uint8_t id, uint8_t command, const camera::ExchangeLimits &exchange,
                                 const ItemReadTexts &texts);
  bool writeItem(uint8_t command, const Bytes &data, Bytes &reply);
  camera::Result<> restartWith(uint8_t command);
  bool appCanUpdate(const Bytes &reply, uint32_t &offset);

  // Shared steps of the exchanges.
  class OperationScope;
  bool stopped() const { return stopRequested.load(std::memory_order_acquire); }
  // Sleeps for duration unless a stop ends it first; false when stopped.
  bool pauseUnlessStopped(std::chrono::milliseconds duration);
  // Drains the output when asked, takes out what waits in the input, writes.
  size_t sendFrame(const Bytes &frame, bool drainFirst);
  // The camera may still send up to bytes of a transfer that ended early.
  void markStillReceiving(uint64_t bytes);
  void drainAbandonedTransfer();
  void keepQuietForRawReceive();
  void setReadWriteTimeouts(uint32_t readMs, uint32_t writeMs);
  void setReadWriteTimeouts(const camera::ExchangeLimits &exchange);
  Bytes frameFor(uint8_t command, const Bytes &data);
  // Reports are spaced out; always: the last position of a transfer that
  // ended early, which is never skipped.
  void reportProgress(const char *kind, uint64_t done, uint64_t total, bool always = false);
  // An upload's data position: however its data ends early (a failure, a
  // stop, a lost link raised through), the last position is reported.
  struct LastUploadPosition {
    CameraSp &camera;
    uint32_t reached, size;
    ~LastUploadPosition();
  };

  // Shared steps of the picture exchanges (both families).
  void sendPictureRequest(uint8_t command, const Bytes &data, const char *byteLabel);
  bool pictureRequestReply(uint8_t command, const Bytes &data, const camera::ExchangeLimits &exchange, Bytes &reply);
  camera::Result<> believableSize(uint64_t size);
  // The failure of an exchange whose reply did not come whole: stopped, or
  // no answer (with what came of it, for the log).
  camera::Failure noWholeReply(const char *what, const Bytes &reply);
  // The failure of a step that ended false: stopped when the operation was
  // stopped, else kind.
  camera::Failure stepFailed(camera::ResultKind kind, std::string detail);
  camera::Result<> transferPicture(uint8_t command, const Bytes &data, uint32_t size, Bytes &frame);
  // The picture of a transferred frame: refused on a non-zero result code, a
  // bad reply when its digest is not the one given, else its bytes, written
  // into the file name when the transfer writes it.
  camera::Result<Bytes> acceptPicture(const std::string &name, const Bytes &frame, uint32_t size,
                                      const std::optional<camera::Md5Digest> &digest, camera::PictureWrite write);
  bool collectTransferPiece(Bytes &reply);
  camera::Result<Bytes> kolvaPicture(uint8_t number, camera::PictureWrite write);
  // The steps of takePic.
  bool takePicDeleteAll(const char *resultLine);
  std::optional<uint8_t> takePicCapture();
  std::optional<uint32_t> takePicRecordSize(uint8_t id);
  camera::Result<> takePicFetch(uint8_t id, uint32_t size);
  // Shared steps of the uploads.
  camera::Result<> rawUpload(const camera::RawUpload &kind, const std::string &path, const std::string &name);
  camera::Result<uint32_t> rawUploadQuery(const camera::RawUpload &kind, const camera::UploadFile &file,
                                          const std::string &name);
  camera::Result<> sendRawChunks(const camera::RawUpload &kind, camera::UploadFile &file, uint32_t offset);
  camera::Result<> rawUploadEnd(const camera::RawUpload &kind);
  bool writeWhole(const uint8_t *data, size_t size, const camera::RawUpload &lines);
  std::optional<uint32_t> queryV1(const camera::UploadFile &file, const std::string &fileName);
  bool sendChunksV1(camera::UploadFile &file, uint32_t offset);
  bool finishV1(uint32_t offset, uint32_t size);
  bool chunkStoredV1(uint32_t offset);

  std::unique_ptr<serial::Serial> port;
  uint8_t doorSequence = 0;
  uint32_t baudRate = 9600;
  // Atomic: the interface thread may change them while a worker runs an
  // exchange; the change takes effect from the next request.
  std::atomic<int> originPicCmdExtraAdd{0};
  std::atomic<int32_t> slaveAddress{1};
  std::string appFilePath;
  std::string firewareFilePath;
  std::string modelPath;
  std::string modelName;

  std::atomic<bool> linkLost{false};
  ReplyCollection replyCollection = ReplyCollection::frameAware;
  std::recursive_mutex operationMutex;
  std::mutex progressMutex;
  ProgressCallback progress;
  std::atomic<bool> hasProgress{false};
  int64_t lastProgressMs = 0;

  // The stop request: set and the port's waits interrupted together, under
  // stopMutex, so that an operation starting clears both or neither.
  std::mutex stopMutex;
  std::condition_variable stopWake;
  std::atomic<bool> stopRequested{false};
  // Under the operation lock.
  int scopeDepth = 0;
  camera::RunStop *runStop = nullptr;  // of the run holding the camera, if any
  std::optional<uint64_t> stillReceiving;  // bytes an abandoned transfer may still bring
  std::string stopNote;                    // how a stopped operation ended, for its log line
  camera::OperationLimits limits = camera::operationLimits();
  std::string pictureFolder;  // under the operation lock
};
