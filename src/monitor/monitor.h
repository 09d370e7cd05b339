// brismon: shows the code of every byte arriving on COM1, one transmission of
// the station per screen line, to check the radio link.
#pragma once

#include "os/clock.h"
#include "os/serial_port.h"
#include "screen/console.h"
#include "screen/keyboard.h"

namespace wx {

inline constexpr const char* kMonitorDeviceText = "COM1:2400,N,8,1,RS,CS,DS,CD";

// Whether a byte arriving at `now` (seconds since midnight) begins a new line
// after the previous one at `lastByteTime`: only after more than 0.3 s. Across
// midnight the difference is negative and never breaks the line.
bool beginsNewLine(float lastByteTime, float now);

// Runs the monitor until ESC is read after a byte. A failed read re-opens the
// port; a port that cannot be opened throws PlatformError.
void runMonitor(Console& console, Keyboard& keyboard, SerialPort& port, Clock& clock);

}  // namespace wx
