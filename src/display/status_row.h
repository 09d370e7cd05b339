// What the acquisition shows while it reads value sets: text row 1 over the
// chart (live values, tolerance, rejection mark, messages) and the progress
// strip at the left edge; and the reception test's text screen.
#pragma once

#include <array>
#include <string>

#include "processing/measurement.h"
#include "screen/console.h"

namespace wx {

// The converted values of an accepted value set in the colour given, then its
// anemometer pulses.
void showLiveValues(Console& console, float colour, const std::array<float, 9>& channelValue, int channelCount,
                    float pulses);
// The tolerance in its cell, the rejection mark cleared, and a message of the
// value set (nothing when empty).
void showSetStatus(Console& console, float tolerance, const std::string& message);
// "F" in the mark's colour, where a rejected value set is marked.
void showRejectMark(Console& console, float colour);
// The tolerance raised by itself after a run of rejected value sets.
void showToleranceRaised(Console& console, float tolerance);
// Where the alarm siren's message goes, and the message itself when the alarm
// is the tolerance's.
void showSirenMessage(Console& console, bool toleranceAlarm);

// The progress strip grown up to pixel row top; erased at the period's end.
void drawProgress(Console& console, float top);
void eraseProgress(Console& console);

// The reception test's text screen, each value set's number and bytes, and
// the message that it gave up.
void showReceptionTestScreen(Console& console);
void showReceptionAttempt(Console& console, float attempt);
void showReceptionSet(Console& console, const ValueSet& set);
void showBadReception(Console& console);

}  // namespace wx
