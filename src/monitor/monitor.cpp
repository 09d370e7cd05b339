// The monitor's byte loop. The pause between two transmissions of the station
// (about 0.45 s at two value sets a second) is what puts each on its own line.
#include "monitor/monitor.h"

#include "text/number_format.h"

namespace wx {

bool beginsNewLine(float lastByteTime, float now) { return now - lastByteTime > 0.3f; }

void runMonitor(Console& console, Keyboard& keyboard, SerialPort& port, Clock& clock) {
  console.clear();
  console.graphicsScreen();
  // Every byte is shown, from the first: no waiting for a pause on the line,
  // which would hide up to 2 s of a line that does not pause.
  port.openWithoutPause(kMonitorDeviceText);
  float lastByteTime = clock.secondsSinceMidnight();
  for (;;) {
    const SerialRead read = port.readByte(1);  // each byte as it comes: its time matters
    if (!read.ok) {
      // Nothing is shown for a failed byte; the time reference starts afresh.
      port.close();
      port.openWithoutPause(kMonitorDeviceText);
      lastByteTime = clock.secondsSinceMidnight();
      continue;
    }
    if (beginsNewLine(lastByteTime, clock.secondsSinceMidnight())) console.newLine();
    lastByteTime = clock.secondsSinceMidnight();
    console.print(formatPicture(read.byte, "#####"));
    if (keyboard.pollKey() == kKeyEscape) return;
  }
}

}  // namespace wx
