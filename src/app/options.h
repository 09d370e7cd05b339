// Platform options of the programs: where the devices are and how the screen is
// shown. The station's own answers come from the dialog, not from here: at most
// the name of a file to read them from (answers, or settings with options too).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace wx {

struct PlatformOptions {
  std::string display;       // "window", "terminal", "headless"; empty: choose
  std::string snapshotPath;  // PNG, or text cells when it ends in ".txt"
  std::array<std::string, 4> comPaths{"", "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2"};  // COM1-3
  std::string ramDrivePath;  // empty: one file per data file in a private directory under ramDriveBase
  std::string ramDriveBase = "/dev/shm";
  std::string logPath;       // the event log; empty: standard error when headless, else none
  std::string answersPath;   // the dialog's answers, one line each; empty: typed
  std::string settingsPath;  // key = value: the dialog's answers and options; empty: none
  std::string stationDir;    // entered before anything is read; empty: the current directory
  std::optional<std::uint32_t> seed;
  int scale = 0;             // window scale; 0: the largest up to 2 that fits the screen
  float testRate = 0;        // value sets a second in a test run; 0: unpaced
  float clockRate = 1;       // the program's clock runs this many times as fast
  std::optional<std::int64_t> clockStart;  // seconds since 1970 where the clock starts; empty: now
  bool snapshotSeries = false;  // one numbered snapshot file each time instead of replacing one

  // The station on the network, all off unless asked for.
  std::string httpAddress = "127.0.0.1";  // where the web server listens
  int httpPort = 0;                       // 0: no web server
  std::string mqttHost;                   // empty: no MQTT
  int mqttPort = 1883;
  std::string mqttTopic;                  // empty: wx42/<configuration name>
  bool mqttDiscovery = false;             // Home Assistant discovery messages
  std::string periodJsonPath;             // every period appended as a line of JSON; empty: none

  // The station's history across runs.
  std::string archivePath = "archive.sqlite";  // relative: in the station directory (the current one)
  bool archiveOff = false;                     // --no-archive
  std::string station;                         // the archive's name for the station; empty: the configuration's
};

}  // namespace wx
