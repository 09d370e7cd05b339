// The platform interfaces a program gets, bundled.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/serial_port.h"
#include "platform/tones.h"

namespace wx {

struct Platform {
  Console& console;
  Keyboard& keyboard;
  Tones& tones;
  Clock& clock;
  Random& random;
  SerialPort& serial;
};

}  // namespace wx
