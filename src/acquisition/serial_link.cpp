// The serial link of the acquisition. Value sets carry no start marker, so
// alignment rests on re-opening the port: it discards what is buffered and the
// next byte to arrive is taken as position 1.
#include "acquisition/serial_link.h"

#include "app/program.h"
#include "display/status_row.h"

namespace wx {

std::string deviceTextFor(const std::string& portNumber) {
  if (portNumber == "1" || portNumber == "2" || portNumber == "3")
    return "COM" + portNumber + ":2400,N,8,1,RS,CS,DS,CD";
  return "";
}

void openPort(SerialPort& port, const SessionSettings& settings) {
  const std::string text = deviceTextFor(settings.portNumber);
  if (!text.empty()) port.open(text);
}

void closePort(SerialPort& port) {
  if (port.isOpen()) port.close();
}

void reopenPort(SerialPort& port, const SessionSettings& settings) {
  closePort(port);
  openPort(port, settings);
}

void readPortByte(SerialPort& port, const SessionSettings& settings, std::optional<std::uint8_t>& heldByte) {
  for (;;) {
    const SerialRead read = port.readByte();
    if (read.ok) {
      heldByte = read.byte;
      return;
    }
    reopenPort(port, settings);
    // A port number that names no port opens nothing; reading on would spin.
    if (!port.isOpen())
      throw PlatformError("COM" + settings.portNumber + ": no such serial port (1, 2 or 3)");
    if (heldByte) return;
  }
}

void rejectValueSet(SerialPort& port, SessionSettings& settings, AcquisitionCounters& counters, Console& console) {
  reopenPort(port, settings);
  settings.rejectMarkColour += 2;
  // The very first value set of a run has nothing on screen to mark yet.
  if (counters.setsTotal > 1) showRejectMark(console, settings.rejectMarkColour);
  if (settings.rejectMarkColour == 12) settings.rejectMarkColour = 8;
  counters.setsInPeriod += 1;
  counters.rejectedInPeriod += 1;
}

void alarmSiren(Console& console, Keyboard& keyboard, Tones& tones, Clock& clock, const ErrorTolerance& tolerance) {
  showSirenMessage(console, tolerance.toleranceAlarmRaised != 0);
  const double start = clock.elapsedSeconds();
  for (;;) {
    for (int k = 1; k <= 50; ++k) {
      const float step = 100.0f * static_cast<float>(k);
      tones.play(1000.0f + step, 0.1f);
      tones.play(30000.0f - step, 0.1f);
      if (keyboard.pollKey()) return;
      // A recorder left alone must not wait for ever for a key nobody can
      // press; the tones themselves take the time, so this does not spin.
      if (!keyboard.attended() && clock.elapsedSeconds() - start >= kUnattendedSirenSeconds) return;
    }
  }
}

}  // namespace wx
