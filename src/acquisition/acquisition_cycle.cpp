#include "acquisition/acquisition_cycle.h"

#include <cmath>
#include <optional>

#include "acquisition/dialog.h"
#include "acquisition/serial_link.h"
#include "display/geometry.h"
#include "display/status_row.h"
#include "display/value_table.h"
#include "processing/averaging.h"
#include "processing/conversion.h"
#include "recording/ram_drive.h"

namespace wx {
namespace {

constexpr int kPositions = 14;
constexpr int kTestedPositions = 11;  // 12-14 carry nothing the station checks
constexpr float kAutomaticRaiseAfter = 49;
constexpr float kToleranceAlarm = 200;

enum class KeyResult { Continue, Restart };

// What one call of acquirePeriod keeps for itself.
struct CallState {
  float jumpCount = 0;
  bool resynchronise = false;
  std::optional<std::uint8_t> heldByte;
};

// The operator keys; compared exactly, so upper case and extended keys do nothing.
KeyResult actOnKey(std::uint8_t key, RunRecord& run, Platform& p, const AcquisitionOperations& ops) {
  SessionSettings& s = run.settings;
  ErrorTolerance& tol = run.tolerance;
  auto tone = [&] { signalTone(p.tones, p.random); };
  switch (key) {
    case 's':
      tone();
      ops.transferAndExit(run);
      break;
    case 'z':
      tone();
      if (s.useRamDrive && recordingOn(s)) {
        ops.safetyCopy(run);
      } else {
        s.measureWindSpeed = false;
      }
      break;
    case '+':
      tone();
      tol.current += 20;
      tol.restoreValue = tol.current;
      break;
    case '-':
      tone();
      tol.current -= 20;
      if (tol.current < 10) tol.current = 10;
      tol.restoreValue = tol.current;
      break;
    case 'd':
      tone();
      s.measureWindDirection = true;
      break;
    case '0':
      tone();
      s.measureWindDirection = false;
      break;
    case 'f':
      tone();
      s.measureWindSpeed = true;
      break;
    case 'b':
      tone();
      s.showBalance = true;
      break;
    case 'i':
      tone();
      s.showBalance = false;
      break;
    case 'g':
      tone();
      ops.redrawCharts(run);
      break;
    case 'n':
      return KeyResult::Restart;
    case '2':
      tone();
      s.averagingCount = s.averagingCount / 2;
      showAveragingTime(p.console, s.averagingCount / 120.0f);
      break;
    case '4':
      tone();
      s.averagingCount = s.averagingCount * 2;
      showAveragingTime(p.console, s.averagingCount / 120.0f);
      break;
    default:
      break;
  }
  return KeyResult::Continue;
}

// Positions 1-11 against the last accepted set; the wind direction may jump freely.
bool plausible(const RunRecord& run) {
  const MeasurementState& m = run.measurement;
  for (int i = 1; i <= kTestedPositions; ++i) {
    if (i <= kMaxChannels && run.channels.channels[i].kind->skipsPlausibilityTest) continue;
    if (std::fabs(m.lastAcceptedSet[i] - m.currentSet[i]) > run.tolerance.current) return false;
  }
  return true;
}

void rejectImplausible(CallState& call, RunRecord& run, Platform& p) {
  ErrorTolerance& tol = run.tolerance;
  call.jumpCount += 1;
  if (call.jumpCount > kAutomaticRaiseAfter) {
    tol.current += 10;
    showToleranceRaised(p.console, tol.current);
    // Only a raise that lands exactly on the alarm value sounds it; "+" can pass it silently.
    if (tol.current == kToleranceAlarm) {
      tol.toleranceAlarmRaised = 1;
      alarmSiren(p.console, p.keyboard, p.tones, p.clock, tol);
    }
  }
  call.resynchronise = true;
}

// The accepted set is converted and summed in position order: a channel's
// conversion may use one of lower index converted in the same pass.
void acceptSet(RunRecord& run, Platform& p) {
  MeasurementState& m = run.measurement;
  const ConversionInputs in{run.channels, run.parameters, run.tables, run.settings};
  for (int i = 1; i <= kTestedPositions; ++i) {
    m.lastAcceptedSet[i] = m.currentSet[i];
    if (i <= kMaxChannels) {
      convertChannel(i, m, in, p.tones);
      accumulateChannel(i, m, run.channels, run.settings);
    } else if (i == 11) {
      accumulateChannel(11, m, run.channels, run.settings);
    }
  }
}

void showAcceptedSet(RunRecord& run, Platform& p, const AcquisitionOperations& ops) {
  Console& con = p.console;
  SessionSettings& s = run.settings;
  MeasurementState& m = run.measurement;
  const AcquisitionCounters& c = run.counters;
  if (c.setsTotal > 1) {
    if (s.measureWindDirection) {
      ops.drawWindNeedle(run);
    } else {
      ops.clearWindDisplay(run);
    }
  }
  // The line alternates white and blue with every accepted value set.
  s.valueLineColour = s.valueLineColour > 15 ? 1 : 15;
  const float colour = s.valueLineColour;
  s.valueLineColour += 14;
  showLiveValues(con, colour, m.channelValue, run.channels.channelCount, m.currentSet[11]);
  showSetStatus(con, run.tolerance.current, m.lowVoltageMessage);
  m.lowVoltageMessage.clear();

  if (c.setsTotal > 1 && s.averagingCount > 1) {
    drawProgress(con, kProgressBottom - kProgressBottom * c.setsInPeriod / (s.averagingCount - 1));
  }
}

}  // namespace

void generateTestPosition(ValueSet& set, int position, Random& random) {
  // Position: {span, base} of whole part of r * span + base; 6 and 7 are fixed.
  static constexpr float kRanges[9][2] = {{0, 0},  {12, 56}, {20, 75}, {12, 60}, {6, 178},
                                          {20, 84}, {0, 0},   {0, 100}, {12, 100}};
  if (position < 1 || position > 8) return;  // 9-14 keep their value
  if (position == 6 || position == 7) {
    set[position] = kRanges[position][1];
    return;
  }
  // The whole part is taken before the base is added: in single precision
  // r * 12 + 56 rounds up to 68 for r just below 1, outside the generator's range.
  set[position] = std::floor(random.next() * kRanges[position][0]) + kRanges[position][1];
}

bool acquirePeriod(RunRecord& run, Platform& p, const AcquisitionOperations& ops, Pace* pace) {
  AcquisitionCounters& c = run.counters;
  SessionSettings& s = run.settings;
  MeasurementState& m = run.measurement;
  CallState call;
  c.setsInPeriod = 0;
  startPeriod(m);
  const float startTime = p.clock.secondsSinceMidnight();

  do {
    c.setsInPeriod += 1;
    for (;;) {  // one pass reads a set; a rejection reads the next one at once
      c.setsTotal += 1;
      c.attemptsInPeriod += 1;
      if (s.testRun && pace) pace->beforeSet();
      for (int pos = 1; pos <= kPositions; ++pos) {
        if (auto key = p.keyboard.pollKey()) {
          if (actOnKey(*key, run, p, ops) == KeyResult::Restart) return true;
        }
        if (s.testRun) {
          generateTestPosition(m.currentSet, pos, p.random);
        } else {
          readPortByte(p.serial, s, call.heldByte, kPositions - pos + 1);
          m.currentSet[pos] = call.heldByte.value_or(0);
        }
      }

      // The first value set of a run has nothing to be compared with.
      if (c.setsTotal > 1 && !plausible(run)) {
        rejectImplausible(call, run, p);
      } else {
        call.jumpCount = 0;
        run.tolerance.current = run.tolerance.restoreValue;
        acceptSet(run, p);
      }

      // A last look at the keyboard: "f" asks to drop the set just read and start
      // reading afresh, which is also how a rejected set re-aligns the stream.
      // Any other key is dropped here, so only a key already known to be
      // waiting is taken: a keyboard that looks for new keys now and then does
      // that at the polls before the bytes, which act on every key.
      auto key = p.keyboard.pollWaitingKey();
      if ((key && *key == 'f') || call.resynchronise) {
        rejectValueSet(p.serial, s, c, p.console);
        call.resynchronise = false;
        continue;
      }
      break;
    }
    showAcceptedSet(run, p, ops);
  } while (s.averagingCount > c.setsInPeriod);

  const float endTime = p.clock.secondsSinceMidnight();
  finishPeriod(startTime, endTime, m, run.channels, run.parameters, s);
  if (c.setsTotal > 1) eraseProgress(p.console);
  if (countAcquisitionCall(c, s)) ops.safetyCopy(run);
  return false;
}

}  // namespace wx
