// The station configuration: which sensor sits at which value-set position, how
// its byte is converted, its label and colour, and six parameters that tie
// channels together.
#pragma once

#include <array>
#include <string>

#include "config/channel_kinds.h"

namespace wx {

inline constexpr int kMaxChannels = 8;

struct ChannelDef {
  float code = 0;  // 0-9; kinds that must match convert only when it equals the index
  char type = 0;   // the letter as written; 0 for an empty line
  const ChannelKind* kind = &kUnknownChannelKind;  // the row of type's letter, never null
  std::string name;
  std::string unit;
  float colour = 0;

  // The letter and its kind, looked up once here rather than at every use.
  void setType(char letter) {
    type = letter;
    kind = &channelKindOf(letter);
  }
};

struct ChannelTable {
  int channelCount = 0;                              // 0-8
  std::array<ChannelDef, kMaxChannels + 1> channels; // index 1-8; 0 stays empty
  int pressureChannel = 0;                           // last pressure line ("d"), 0 if none
  int windDirectionChannel = 0;                      // last wind-direction line ("w"), 0 if none
};

struct StationParameters {
  float temperatureChannel = 0;
  float compensationChannel = 0;
  float offsetChannel = 0;
  float offsetValue = 0;
  float voltageFactor = 0;
  float pressureCorrection = 0;
};

struct StationConfiguration {
  ChannelTable channels;
  StationParameters parameters;
};

// The configuration's name: its file name without directory and ending, "1"
// for "1.cfg" (empty for a name that is all ending). What the MQTT topic and
// the archive's station are called by default.
std::string configurationName(const std::string& configFileName);

// Reads a configuration file; throws PlatformError naming the file and the fault.
StationConfiguration readStationConfiguration(const std::string& fileName);
// The same from text already read (for tests and fuzzing); name is for messages.
StationConfiguration parseStationConfiguration(const std::string& name, const std::string& content);

}  // namespace wx
