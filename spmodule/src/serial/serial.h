// Serial port layer: one serial device, its line settings and timeouts,
// blocking reads and writes, input purge, output drain, and the port listing.
// Every failure is reported by exception; nothing here knows about cameras.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "serial/trafficobserver.h"

namespace serial {

enum ByteSize { fivebits = 5, sixbits = 6, sevenbits = 7, eightbits = 8 };
enum Parity { parity_none = 0, parity_odd = 1, parity_even = 2, parity_mark = 3, parity_space = 4 };
enum StopBits { stopbits_one = 1, stopbits_two = 2, stopbits_one_point_five = 3 };
enum FlowControl { flowcontrol_none = 0, flowcontrol_software = 1, flowcontrol_hardware = 2 };

// The five timeouts of a port, in milliseconds, with the meaning the
// Windows communication timeouts give them:
//  - a read of n bytes returns as soon as n bytes are in, or when
//    readTotalConstant + readTotalMultiplier * n ms have passed, with what arrived;
//  - interByteTimeout, unless it is the maximum, also ends a read once that many
//    ms pass without a byte after the first one;
//  - the maximum inter-byte value with both read totals zero returns at once
//    with what is buffered; all three read values zero means no limit;
//  - a write of n bytes returns when all are handed to the device or
//    writeTotalConstant + writeTotalMultiplier * n ms have passed (0 and 0: no limit).
struct PortTimeouts {
  static constexpr uint32_t max() { return 0xFFFFFFFFu; }

  PortTimeouts(uint32_t interByte = 0, uint32_t readConstant = 0, uint32_t readMultiplier = 0,
               uint32_t writeConstant = 0, uint32_t writeMultiplier = 0)
      : interByteTimeout(interByte),
        readTotalConstant(readConstant),
        readTotalMultiplier(readMultiplier),
        writeTotalConstant(writeConstant),
        writeTotalMultiplier(writeMultiplier) {}

  uint32_t interByteTimeout;
  uint32_t readTotalConstant;
  uint32_t readTotalMultiplier;
  uint32_t writeTotalConstant;
  uint32_t writeTotalMultiplier;
};

class SerialException : public std::exception {
 public:
  explicit SerialException(const std::string &description);
  ~SerialException() override;
  const char *what() const noexcept override;

 private:
  std::string message_;
};

// Every failure of the operating system's serial interface, the open failures
// among them. The error number is the system's code of the failure (errno on
// Linux, GetLastError on Windows), 0 where the system reported none; callers
// tell failures apart by it (openFailureOf), never by the text.
class IOException : public std::exception {
 public:
  IOException(const std::string &file, int line, const std::string &description, int errorNumber = 0);
  ~IOException() override;
  const char *what() const noexcept override;

  int getErrorNumber() const { return errno_; }
  const std::string &getFile() const { return file_; }
  int getLine() const { return line_; }

 private:
  std::string file_;
  int line_;
  int errno_;
  std::string message_;
};

class PortNotOpenedException : public std::exception {
 public:
  explicit PortNotOpenedException(const std::string &description);
  ~PortNotOpenedException() override;
  const char *what() const noexcept override;

 private:
  std::string message_;
};

class Serial {
 public:
  // Opens the port when the name is not empty; a name without a '/' is taken
  // as a device under /dev/ on Linux and as \\.\NAME on Windows.
  Serial(const std::string &port, uint32_t baudrate, PortTimeouts timeouts,
         ByteSize bytesize = eightbits, Parity parity = parity_none,
         StopBits stopbits = stopbits_one, FlowControl flowcontrol = flowcontrol_none);
  virtual ~Serial();

  Serial(const Serial &) = delete;
  Serial &operator=(const Serial &) = delete;

  // Reads up to n bytes within the timeouts and appends them to buffer.
  size_t read(std::vector<uint8_t> &buffer, size_t n);
  // Writes n bytes from data; returns how many the device took within the limit.
  size_t write(const uint8_t *data, size_t n);
  // Waits until everything written so far has left the port.
  void flush();
  // Drops everything received and not yet read.
  void flushInput();
  // Takes out what already waits in the input without waiting: reads it and
  // hands it to the traffic observer as discarded, then drops whatever came
  // meanwhile. Returns the count read and reported.
  size_t discardInput();
  // Bytes received and waiting to be read, without blocking.
  size_t available();
  void setTimeouts(const PortTimeouts &timeouts);
  PortTimeouts getTimeouts() const;
  bool isOpen() const;

  // Ends every wait for bytes: from any thread, without the read lock, a
  // running read and every later one return at once with what is already
  // buffered, until clearInterrupt(). Writes are not interrupted.
  void interruptWaits();
  void clearInterrupt();
  bool interrupted() const;

  // The observer of every run of bytes written, read or discarded; null for
  // none. May be set at any time from any thread: a call already running
  // keeps the observer it started with alive until it returns.
  void setTrafficObserver(std::shared_ptr<TrafficObserver> observer);
  // The name handed to the observer with each run: a string that lives as
  // long as the program (a literal), or null.
  void setOperationName(const char *staticName);

  class SerialImpl;

 private:
  std::unique_ptr<SerialImpl> pimpl_;
};

// Why an open failed, read from the system's error code of the exception.
//  - noSuchPort: the device is not there (Linux ENOENT, ENODEV, ENXIO;
//    Windows ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND);
//  - permissionDenied: the user may not open it (Linux EACCES, EPERM);
//  - busy: another program holds it (Linux EBUSY, which our own lock gives
//    too; Windows ERROR_SHARING_VIOLATION);
//  - deniedOrBusy: Windows ERROR_ACCESS_DENIED, which is what Windows reports
//    for a port another program holds as well as for a refused one;
//  - other: anything else, 0 included.
enum class OpenFailure { noSuchPort, permissionDenied, busy, deniedOrBusy, other };
OpenFailure openFailureOf(int errorNumber);
OpenFailure openFailureOf(const IOException &e);

// What a listed port is. A program that must never touch other serial
// devices picks only USB adapters and simulated cameras.
enum class PortKind {
  other,            // an on-board UART, a Bluetooth or modem port, ...
  // Linux: a USB device above the tty in sysfs. Windows: the port's device,
  // its parent (FTDI's FTDIBUS\ devices) or its hardware id is of the USB bus.
  usbAdapter,
  simulatedCamera,  // a virtual port a running camera simulator published
};

struct SerialPortEntry {
  std::string portName;      // what the port opens by
  std::string friendlyName;  // the system's name for the device, or empty
  std::string hardwareId;    // Linux: VID:PID of a USB adapter; Windows: the first hardware id; or empty
  PortKind kind = PortKind::other;
  // A USB adapter's own strings, each empty where the device gives none (on
  // Windows the product is the device description or else the friendly name,
  // and the maker is the driver's manufacturer entry):
  std::string product;       // "FT232R USB UART"
  std::string manufacturer;  // "FTDI"
  std::string vidPid;        // "0403:6001", four lower-case hex digits each
  std::string serialNumber;  // "A50285BI"
};

// The words describePort puts into its line, in the operator's language: a
// simulated camera's, and the one before an adapter's serial number.
struct PortWords {
  std::string simulatedCamera = "模拟摄像头";
  std::string serialNumber = "序列号";
};

// One line that lets a technician recognise the port, to show after its name:
// a USB adapter's product, maker, VID:PID and serial number (those it has);
// "模拟摄像头" for a simulated camera; the friendly name of any other port.
std::string describePort(const SerialPortEntry &entry, const PortWords &words = {});

// The folder where running camera simulators publish their virtual ports:
// $XDG_RUNTIME_DIR/camera-ports, else /tmp/camera-ports-UID. Empty where there
// is none (Windows).
std::string virtualPortDir();

// The ports present on this machine, in a stable order. On Linux: first the
// live virtual ports of virtualDir (full paths, sorted), then the tty devices of
// sysfsRoot that have a device behind them, placeholder UARTs left out (sorted).
// Never raises.
std::vector<SerialPortEntry> listSerialPorts();
std::vector<SerialPortEntry> listSerialPorts(const std::string &sysfsRoot, const std::string &virtualDir);

// Points listSerialPorts() at other folders (tests list a fixture tree, never
// this machine's ports); empty strings restore the real ones.
void setListingRoots(const std::string &sysfsRoot, const std::string &virtualDir);

}  // namespace serial
