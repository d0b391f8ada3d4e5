#include "serial/impl/dcbfields.h"

namespace serial {
namespace detail {

namespace {

// The receive buffer levels at which XON/XOFF input flow control sends its
// characters, as Windows sets them for a port of its usual 4096-byte buffer.
const uint16_t kXonLimit = 2048;
const uint16_t kXoffLimit = 512;
const char kXon = 0x11;
const char kXoff = 0x13;

DcbStopBits dcbStopBits(StopBits stopbits) {
  switch (stopbits) {
    case stopbits_one_point_five: return one5StopBits;
    case stopbits_two: return twoStopBits;
    case stopbits_one: break;
  }
  return oneStopBit;
}

}  // namespace

DcbFields dcbFields(uint32_t baudrate, ByteSize bytesize, Parity parity, StopBits stopbits, FlowControl flowcontrol) {
  const bool hardware = flowcontrol == flowcontrol_hardware;
  const bool software = flowcontrol == flowcontrol_software;
  DcbFields f{};
  f.baudRate = baudrate;
  f.binary = true;
  f.parityCheck = parity != parity_none;
  f.outxCtsFlow = hardware;
  f.outxDsrFlow = false;
  f.dtrControl = dtrControlEnable;
  f.dsrSensitivity = false;
  f.txContinueOnXoff = true;
  f.outX = software;
  f.inX = software;
  f.errorCharReplace = false;
  f.nullStrip = false;
  f.rtsControl = hardware ? rtsControlHandshake : rtsControlDisable;
  f.abortOnError = false;
  f.xonLim = kXonLimit;
  f.xoffLim = kXoffLimit;
  f.byteSize = static_cast<uint8_t>(bytesize);
  f.parity = static_cast<uint8_t>(parity);
  f.stopBits = dcbStopBits(stopbits);
  f.xonChar = kXon;
  f.xoffChar = kXoff;
  f.errorChar = 0;
  f.eofChar = 0;
  f.evtChar = 0;
  return f;
}

}  // namespace detail
}  // namespace serial
