// Windows implementation of the platform operations of SerialImpl, on the
// Win32 communication functions. The device applies the five timeouts itself:
// PortTimeouts has their meaning, so they are handed over unchanged.
#include "serial/windowsapi.h"

#include <algorithm>
#include <type_traits>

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

std::string lastError() { return std::to_string(GetLastError()); }

// One ReadFile or WriteFile moves at most a DWORD's worth of bytes; callers
// get the count actually moved and go on from there.
DWORD chunkSize(size_t n) { return static_cast<DWORD>(std::min<size_t>(n, MAXDWORD)); }

}  // namespace

NativeHandle Serial::SerialImpl::openDevice() {
  std::wstring device = port_.compare(0, 4, kDevicePrefix) == 0 ? port_ : kDevicePrefix + port_;
  HANDLE handle = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND)
      throw IOException(kFile, __LINE__, "Specified port, " + narrow(port_) + ", does not exist.");
    throw IOException(kFile, __LINE__, "Unknown error opening the serial port: " + std::to_string(e));
  }
  return handle;
}

void Serial::SerialImpl::applyToDevice() {
  // Only the fields set below change; the rest stay as the device has them.
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(fd_, &dcb)) throw IOException(kFile, __LINE__, "Error getting the serial port state.");

  dcb.BaudRate = baudrate_;
  dcb.ByteSize = static_cast<BYTE>(bytesize_);
  switch (stopbits_) {
    case stopbits_one: dcb.StopBits = ONESTOPBIT; break;
    case stopbits_one_point_five: dcb.StopBits = ONE5STOPBITS; break;
    case stopbits_two: dcb.StopBits = TWOSTOPBITS; break;
  }
  switch (parity_) {
    case parity_none: dcb.Parity = NOPARITY; break;
    case parity_odd: dcb.Parity = ODDPARITY; break;
    case parity_even: dcb.Parity = EVENPARITY; break;
    case parity_mark: dcb.Parity = MARKPARITY; break;
    case parity_space: dcb.Parity = SPACEPARITY; break;
  }
  switch (flowcontrol_) {
    case flowcontrol_none:
      dcb.fOutxCtsFlow = FALSE;
      dcb.fRtsControl = RTS_CONTROL_DISABLE;
      dcb.fOutX = FALSE;
      dcb.fInX = FALSE;
      break;
    case flowcontrol_software:
      dcb.fOutxCtsFlow = FALSE;
      dcb.fRtsControl = RTS_CONTROL_DISABLE;
      dcb.fOutX = TRUE;
      dcb.fInX = TRUE;
      break;
    case flowcontrol_hardware:
      dcb.fOutxCtsFlow = TRUE;
      dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
      dcb.fOutX = FALSE;
      dcb.fInX = FALSE;
      break;
  }
  if (!SetCommState(fd_, &dcb)) {
    closeDevice();
    fd_ = SERIAL_INVALID_HANDLE;
    isOpen_ = false;
    throw IOException(kFile, __LINE__, "Error setting serial port settings.");
  }

  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = timeouts_.interByteTimeout;
  timeouts.ReadTotalTimeoutConstant = timeouts_.readTotalConstant;
  timeouts.ReadTotalTimeoutMultiplier = timeouts_.readTotalMultiplier;
  timeouts.WriteTotalTimeoutConstant = timeouts_.writeTotalConstant;
  timeouts.WriteTotalTimeoutMultiplier = timeouts_.writeTotalMultiplier;
  if (!SetCommTimeouts(fd_, &timeouts)) throw IOException(kFile, __LINE__, "Error setting timeouts.");
}

size_t Serial::SerialImpl::readDevice(uint8_t *out, size_t n) {
  // A read that reaches its time limit succeeds with what arrived.
  DWORD got = 0;
  if (!ReadFile(fd_, out, chunkSize(n), &got, nullptr))
    throw IOException(kFile, __LINE__, "Error while reading from the serial port: " + lastError());
  return got;
}

size_t Serial::SerialImpl::writeDevice(const uint8_t *data, size_t n) {
  DWORD done = 0;
  if (!WriteFile(fd_, data, chunkSize(n), &done, nullptr))
    throw IOException(kFile, __LINE__, "Error while writing to the serial port: " + lastError());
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
  if (!ClearCommError(fd_, &errors, &status))
    throw IOException(kFile, __LINE__, "Error while reading from the serial port: " + lastError());
  return status.cbInQue;
}

int Serial::SerialImpl::closeDevice() { return CloseHandle(fd_) ? 0 : static_cast<int>(GetLastError()); }

}  // namespace serial
