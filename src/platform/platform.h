// The platform interfaces a program gets, bundled.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/line_input.h"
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
  Answers& answers;  // of the dialog and the restart prompt
};

}  // namespace wx
