// Windows implementation of the platform operations of SerialImpl, on the
// Win32 communication functions. PortTimeouts has the meaning of the Windows
// timeouts, so they are handed over unchanged when the settings are applied.
// A read, though, keeps its own time: it waits in short portions, so that
// interruptWaits() ends it within a portion and a driver that returns early
// cannot end it before its limit.
#include "serial/windowsapi.h"

#include <algorithm>
#include <type_traits>

#include "serial/impl/dcbfields.h"
#include "serial/impl/readlimits.h"
#include "serial/impl/serialimpl.h"

namespace serial {

static_assert(std::is_same<HANDLE, NativeHandle>::value, "NativeHandle must be the Win32 HANDLE");

namespace {

const char *const kFile = "spmodule/src/serial/impl/win.cc";
const wchar_t kDevicePrefix[] = L"\\\\.\\";

// Port names are ASCII; each 16-bit unit goes back to one 8-bit unit.
std::string narrow(const std::wstring &w) {
  std::string s;
  s.reserve(w.size());
  for (wchar_t c : w) s.push_back(static_cast<char>(c));
  return s;
}

// The failure GetLastError holds now, with its code in the text and in the exception.
[[noreturn]] void throwError(const char *what, int line) {
  DWORD e = GetLastError();
  throw IOException(kFile, line, what + std::to_string(e), static_cast<int>(e));
}

// One ReadFile or WriteFile moves at most a DWORD's worth of bytes; callers
// get the count actually moved and go on from there.
DWORD chunkSize(size_t n) { return static_cast<DWORD>(std::min<size_t>(n, MAXDWORD)); }

static_assert(detail::dtrControlEnable == DTR_CONTROL_ENABLE && detail::rtsControlDisable == RTS_CONTROL_DISABLE &&
                  detail::rtsControlHandshake == RTS_CONTROL_HANDSHAKE && detail::oneStopBit == ONESTOPBIT &&
                  detail::one5StopBits == ONE5STOPBITS && detail::twoStopBits == TWOSTOPBITS,
              "the DCB values of dcbfields.h are those of <windows.h>");
static_assert(parity_none == NOPARITY && parity_odd == ODDPARITY && parity_even == EVENPARITY &&
                  parity_mark == MARKPARITY && parity_space == SPACEPARITY,
              "our parity codes are the DCB's");

void copyInto(DCB &dcb, const detail::DcbFields &f) {
  dcb.BaudRate = f.baudRate;
  dcb.fBinary = f.binary;
  dcb.fParity = f.parityCheck;
  dcb.fOutxCtsFlow = f.outxCtsFlow;
  dcb.fOutxDsrFlow = f.outxDsrFlow;
  dcb.fDtrControl = f.dtrControl & 3u;  // two-bit fields
  dcb.fDsrSensitivity = f.dsrSensitivity;
  dcb.fTXContinueOnXoff = f.txContinueOnXoff;
  dcb.fOutX = f.outX;
  dcb.fInX = f.inX;
  dcb.fErrorChar = f.errorCharReplace;
  dcb.fNull = f.nullStrip;
  dcb.fRtsControl = f.rtsControl & 3u;
  dcb.fAbortOnError = f.abortOnError;
  dcb.XonLim = f.xonLim;
  dcb.XoffLim = f.xoffLim;
  dcb.ByteSize = f.byteSize;
  dcb.Parity = f.parity;
  dcb.StopBits = f.stopBits;
  dcb.XonChar = f.xonChar;
  dcb.XoffChar = f.xoffChar;
  dcb.ErrorChar = f.errorChar;
  dcb.EofChar = f.eofChar;
  dcb.EvtChar = f.evtChar;
}

// The longest a read waits in one ReadFile; an interrupt is seen within it.
const int kReadPortionMs = 20;

const char *const kReadError = "Error while reading from the serial port: ";

COMMTIMEOUTS deviceTimeouts(const PortTimeouts &t) {
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = t.interByteTimeout;
  timeouts.ReadTotalTimeoutConstant = t.readTotalConstant;
  timeouts.ReadTotalTimeoutMultiplier = t.readTotalMultiplier;
  timeouts.WriteTotalTimeoutConstant = t.writeTotalConstant;
  timeouts.WriteTotalTimeoutMultiplier = t.writeTotalMultiplier;
  return timeouts;
}

// One ReadFile of up to n bytes that waits at most waitMs for them (0: takes
// what is buffered), with the port's write timeouts kept.
DWORD readPortion(HANDLE handle, const PortTimeouts &t, uint8_t *out, size_t n, int waitMs) {
  COMMTIMEOUTS timeouts = deviceTimeouts(t);
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(waitMs);
  timeouts.ReadTotalTimeoutMultiplier = 0;
  DWORD got = 0;
  if (!SetCommTimeouts(handle, &timeouts) || !ReadFile(handle, out, chunkSize(n), &got, nullptr))
    throwError(kReadError, __LINE__);
  return got;
}

}  // namespace

NativeHandle Serial::SerialImpl::openDevice() {
  std::wstring device = port_.compare(0, 4, kDevicePrefix) == 0 ? port_ : kDevicePrefix + port_;
  HANDLE handle = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND)
      throw IOException(kFile, __LINE__, "Specified port, " + narrow(port_) + ", does not exist.", static_cast<int>(e));
    throw IOException(kFile, __LINE__, "Unknown error opening the serial port: " + std::to_string(e),
                      static_cast<int>(e));
  }
  return handle;
}

void Serial::SerialImpl::applyToDevice() {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(fd_, &dcb))
    throw IOException(kFile, __LINE__, "Error getting the serial port state.", static_cast<int>(GetLastError()));
  copyInto(dcb, detail::dcbFields(baudrate_, bytesize_, parity_, stopbits_, flowcontrol_));
  // On failure the port stays as it was: open() closes a device it could not
  // set up; an open port whose device went away says so on its next use.
  if (!SetCommState(fd_, &dcb))
    throw IOException(kFile, __LINE__, "Error setting serial port settings.", static_cast<int>(GetLastError()));

  COMMTIMEOUTS timeouts = deviceTimeouts(timeouts_);
  if (!SetCommTimeouts(fd_, &timeouts))
    throw IOException(kFile, __LINE__, "Error setting timeouts.", static_cast<int>(GetLastError()));
}

size_t Serial::SerialImpl::readDevice(uint8_t *out, size_t n) {
  if (n == 0) return 0;
  detail::ReadLimits limits(timeouts_, n, detail::Clock::now());
  size_t got = 0;
  for (;;) {
    int wait = limits.returnsAtOnce() || interrupted() ? 0 : limits.waitMs(detail::Clock::now());
    int portion = wait < 0 ? kReadPortionMs : std::min(wait, kReadPortionMs);
    auto portionStart = detail::Clock::now();
    DWORD r = readPortion(fd_, timeouts_, out + got, n - got, portion);
    got += r;
    if (got == n || wait == 0) return got;
    if (r > 0) {
      limits.byteArrived(detail::Clock::now());
    } else if (detail::msUntil(detail::Clock::now(), portionStart + std::chrono::milliseconds(portion)) > 1) {
      // A driver that returns at once with nothing would have this loop spin.
      Sleep(1);
    }
  }
}

size_t Serial::SerialImpl::readBuffered(uint8_t *out, size_t n) { return readPortion(fd_, timeouts_, out, n, 0); }

size_t Serial::SerialImpl::writeDevice(const uint8_t *data, size_t n) {
  DWORD done = 0;
  if (!WriteFile(fd_, data, chunkSize(n), &done, nullptr)) throwError("Error while writing to the serial port: ", __LINE__);
  return done;
}

void Serial::SerialImpl::drainDevice() {
  // A device that went away fails here too; the next read or write reports it.
  FlushFileBuffers(fd_);
}

void Serial::SerialImpl::purgeDevice() { PurgeComm(fd_, PURGE_RXCLEAR); }

size_t Serial::SerialImpl::availableDevice() {
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(fd_, &errors, &status)) throwError(kReadError, __LINE__);
  return status.cbInQue;
}

int Serial::SerialImpl::closeDevice() { return CloseHandle(fd_) ? 0 : static_cast<int>(GetLastError()); }

// readDevice looks at interrupted() between its short portions: nothing to wake.
void Serial::SerialImpl::createWaker() {}
void Serial::SerialImpl::signalWaker() {}
void Serial::SerialImpl::clearWaker() {}
void Serial::SerialImpl::destroyWaker() {}

OpenFailure openFailureOf(int errorNumber) {
  switch (errorNumber) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return OpenFailure::noSuchPort;
    case ERROR_ACCESS_DENIED: return OpenFailure::deniedOrBusy;
    case ERROR_SHARING_VIOLATION: return OpenFailure::busy;
    default: return OpenFailure::other;
  }
}

}  // namespace serial
