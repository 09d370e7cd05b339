#include "acquisition/acquisition_cycle.h"

#include <cmath>
#include <optional>

#include "acquisition/dialog.h"
#include "acquisition/serial_link.h"
#include "processing/averaging.h"
#include "display/geometry.h"
#include "processing/conversion.h"
#include "recording/ram_drive.h"
#include "text/number_format.h"

namespace wx {
namespace {

constexpr int kPositions = 14;
constexpr int kTestedPositions = 11;  // 12-14 carry nothing the station checks
constexpr float kAutomaticRaiseAfter = 49;
constexpr float kToleranceAlarm = 200;

const char* const kAutomaticRaise = "    automatische Erh\x94hung der Fehlertoleranz         ";

enum class KeyResult { Continue, Restart };

// What one call of acquirePeriod keeps for itself.
struct CallState {
  float jumpCount = 0;
  bool resynchronise = false;
  std::optional<std::uint8_t> heldByte;
};

void showAveragingTime(Console& console, float averagingCount) {
  console.setColour(15);
  console.locate(57, 61);
  console.print(formatPicture(averagingCount / 120.0f, "#.##"));
}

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
      showAveragingTime(p.console, s.averagingCount);
      break;
    case '4':
      tone();
      s.averagingCount = s.averagingCount * 2;
      showAveragingTime(p.console, s.averagingCount);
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
    p.console.setColour(12);
    p.console.locate(1, 8);
    p.console.print(kAutomaticRaise);
    p.console.setColour(13);
    p.console.locate(1, 76);
    p.console.print(formatPicture(tol.current, "###"));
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
  s.valueLineColour = s.valueLineColour > 15 ? 1 : 15;
  con.setColour(s.valueLineColour);
  s.valueLineColour += 14;
  for (int ch = 1; ch <= run.channels.channelCount; ++ch) {
    con.locate(1, static_cast<float>(6 * ch + 2));
    con.print(formatPicture(m.channelValue[ch], "####.#"));
  }
  con.print("   ");
  con.print(formatFree(m.currentSet[11]));

  con.setColour(13);
  con.locate(1, 76);
  con.print(formatPicture(run.tolerance.current, "###"));
  con.locate(1, 75);
  con.print(" ");
  con.locate(1, 10);
  con.print(m.lowVoltageMessage);
  m.lowVoltageMessage.clear();

  if (c.setsTotal > 1 && s.averagingCount > 1) {
    const float top = kProgressBottom - kProgressBottom * c.setsInPeriod / (s.averagingCount - 1);
    con.line(0, kProgressBottom, 0, top, 15);
    con.line(1, kProgressBottom, 1, top, 15);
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

bool acquirePeriod(RunRecord& run, Platform& p, const AcquisitionOperations& ops, TestPace* pace) {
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
          readPortByte(p.serial, s, call.heldByte);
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
      auto key = p.keyboard.pollKey();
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
  if (c.setsTotal > 1) {
    p.console.line(0, kProgressBottom, 0, 0, 0);
    p.console.line(1, kProgressBottom, 1, 0, 0);
  }
  if (countAcquisitionCall(c, s)) ops.safetyCopy(run);
  return false;
}

}  // namespace wx
