// Line settings through termios2, kept apart because <asm/termbits.h> clashes
// with glibc's <termios.h>. termios2 with BOTHER hands any baud rate to the
// driver unchanged, without a table of standard rates.
#pragma once

#include <cstdint>

namespace serial {
namespace detail {

enum class LineSettingsResult { ok, getFailed, setFailed };

// Raw 8-bit line with the given settings (codes of serial::ByteSize, Parity,
// StopBits, FlowControl, already validated). Reads never block at the driver
// level (VMIN 1 with a non-blocking descriptor), so a read returning 0 is a hang-up.
LineSettingsResult applyLineSettings(int fd, uint32_t baudrate, int bytesize, int parity, int stopbits,
                                     int flowcontrol);

}  // namespace detail
}  // namespace serial
