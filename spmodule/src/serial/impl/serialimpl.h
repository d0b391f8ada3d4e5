// The implementation object behind serial::Serial. serial.cc holds what every
// platform shares (argument checks, locks, messages); impl/unix.cc and
// impl/win.cc hold the functions marked "platform", the only code that calls
// the operating system's serial interface.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "serial/serial.h"

namespace serial {

#ifdef _WIN32
// The Win32 HANDLE, which is a void pointer; spelt out here so that
// <windows.h> and its macros stay out of the shared code.
using NativeHandle = void *;
#define SERIAL_INVALID_HANDLE (reinterpret_cast<void *>(static_cast<intptr_t>(-1)))
#else
using NativeHandle = int;
#define SERIAL_INVALID_HANDLE (-1)
#endif

class Serial::SerialImpl {
 public:
  SerialImpl(const std::string &port, uint32_t baudrate, ByteSize bytesize, Parity parity,
             StopBits stopbits, FlowControl flowcontrol);
  virtual ~SerialImpl();

  void open();
  void close();
  void reconfigurePort();

  // The input side, under the read lock (available() takes none).
  size_t read(std::vector<uint8_t> &buffer, size_t n);
  size_t available();
  size_t discardInput();
  void flushInput();
  // The output side, under the write lock (flush() takes both).
  size_t write(const uint8_t *data, size_t n);
  void flush();

  void interruptWaits();
  void clearInterrupt();
  bool interrupted() const { return interrupted_.load(std::memory_order_acquire); }

  void setTrafficObserver(std::shared_ptr<TrafficObserver> observer);
  void setOperationName(const char *name) { operation_.store(name, std::memory_order_release); }

  void setTimeouts(const PortTimeouts &timeouts) { timeouts_ = timeouts; }
  const PortTimeouts &timeouts() const { return timeouts_; }
  bool isOpen() const { return isOpen_; }

 private:
  // platform: opens the device exclusively; raises the open failures.
  NativeHandle openDevice();
  // platform: hands the validated line settings and the timeouts to the device.
  void applyToDevice();
  // platform: reads up to n bytes into out within the timeouts, or only what
  // is buffered once interrupted(); returns the count.
  size_t readDevice(uint8_t *out, size_t n);
  // platform: reads up to n bytes that are already buffered, without waiting.
  size_t readBuffered(uint8_t *out, size_t n);
  // platform: writes within the write limit; returns the count handed over.
  size_t writeDevice(const uint8_t *data, size_t n);
  void drainDevice();
  void purgeDevice();
  size_t availableDevice();
  // platform: releases the handle; returns 0 or the platform error code.
  int closeDevice();
  // platform: what wakes a read waiting in readDevice when interruptWaits()
  // is called. Signalled and cleared under interruptLock_, together with
  // interrupted_.
  void createWaker();
  void signalWaker();
  void clearWaker();
  void destroyWaker();

  // Hands a run of bytes to the traffic observer, if one is set.
  void report(TrafficDirection direction, const uint8_t *data, size_t n) const;

  std::wstring port_;
  NativeHandle fd_ = SERIAL_INVALID_HANDLE;
  bool isOpen_ = false;
  PortTimeouts timeouts_;
  uint32_t baudrate_;
  Parity parity_;
  ByteSize bytesize_;
  StopBits stopbits_;
  FlowControl flowcontrol_;
  // The read and write locks: plain unnamed process-local mutexes, the same
  // on every platform (on Windows they stand for unnamed kernel mutexes).
  std::mutex readLock_;
  std::mutex writeLock_;

  std::mutex interruptLock_;
  std::atomic<bool> interrupted_{false};
  NativeHandle waker_ = SERIAL_INVALID_HANDLE;

  // observer_ is read and replaced only through std::atomic_load/_store;
  // hasObserver_ spares the exchange even that when none is set.
  std::atomic<bool> hasObserver_{false};
  std::shared_ptr<TrafficObserver> observer_;
  std::atomic<const char *> operation_{nullptr};
};

}  // namespace serial
