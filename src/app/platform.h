// The platform interfaces a program gets, bundled.
#pragma once

#include "os/clock.h"
#include "os/random.h"
#include "os/serial_port.h"
#include "os/tones.h"
#include "screen/console.h"
#include "screen/keyboard.h"
#include "screen/line_input.h"

namespace wx {

struct Platform {
  Console& console;
  Keyboard& keyboard;
  Tones& tones;
  Clock& clock;
  Random& random;
  SerialPort& serial;
  Answers& answers;  // of the dialog and the restart prompt
};

}  // namespace wx
