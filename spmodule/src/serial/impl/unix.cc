// POSIX (termios) implementation of the platform operations of SerialImpl.
// The timeouts keep their Windows meaning (see PortTimeouts); waiting is done
// with poll on a non-blocking descriptor, never by spinning.
#include <errno.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "serial/impl/readlimits.h"
#include "serial/impl/serialimpl.h"
#include "serial/impl/unix_termios2.h"

namespace serial {

namespace {

const char *const kFile = "spmodule/src/serial/impl/unix.cc";

using detail::Clock;
using detail::msUntil;

std::string narrow(const std::wstring &w) {
  std::string s;
  s.reserve(w.size());
  for (wchar_t c : w) s.push_back(static_cast<char>(c));
  return s;
}

// A tty whose other side went away: the pty master closed or the USB adapter
// pulled. The kernel hangs the tty up: poll reports POLLHUP/POLLERR, reads
// return 0 and writes EIO.
[[noreturn]] void throwHangUp(const char *what, int line) {
  throw IOException(kFile, line, std::string(what) + std::to_string(EIO), EIO);
}

const char *const kReadError = "Error while reading from the serial port: ";
const char *const kWriteError = "Error while writing to the serial port: ";
const char *const kOpenError = "Unknown error opening the serial port: ";

// The failure errno holds now, with its code in the text and in the exception.
[[noreturn]] void throwError(const char *what, int line) {
  int e = errno;
  throw IOException(kFile, line, what + std::to_string(e), e);
}

}  // namespace

NativeHandle Serial::SerialImpl::openDevice() {
  std::string name = narrow(port_);
  std::string path = name.find('/') == std::string::npos ? "/dev/" + name : name;
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    if (e == ENOENT) throw IOException(kFile, __LINE__, "Specified port, " + name + ", does not exist.", e);
    throw IOException(kFile, __LINE__, kOpenError + std::to_string(e), e);
  }
  // TIOCEXCL refuses further opens of the tty but not by root; the advisory
  // lock on our open file makes a second open by this tool fail for root too.
  if (ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) {
    int e = errno;
    ::close(fd);
    throw IOException(kFile, __LINE__, kOpenError + std::to_string(e), e);
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ioctl(fd, TIOCNXCL);
    ::close(fd);
    throw IOException(kFile, __LINE__, kOpenError + std::to_string(EBUSY), EBUSY);
  }
  // Ask the driver to pass received bytes on at once (USB adapters otherwise
  // hold them up to their latency timer); drivers without it, a pty among
  // them, refuse and that is fine.
  struct serial_struct ss {};
  if (ioctl(fd, TIOCGSERIAL, &ss) == 0) {
    ss.flags |= ASYNC_LOW_LATENCY;
    ioctl(fd, TIOCSSERIAL, &ss);
  }
  return fd;
}

void Serial::SerialImpl::applyToDevice() {
  detail::LineSettingsResult result =
      detail::applyLineSettings(fd_, baudrate_, bytesize_, parity_, stopbits_, flowcontrol_);
  int e = errno;
  switch (result) {
    case detail::LineSettingsResult::ok: break;
    case detail::LineSettingsResult::getFailed:
      throw IOException(kFile, __LINE__, "Error getting the serial port state.", e);
    case detail::LineSettingsResult::setFailed:
      // The port stays as it was: open() closes a device it could not set
      // up; an open port whose device went away says so on its next use.
      throw IOException(kFile, __LINE__, "Error setting serial port settings.", e);
  }
  // The five timeouts are applied by readDevice and writeDevice themselves.
}

size_t Serial::SerialImpl::readDevice(uint8_t *out, size_t n) {
  if (n == 0) return 0;
  detail::ReadLimits limits(timeouts_, n, Clock::now());
  size_t got = 0;
  for (;;) {
    size_t r = readBuffered(out + got, n - got);
    got += r;
    if (got == n) return got;
    if (r > 0) limits.byteArrived(Clock::now());
    if (limits.returnsAtOnce() || interrupted()) return got;
    int wait = limits.waitMs(Clock::now());
    if (wait == 0) return got;
    // The waker ends the wait at once when interruptWaits() is called.
    pollfd p[2] = {{fd_, POLLIN, 0}, {waker_, POLLIN, 0}};
    int pr = ::poll(p, 2, wait);
    if (pr < 0 && errno != EINTR) throwError(kReadError, __LINE__);
    if (pr > 0 && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p[0].revents & POLLIN))
      throwHangUp(kReadError, __LINE__);
  }
}

size_t Serial::SerialImpl::readBuffered(uint8_t *out, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd_, out + got, n - got);
    if (r > 0) {
      got += static_cast<size_t>(r);
      continue;
    }
    if (r == 0) throwHangUp(kReadError, __LINE__);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) throwError(kReadError, __LINE__);
    break;
  }
  return got;
}

size_t Serial::SerialImpl::writeDevice(const uint8_t *data, size_t n) {
  const PortTimeouts t = timeouts_;
  const bool hasLimit = t.writeTotalConstant != 0 || t.writeTotalMultiplier != 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(uint64_t(t.writeTotalConstant) +
                                                                 uint64_t(t.writeTotalMultiplier) * n);
  // When a pty master closes, poll reports the hang-up at once, while for a
  // moment the kernel may still take a write: asked first, every write after
  // a hang-up raises, as the read that saw it did.
  pollfd before{fd_, POLLOUT, 0};
  if (::poll(&before, 1, 0) > 0 && (before.revents & (POLLHUP | POLLERR))) throwHangUp(kWriteError, __LINE__);
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::write(fd_, data + done, n - done);
    if (r > 0) {
      done += static_cast<size_t>(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) throwError(kWriteError, __LINE__);
    int wait = -1;
    if (hasLimit) {
      wait = msUntil(Clock::now(), deadline);
      if (wait == 0) return done;
    }
    pollfd p{fd_, POLLOUT, 0};
    int pr = ::poll(&p, 1, wait);
    if (pr < 0 && errno != EINTR) throwError(kWriteError, __LINE__);
    if (pr > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLOUT))
      throwHangUp(kWriteError, __LINE__);
  }
  return done;
}

void Serial::SerialImpl::drainDevice() {
  // A hung-up device fails here too; the next read or write reports it.
  while (tcdrain(fd_) != 0 && errno == EINTR) {
  }
}

void Serial::SerialImpl::purgeDevice() { tcflush(fd_, TCIFLUSH); }

size_t Serial::SerialImpl::availableDevice() {
  int count = 0;
  if (ioctl(fd_, FIONREAD, &count) != 0) throwError(kReadError, __LINE__);
  return count > 0 ? static_cast<size_t>(count) : 0;
}

int Serial::SerialImpl::closeDevice() {
  // The exclusive flag stays on the tty while anyone else holds it open (the
  // simulator does); clear it so the port can be opened again.
  ioctl(fd_, TIOCNXCL);
  return ::close(fd_) == 0 ? 0 : errno;
}

// An eventfd: readable from interruptWaits() until clearInterrupt().
void Serial::SerialImpl::createWaker() {
  waker_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (waker_ < 0) throwError(kOpenError, __LINE__);
}

void Serial::SerialImpl::signalWaker() {
  uint64_t one = 1;
  // Fails only when the counter is full, and then it is readable already.
  while (::write(waker_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void Serial::SerialImpl::clearWaker() {
  uint64_t count = 0;
  while (::read(waker_, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

void Serial::SerialImpl::destroyWaker() {
  if (waker_ >= 0) ::close(waker_);
  waker_ = SERIAL_INVALID_HANDLE;
}

OpenFailure openFailureOf(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
    case ENODEV:
    case ENXIO: return OpenFailure::noSuchPort;
    case EACCES:
    case EPERM: return OpenFailure::permissionDenied;
    case EBUSY: return OpenFailure::busy;
    default: return OpenFailure::other;
  }
}

}  // namespace serial
