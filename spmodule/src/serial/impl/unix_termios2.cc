/*
 * Reads the descriptor's current termios2 settings, edits the flag words in memory and writes them
 * back, so bits not named here stay as the device reported them. Nothing reaches the driver before
 * the final TCSETS2 call, which means a failed TCGETS2 leaves the line untouched.
 */
#include "serial/impl/unix_termios2.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace serial {
namespace detail {

LineSettingsResult applyLineSettings(int fd, uint32_t baudrate, int bytesize, int parity, int stopbits,
                                     int flowcontrol) {
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return LineSettingsResult::getFailed;

  tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY |
                                        INPCK | IUCLC | IMAXBEL);
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);

  // Fields are cleared before new bits are ORed in. CS5 is zero, so a line left at CS8 would
  // otherwise stay at eight bits.
  tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT) | CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT) | CLOCAL | CREAD;
  tio.c_ispeed = baudrate;
  tio.c_ospeed = baudrate;

  switch (bytesize) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    default: tio.c_cflag |= CS8; break;
  }
  switch (parity) {
    case 1: tio.c_cflag |= PARENB | PARODD; break;
    case 2: tio.c_cflag |= PARENB; break;
    // CMSPAR makes the parity bit constant: with PARODD it is 1 (mark), without it 0 (space).
    case 3: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 4: tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  // POSIX has no one-and-a-half stop bits; two is the nearest the driver offers.
  if (stopbits == 2 || stopbits == 3) tio.c_cflag |= CSTOPB;

  switch (flowcontrol) {
    case 0:
      tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
      tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
      break;
    case 1:
      tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
      tio.c_iflag |= IXON | IXOFF;
      break;
    case 2:
      tio.c_cflag |= CRTSCTS;
      tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
      break;
    default: break;  // other codes keep what the device reported
  }

  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  // TCSETS2 takes effect at once, without waiting for pending output to drain.
  if (ioctl(fd, TCSETS2, &tio) != 0) return LineSettingsResult::setFailed;
  return LineSettingsResult::ok;
}

}  // namespace detail
}  // namespace serial
