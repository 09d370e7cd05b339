// A screen model and every platform service scripted, put together as the
// program's Platform.
#pragma once

#include "platform/console.h"
#include "platform/platform.h"
#include "support/fakes.h"

namespace wx::test {

struct FakePlatform {
  Console console;
  FakeKeyboard keyboard;
  FakeTones tones;
  FakeClock clock;
  FakeRandom random;
  FakeSerialPort serial;
  Platform platform{console, keyboard, tones, clock, random, serial};
};

}  // namespace wx::test
