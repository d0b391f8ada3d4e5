/*
 * Carries calls on a port from the public Serial class through SerialImpl to the platform's device
 * operations. Serial only forwards, apart from applying new timeouts to an open port. SerialImpl
 * checks state and settings, holds the read lock or the write lock while bytes move, and reports
 * the moved bytes to the observer before releasing it. Interrupts use a separate lock, so they can
 * get through while a read is holding its own.
 */
#include "serial/serial.h"

#include <stdexcept>
#include <system_error>
#include <utility>

#include "serial/impl/serialimpl.h"

namespace serial {

SerialException::SerialException(const std::string &description)
    : message_("SerialException " + description + " failed.") {}
SerialException::~SerialException() = default;
const char *SerialException::what() const noexcept { return message_.c_str(); }

// The error number is kept for getErrorNumber() but not added to the text; a caller that wants it
// in the message puts it into description.
IOException::IOException(const std::string &file, int line, const std::string &description, int errorNumber)
    : file_(file),
      line_(line),
      errno_(errorNumber),
      message_("IO Exception: " + description + ", file " + file + ", line " + std::to_string(line) + ".") {}
IOException::~IOException() = default;
const char *IOException::what() const noexcept { return message_.c_str(); }

OpenFailure openFailureOf(const IOException &e) { return openFailureOf(e.getErrorNumber()); }

PortNotOpenedException::PortNotOpenedException(const std::string &description)
    : message_("PortNotOpenedException " + description + " failed.") {}
PortNotOpenedException::~PortNotOpenedException() = default;
const char *PortNotOpenedException::what() const noexcept { return message_.c_str(); }

namespace {

const char *const kFile = "spmodule/src/serial/serial.cc";

// Holds one of the port's locks for a scope. A lock that cannot be taken
// raises the layer's own message instead of a std::system_error.
class ScopedLock {
 public:
  // If locking fails, the constructor throws and the destructor does not run, so a mutex that was
  // never taken is never unlocked.
  ScopedLock(std::mutex &m, const char *claimError) : m_(m) {
    try {
      m_.lock();
    } catch (const std::system_error &) {
      throw IOException(kFile, __LINE__, claimError);
    }
  }
  ~ScopedLock() { m_.unlock(); }
  ScopedLock(const ScopedLock &) = delete;
  ScopedLock &operator=(const ScopedLock &) = delete;

 private:
  std::mutex &m_;
};

// Widens byte by byte, without decoding. The cast through unsigned char prevents sign extension:
// byte 0xE9 becomes 0x00E9 even where char is signed.
std::wstring widen(const std::string &s) {
  std::wstring w;
  w.reserve(s.size());
  for (char c : s) w.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return w;
}

}  // namespace

Serial::SerialImpl::SerialImpl(const std::string &port, uint32_t baudrate, ByteSize bytesize,
                               Parity parity, StopBits stopbits, FlowControl flowcontrol)
    : port_(widen(port)),
      baudrate_(baudrate),
      parity_(parity),
      bytesize_(bytesize),
      stopbits_(stopbits),
      flowcontrol_(flowcontrol) {
  // The waker must exist before the port opens. A throwing constructor gets no destructor call, so
  // the catch block releases the waker itself.
  createWaker();
  try {
    if (!port_.empty()) open();
  } catch (...) {
    destroyWaker();
    throw;
  }
}

Serial::SerialImpl::~SerialImpl() {
  try {
    close();
  } catch (const std::exception &) {
    // A close error cannot leave a destructor; the handle is gone either way.
  }
  destroyWaker();
}

void Serial::SerialImpl::open() {
  if (port_.empty()) throw std::invalid_argument("Empty port is invalid.");
  if (isOpen_) throw SerialException("Serial port already open.");
  fd_ = openDevice();
  try {
    reconfigurePort();
  } catch (...) {
    // applyToDevice may already have closed the handle and reset fd_ before throwing; the check
    // avoids closing it twice.
    if (fd_ != SERIAL_INVALID_HANDLE) closeDevice();
    fd_ = SERIAL_INVALID_HANDLE;
    throw;
  }
  isOpen_ = true;
}

void Serial::SerialImpl::close() {
  if (isOpen_ && fd_ != SERIAL_INVALID_HANDLE) {
    int error = closeDevice();
    // The state is reset before the error is thrown, so a later close() or the destructor does not
    // close the same handle again.
    fd_ = SERIAL_INVALID_HANDLE;
    isOpen_ = false;
    if (error != 0)
      throw IOException(kFile, __LINE__, "Error while closing serial port: " + std::to_string(error), error);
  }
  fd_ = SERIAL_INVALID_HANDLE;
  isOpen_ = false;
}

void Serial::SerialImpl::reconfigurePort() {
  // Tests fd_ rather than isOpen_, because open() calls this before it sets isOpen_.
  if (fd_ == SERIAL_INVALID_HANDLE)
    throw IOException(kFile, __LINE__, "Invalid file descriptor, is the serial port open?");
  // Settings are validated before the device is touched. The range test works because the size
  // codes are the consecutive values 5 to 8.
  if (bytesize_ < fivebits || bytesize_ > eightbits) throw std::invalid_argument("invalid char len");
  if (stopbits_ != stopbits_one && stopbits_ != stopbits_two && stopbits_ != stopbits_one_point_five)
    throw std::invalid_argument("invalid stop bit");
  if (parity_ < parity_none || parity_ > parity_space) throw std::invalid_argument("invalid parity");
  applyToDevice();
}

size_t Serial::SerialImpl::read(std::vector<uint8_t> &buffer, size_t n) {
  ScopedLock lock(readLock_, "Error claiming read mutex.");
  if (!isOpen_) throw PortNotOpenedException("Serial::read");
  // Allocates the full n bytes however few arrive. Reading into a separate chunk leaves the
  // caller's buffer unchanged if readDevice throws.
  std::vector<uint8_t> chunk(n);
  size_t got = readDevice(chunk.data(), n);
  report(TrafficDirection::read, chunk.data(), got);
  buffer.insert(buffer.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
  return got;
}

size_t Serial::SerialImpl::write(const uint8_t *data, size_t n) {
  ScopedLock lock(writeLock_, "Error claiming write mutex.");
  if (!isOpen_) throw PortNotOpenedException("Serial::write");
  // The device may take fewer than n bytes; only those taken are reported and counted, and the
  // caller decides about the rest.
  size_t done = writeDevice(data, n);
  report(TrafficDirection::written, data, done);
  return done;
}

void Serial::SerialImpl::flush() {
  // Holding both locks means a drain waits for a running read and a running write. No other method
  // here takes both; one that did would need this same order, read before write, to avoid a
  // deadlock.
  ScopedLock readLock(readLock_, "Error claiming read mutex.");
  ScopedLock writeLock(writeLock_, "Error claiming write mutex.");
  if (!isOpen_) throw PortNotOpenedException("Serial::flush");
  drainDevice();
}

void Serial::SerialImpl::flushInput() {
  ScopedLock lock(readLock_, "Error claiming read mutex.");
  if (!isOpen_) throw PortNotOpenedException("Serial::flushInput");
  purgeDevice();
}

size_t Serial::SerialImpl::discardInput() {
  ScopedLock lock(readLock_, "Error claiming read mutex.");
  if (!isOpen_) throw PortNotOpenedException("Serial::discardInput");
  // Only what waits now: a camera that keeps sending cannot hold this here.
  size_t waiting = availableDevice();
  std::vector<uint8_t> chunk(waiting);
  size_t got = 0;
  // One call may return less than asked: with 10 waiting and 6 read, the next asks for 4. A read
  // of 0 ends the loop, so got can stay below waiting.
  while (got < waiting) {
    size_t r = readBuffered(chunk.data() + got, waiting - got);
    if (r == 0) break;
    got += r;
  }
  report(TrafficDirection::discarded, chunk.data(), got);
  purgeDevice();
  return got;
}

void Serial::SerialImpl::interruptWaits() {
  // The lock keeps flag and waker in step. Without it, clearInterrupt() could run between the
  // exchange and the signal, leaving the waker signalled with the flag down. The exchange makes
  // repeated interrupts signal only once.
  std::lock_guard<std::mutex> lock(interruptLock_);
  if (interrupted_.exchange(true, std::memory_order_acq_rel)) return;
  signalWaker();
}

void Serial::SerialImpl::clearInterrupt() {
  std::lock_guard<std::mutex> lock(interruptLock_);
  if (!interrupted_.load(std::memory_order_acquire)) return;
  clearWaker();
  interrupted_.store(false, std::memory_order_release);
}

void Serial::SerialImpl::setTrafficObserver(std::shared_ptr<TrafficObserver> observer) {
  bool any = observer != nullptr;
  // The pointer is stored before the flag, so a thread that sees the flag newly raised also finds
  // the observer in place.
  std::atomic_store(&observer_, std::move(observer));
  hasObserver_.store(any, std::memory_order_release);
}

void Serial::SerialImpl::report(TrafficDirection direction, const uint8_t *data, size_t n) const {
  // The flag spares the shared_ptr load when nobody observes. The pointer is still tested below,
  // since the observer may be removed between the two loads. The local copy keeps it alive during
  // the call.
  if (n == 0 || !hasObserver_.load(std::memory_order_acquire)) return;
  std::shared_ptr<TrafficObserver> observer = std::atomic_load(&observer_);
  if (observer)
    observer->onTraffic(
        TrafficRun{direction, trafficClockUs(), data, n, operation_.load(std::memory_order_acquire)});
}

size_t Serial::SerialImpl::available() {
  if (!isOpen_) throw PortNotOpenedException("Serial::available");
  return availableDevice();
}

Serial::Serial(const std::string &port, uint32_t baudrate, PortTimeouts timeouts, ByteSize bytesize,
               Parity parity, StopBits stopbits, FlowControl flowcontrol)
    : pimpl_(std::make_unique<SerialImpl>(port, baudrate, bytesize, parity, stopbits, flowcontrol)) {
  // SerialImpl may already have opened the port, before these timeouts were known, so an open port
  // is configured a second time here. If that throws, destroying pimpl_ closes the port.
  setTimeouts(timeouts);
}

Serial::~Serial() = default;

size_t Serial::read(std::vector<uint8_t> &buffer, size_t n) { return pimpl_->read(buffer, n); }
size_t Serial::write(const uint8_t *data, size_t n) { return pimpl_->write(data, n); }
void Serial::flush() { pimpl_->flush(); }
void Serial::flushInput() { pimpl_->flushInput(); }
size_t Serial::discardInput() { return pimpl_->discardInput(); }
void Serial::interruptWaits() { pimpl_->interruptWaits(); }
void Serial::clearInterrupt() { pimpl_->clearInterrupt(); }
bool Serial::interrupted() const { return pimpl_->interrupted(); }
void Serial::setTrafficObserver(std::shared_ptr<TrafficObserver> observer) {
  pimpl_->setTrafficObserver(std::move(observer));
}
void Serial::setOperationName(const char *staticName) { pimpl_->setOperationName(staticName); }
size_t Serial::available() { return pimpl_->available(); }
PortTimeouts Serial::getTimeouts() const { return pimpl_->timeouts(); }
bool Serial::isOpen() const { return pimpl_->isOpen(); }

void Serial::setTimeouts(const PortTimeouts &timeouts) {
  pimpl_->setTimeouts(timeouts);
  // On a closed port reconfigurePort() would throw for the invalid handle; open() configures the
  // device later.
  if (pimpl_->isOpen()) pimpl_->reconfigurePort();
}

}  // namespace serial
