// The serial port as the acquisition and the reception test use it: opening by
// port number, single-byte reads that recover from line errors by re-opening,
// the rejection of a value set, and the alarm siren.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/platform.h"
#include "config/session.h"

namespace wx {

// "COM1:2400,N,8,1,RS,CS,DS,CD" for "1" (likewise 2, 3); empty for any other.
std::string deviceTextFor(const std::string& portNumber);

void openPort(SerialPort& port, const SessionSettings& settings);
void closePort(SerialPort& port);
void reopenPort(SerialPort& port, const SessionSettings& settings);
// Waits for the next byte into heldByte. After a read error the port is re-opened
// and heldByte stays; when it is still empty the read is repeated.
void readPortByte(SerialPort& port, const SessionSettings& settings, std::optional<std::uint8_t>& heldByte);
void rejectValueSet(SerialPort& port, SessionSettings& settings, AcquisitionCounters& counters, Console& console);
// How long the siren sounds when nobody can press a key to end it.
inline constexpr double kUnattendedSirenSeconds = 10;

// Sounds until a key is pressed, which it takes. When nobody can press one
// (keyboard.attended() false) it also stops after kUnattendedSirenSeconds of
// real time, as if a key had been pressed.
void alarmSiren(Console& console, Keyboard& keyboard, Tones& tones, Clock& clock, const ErrorTolerance& tolerance);

}  // namespace wx
