// A screen model and every platform service scripted, put together as the
// program's Platform, with the answers typed on the scripted keyboard.
#pragma once

#include "app/platform.h"
#include "screen/console.h"
#include "support/fakes.h"

namespace wx::test {

struct FakePlatform {
  FakePlatform() { tones.clock = &clock; }

  Console console;
  FakeKeyboard keyboard;
  FakeTones tones;
  FakeClock clock;
  FakeRandom random;
  FakeSerialPort serial;
  TypedAnswers typed{keyboard};  // the answers typed on the keyboard's script
  Platform platform{console, keyboard, tones, clock, random, serial, typed};
};

}  // namespace wx::test
