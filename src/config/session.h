// The run-wide settings from the set-up dialog, the fixed starting values of the
// display and computations, and the run's acquisition counters and tolerance.
// Everything is zero or empty until the dialog fills it; a restart builds a new one.
#pragma once

#include <array>
#include <string>

namespace wx {

struct SessionSettings {
  // Answers of the dialog, and what follows from them.
  std::string versionDate;
  bool testRun = false;
  std::string portNumber;       // "1", "2", "3"; empty in a test run
  std::string configFileName;
  float averagingCount = 0;     // value sets per period, 120 per minute
  bool showBalance = false;
  bool measureWindSpeed = false;
  float anemometerType = 0;     // 0 Conrad U/min, 1 Conrad m/s, 2 Thies m/s
  bool measureWindDirection = false;
  float stationHeight = 0;      // metres above sea level
  std::string dataFileName;     // "n": no recording
  bool useRamDrive = false;
  bool cableLink = false;

  // Fixed starting values, set by the dialog after the configuration is read.
  float hourMarkSign = 0;
  float chartCapacity = 0;
  float chartScrollStep = 0;
  float windCentreX = 0;
  float windCentreY = 0;
  float windRadius = 0;
  float piValue = 0;            // 3.14, not the full pi: the station's angles use it
  float valueLineColour = 0;    // toggles 15, 1, ... with each accepted value set
  float pressureCompensationFactor = 0;
  float balanceColour = 0;
  float rejectMarkColour = 0;   // runs 8, 10, 12 with each rejection
  float windSpeedColour = 0;

  // The sixteen compass names, index 1 (" N ") to 16 ("NNW") clockwise.
  std::array<std::string, 17> directionNames;
};

// Recording is on unless the data-file answer was exactly "n".
inline bool recordingOn(const SessionSettings& s) { return s.dataFileName != "n"; }

// The largest jump of a byte between two value sets that is still plausible.
struct ErrorTolerance {
  float current = 0;
  float restoreValue = 0;
  float toleranceAlarmRaised = 0;
};

struct AcquisitionCounters {
  float setsInPeriod = 0;      // read in the running period, accepted or rejected
  float setsTotal = 0;         // read since the start of the run
  float attemptsInPeriod = 0;  // reset by the main cycle after each period
  float rejectedInPeriod = 0;  // reset by the main cycle after each period
  float safetyCopyCount = 0;   // acquisition calls since the last automatic copy
};

}  // namespace wx
