// Every field of the Windows device control block (DCB) that the port sets,
// built from our line settings alone, so that nothing a previous user of the
// port left behind (abort on error, DSR flow control or sensitivity, error
// character replacement) survives an open. Plain numbers with the Windows
// meanings, so the table is built and tested on every platform; impl/win.cc
// copies it into the DCB and checks the constants against <windows.h>.
#pragma once

#include <cstdint>

#include "serial/serial.h"

namespace serial {
namespace detail {

// Values of the DCB's two-bit fields and of its Parity and StopBits bytes.
enum DcbDtrControl : uint8_t { dtrControlDisable = 0, dtrControlEnable = 1, dtrControlHandshake = 2 };
enum DcbRtsControl : uint8_t { rtsControlDisable = 0, rtsControlEnable = 1, rtsControlHandshake = 2, rtsControlToggle = 3 };
enum DcbStopBits : uint8_t { oneStopBit = 0, one5StopBits = 1, twoStopBits = 2 };
// NOPARITY .. SPACEPARITY are 0 .. 4, as our Parity codes are.

struct DcbFields {
  uint32_t baudRate;
  bool binary;
  bool parityCheck;  // fParity
  bool outxCtsFlow;
  bool outxDsrFlow;
  DcbDtrControl dtrControl;
  bool dsrSensitivity;
  bool txContinueOnXoff;
  bool outX;
  bool inX;
  bool errorCharReplace;  // fErrorChar
  bool nullStrip;         // fNull
  DcbRtsControl rtsControl;
  bool abortOnError;
  uint16_t xonLim;
  uint16_t xoffLim;
  uint8_t byteSize;
  uint8_t parity;
  DcbStopBits stopBits;
  char xonChar;
  char xoffChar;
  char errorChar;
  char eofChar;
  char evtChar;
};

// From already validated codes. A flow-control code outside 0-2 gets no flow
// control: the fields are never left as the device had them.
DcbFields dcbFields(uint32_t baudrate, ByteSize bytesize, Parity parity, StopBits stopbits, FlowControl flowcontrol);

}  // namespace detail
}  // namespace serial
