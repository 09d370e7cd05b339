/*
 * Pins down how command-line arguments become an action and a PlatformOptions, and which of them
 * end in a UsageError. parseOptions starts from a base set of options and lays the arguments over
 * it for the program that a ProgramInfo describes; checkCombination then judges the options
 * together, so it is called on the parsed result. settingKeys, applySetting and usageText show the
 * same options as settings keys and as help text, and the tests hold these views against each
 * other. The long case lists are tables run in a loop, with the row's arguments traced to tell
 * which one failed. The tests share nothing but the two constant ProgramInfo values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "app/options_parse.h"
#include "support/local_time.h"

namespace wx {
namespace {

// The tests expect the full set of options from this program, including those that belong to a
// run, such as --seed and --answers.
const ProgramInfo kWx42{"wx42", "records", true};
// Has the flag false and accepts a smaller set: --com1 and --display pass, while --seed or --com2
// is refused with this name in the message.
const ProgramInfo kBrismon{"brismon", "shows bytes", false};

using test::localSeconds;

// One accepted command line. The check is a predicate on the parsed options, so a row looks at the
// fields it is about and says nothing of the rest.
struct GoodCase {
  std::vector<std::string> args;
  std::function<bool(const PlatformOptions&)> check;
};

// Also fixes what a caller gets without passing a base, since the third argument of parseOptions
// is left out here.
TEST(Options, DefaultsWithoutArguments) {
  const CommandLine c = parseOptions({}, kWx42);
  EXPECT_EQ(c.action, CommandLine::Action::run);
  EXPECT_EQ(c.options.display, "");
  EXPECT_EQ(c.options.snapshotPath, "");
  // The index is the COM number itself, not a position from 0, while the Linux device counts from
  // 0: COM1 is ttyS0 and COM3 is ttyS2.
  EXPECT_EQ(c.options.comPaths[1], "/dev/ttyS0");
  EXPECT_EQ(c.options.comPaths[3], "/dev/ttyS2");
  EXPECT_EQ(c.options.ramDrivePath, "");
  EXPECT_EQ(c.options.ramDriveBase, "/dev/shm");
  EXPECT_EQ(c.options.answersPath, "");
  // Absence has to differ from every number, because 0 is a seed that can be asked for with --seed
  // 0.
  EXPECT_FALSE(c.options.seed.has_value());
  EXPECT_EQ(c.options.scale, 0);  // chosen by the window to fit the screen
  EXPECT_EQ(c.options.testRate, 0.0f);
  EXPECT_EQ(c.options.clockRate, 1.0f);
  EXPECT_FALSE(c.options.clockStart.has_value());
  EXPECT_FALSE(c.options.snapshotSeries);
  EXPECT_EQ(c.options.archivePath, "archive.sqlite");
  EXPECT_FALSE(c.options.archiveOff);
  EXPECT_EQ(c.options.station, "");
}

// Covers both spellings, "--name value" and "--name=value", and the ends of the ranges: seeds 0
// and 4294967295 (2^32 - 1), scales 1 and 16, ports up to 65535.
TEST(Options, ValuesAreTaken) {
  const std::vector<GoodCase> cases = {
      {{"--display", "headless"}, [](auto& o) { return o.display == "headless"; }},
      {{"--display=terminal"}, [](auto& o) { return o.display == "terminal"; }},
      {{"--display", "window"}, [](auto& o) { return o.display == "window"; }},
      {{"--snapshot", "out.png"}, [](auto& o) { return o.snapshotPath == "out.png"; }},
      {{"--com1", "/dev/pts/7"}, [](auto& o) { return o.comPaths[1] == "/dev/pts/7" && o.comPaths[2] == "/dev/ttyS1"; }},
      {{"--com2=/tmp/b", "--com3", "/tmp/c"},
       [](auto& o) { return o.comPaths[2] == "/tmp/b" && o.comPaths[3] == "/tmp/c"; }},
      {{"--ramdrive", "/tmp/ram"}, [](auto& o) { return o.ramDrivePath == "/tmp/ram"; }},
      {{"--ramdrive-dir", "/run/user/1000"}, [](auto& o) { return o.ramDriveBase == "/run/user/1000"; }},
      {{"--answers", "station/answers"}, [](auto& o) { return o.answersPath == "station/answers"; }},
      {{"--seed", "0"}, [](auto& o) { return o.seed == 0u; }},
      {{"--seed", "4294967295"}, [](auto& o) { return o.seed == 4294967295u; }},
      {{"--scale", "1"}, [](auto& o) { return o.scale == 1; }},
      {{"--scale=16"}, [](auto& o) { return o.scale == 16; }},
      {{"--test-rate", "0"}, [](auto& o) { return o.testRate == 0.0f; }},
      {{"--test-rate", "2.5"}, [](auto& o) { return o.testRate == 2.5f; }},
      {{"--clock-rate", "60"}, [](auto& o) { return o.clockRate == 60.0f; }},
      {{"--clock-rate", "0.5"}, [](auto& o) { return o.clockRate == 0.5f; }},
      {{"--clock-start", "2026-06-01T11:59:30"}, [](auto& o) { return o.clockStart == localSeconds(2026, 6, 1, 11, 59, 30); }},
      {{"--clock-start=2024-02-29T00:00:00"}, [](auto& o) { return o.clockStart == localSeconds(2024, 2, 29, 0, 0, 0); }},
      {{"--clock-start", "2026-12-31T23:59:59"}, [](auto& o) { return o.clockStart == localSeconds(2026, 12, 31, 23, 59, 59); }},
      {{"--snapshot-series"}, [](auto& o) { return o.snapshotSeries && o.snapshotPath.empty(); }},
      {{"--snapshot-series", "--snapshot", "s.txt"}, [](auto& o) { return o.snapshotSeries && o.snapshotPath == "s.txt"; }},
      {{"--http", "8080"}, [](auto& o) { return o.httpAddress == "127.0.0.1" && o.httpPort == 8080; }},
      {{"--http=0.0.0.0:80"}, [](auto& o) { return o.httpAddress == "0.0.0.0" && o.httpPort == 80; }},
      {{"--http", "[::1]:65535"}, [](auto& o) { return o.httpAddress == "::1" && o.httpPort == 65535; }},
      {{"--mqtt", "broker.lan"}, [](auto& o) { return o.mqttHost == "broker.lan" && o.mqttPort == 1883; }},
      {{"--mqtt", "192.168.1.5:8883"}, [](auto& o) { return o.mqttHost == "192.168.1.5" && o.mqttPort == 8883; }},
      {{"--mqtt", "[fe80::1]:1884"}, [](auto& o) { return o.mqttHost == "fe80::1" && o.mqttPort == 1884; }},
      {{"--mqtt-topic", "home/weather", "--mqtt-discovery"},
       [](auto& o) { return o.mqttTopic == "home/weather" && o.mqttDiscovery && o.mqttHost.empty(); }},
      {{"--archive", "/var/lib/wx42/history.sqlite", "--station", "Garten"},
       [](auto& o) { return o.archivePath == "/var/lib/wx42/history.sqlite" && o.station == "Garten" && !o.archiveOff; }},
      {{"--no-archive"}, [](auto& o) { return o.archiveOff; }},
      // The last of a repeated option counts.
      {{"--seed", "1", "--seed", "2"}, [](auto& o) { return o.seed == 2u; }},
      {{"--snapshot", "a=b.txt"}, [](auto& o) { return o.snapshotPath == "a=b.txt"; }},
  };
  for (const auto& c : cases) {
    // Rows have no names; without this trace a failure would read only that a check was false.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CommandLine parsed = parseOptions(c.args, kWx42);
    EXPECT_EQ(parsed.action, CommandLine::Action::run);
    EXPECT_TRUE(c.check(parsed.options));
  }
}

// Help and version also count when they come after other valid options, and for both programs. The
// action alone is checked, since the caller does the printing.
TEST(Options, HelpAndVersionAnswerAtOnce) {
  EXPECT_EQ(parseOptions({"--help"}, kWx42).action, CommandLine::Action::help);
  EXPECT_EQ(parseOptions({"-h"}, kWx42).action, CommandLine::Action::help);
  EXPECT_EQ(parseOptions({"--scale", "3", "-h"}, kBrismon).action, CommandLine::Action::help);
  EXPECT_EQ(parseOptions({"--version"}, kWx42).action, CommandLine::Action::version);
  EXPECT_EQ(parseOptions({"--scale", "3", "--version"}, kBrismon).action, CommandLine::Action::version);
  EXPECT_EQ(parseOptions({"--help"}, kBrismon).action, CommandLine::Action::help);
}

// One refused command line. The info pointer refers to a constant at namespace scope, which
// outlives the table.
struct BadCase {
  std::vector<std::string> args;
  const ProgramInfo* info;
  std::string message;  // part of the one-line message
};

// The refusals fall into unknown or misplaced arguments, missing or empty values, values out of
// range, and options the program at hand does not use.
TEST(Options, BadCommandLinesAreRefusedWithAReason) {
  // Many rows sit one step outside a limit: 4294967296 is 2^32, scale 17 follows 16, and 1e40 is
  // beyond the largest float, about 3.4e38. A following "--seed" is not swallowed as the value of
  // --display, yet "-1" is taken as a value and then refused as a number. A clock start fails in
  // two stages with different messages: first its fixed-width form, then whether that date and
  // time exist, so "2026-6-01" and "2026-02-30" are told apart. --http wants a numeric address,
  // while --mqtt also takes a host name.
  const std::vector<BadCase> cases = {
      {{"--bogus"}, &kWx42, "unknown option '--bogus'"},
      {{"-s"}, &kWx42, "unexpected argument '-s'"},
      {{"data.dat"}, &kWx42, "unexpected argument 'data.dat'"},
      {{"--display"}, &kWx42, "option '--display' needs a value"},
      {{"--display", "--seed", "1"}, &kWx42, "option '--display' needs a value"},
      {{"--display", "sdl"}, &kWx42, "'sdl' is not window, terminal or headless"},
      {{"--snapshot="}, &kWx42, "'--snapshot' needs a non-empty path"},
      {{"--com1", ""}, &kWx42, "'--com1' needs a non-empty path"},
      {{"--answers="}, &kWx42, "'--answers' needs a non-empty path"},
      {{"--seed", "-1"}, &kWx42, "'-1' is not a whole number"},
      {{"--seed", "4294967296"}, &kWx42, "'4294967296' is not a whole number"},
      {{"--seed", "12x"}, &kWx42, "'12x' is not a whole number"},
      {{"--seed", " 1"}, &kWx42, "' 1' is not a whole number"},
      {{"--scale", "0"}, &kWx42, "'0' is not a whole number from 1 to 16"},
      {{"--scale", "17"}, &kWx42, "'17' is not a whole number from 1 to 16"},
      {{"--test-rate", "-1"}, &kWx42, "'-1' is not a number of 0 or more"},
      {{"--test-rate", "nan"}, &kWx42, "'nan' is not a number"},
      {{"--test-rate", "inf"}, &kWx42, "'inf' is not a number"},
      {{"--clock-rate", "0"}, &kWx42, "'0' is not a number greater than 0"},
      {{"--clock-rate", "1e40"}, &kWx42, "'1e40' is not a number greater than 0"},
      {{"--clock-start"}, &kWx42, "option '--clock-start' needs a value"},
      {{"--clock-start", "2026-06-01"}, &kWx42, "'2026-06-01' is not a local time YYYY-MM-DDTHH:MM:SS"},
      {{"--clock-start", "2026-06-01 11:59:30"}, &kWx42, "is not a local time YYYY-MM-DDTHH:MM:SS"},
      {{"--clock-start", "2026-06-01T11:59:30Z"}, &kWx42, "is not a local time YYYY-MM-DDTHH:MM:SS"},
      {{"--clock-start", "2026-6-01T11:59:30"}, &kWx42, "is not a local time YYYY-MM-DDTHH:MM:SS"},
      {{"--clock-start", "2026-06-01T11:59:3x"}, &kWx42, "is not a local time YYYY-MM-DDTHH:MM:SS"},
      {{"--clock-start", "+026-06-01T11:59:30"}, &kWx42, "is not a local time YYYY-MM-DDTHH:MM:SS"},
      {{"--clock-start", "2026-02-30T12:00:00"}, &kWx42, "is not a local time that exists"},
      {{"--clock-start", "2026-13-01T12:00:00"}, &kWx42, "is not a local time that exists"},
      {{"--clock-start", "2026-06-00T12:00:00"}, &kWx42, "is not a local time that exists"},
      {{"--clock-start", "2026-06-01T24:00:00"}, &kWx42, "is not a local time that exists"},
      {{"--clock-start", "2026-06-01T12:60:00"}, &kWx42, "is not a local time that exists"},
      {{"--clock-start", "2026-06-01T12:00:60"}, &kWx42, "is not a local time that exists"},
      {{"--clock-start", "1969-12-31T12:00:00"}, &kWx42, "is not a local time that exists on or after 1970"},
      {{"--snapshot-series=yes"}, &kWx42, "option '--snapshot-series' takes no value"},
      {{"--help=yes"}, &kWx42, "option '--help' takes no value"},
      {{"--http", "0"}, &kWx42, "'0' is not a port from 1 to 65535"},
      {{"--http", "65536"}, &kWx42, "'65536' is not a port"},
      {{"--http", "localhost:80"}, &kWx42, "'localhost:80' is not [ADDR:]PORT with a numeric address"},
      {{"--http", "127.0.0.1:"}, &kWx42, "'127.0.0.1:' is not a port"},
      {{"--mqtt", ":1883"}, &kWx42, "':1883' is not HOST[:PORT]"},
      {{"--mqtt", "host:x"}, &kWx42, "'host:x' is not a port"},
      {{"--mqtt", "[::1"}, &kWx42, "'[::1' is not HOST[:PORT]"},
      {{"--mqtt-topic", "a/+/b"}, &kWx42, "'a/+/b' is not a topic without +, #"},
      {{"--mqtt-topic", "wx/#"}, &kWx42, "is not a topic"},
      {{"--mqtt-topic", "$SYS/x"}, &kWx42, "is not a topic"},
      {{"--mqtt-discovery=1"}, &kWx42, "option '--mqtt-discovery' takes no value"},
      {{"--archive", ""}, &kWx42, "option '--archive' needs a non-empty path"},
      {{"--no-archive=yes"}, &kWx42, "option '--no-archive' takes no value"},
      {{"--station="}, &kWx42, "'' is not a name of 1 to 100 characters"},
      {{"--archive", "a.sqlite"}, &kBrismon, "option '--archive' is not used by brismon"},
      {{"--http", "8080"}, &kBrismon, "option '--http' is not used by brismon"},
      {{"--mqtt", "h"}, &kBrismon, "option '--mqtt' is not used by brismon"},
      // The monitor has no runs: no test data, RAM drive or second port.
      {{"--seed", "1"}, &kBrismon, "option '--seed' is not used by brismon"},
      {{"--test-rate", "1"}, &kBrismon, "option '--test-rate' is not used by brismon"},
      {{"--ramdrive", "/tmp/r"}, &kBrismon, "option '--ramdrive' is not used by brismon"},
      {{"--answers", "a.txt"}, &kBrismon, "option '--answers' is not used by brismon"},
      {{"--com2", "/tmp/b"}, &kBrismon, "option '--com2' is not used by brismon"},
      {{"--com3", "/tmp/c"}, &kBrismon, "option '--com3' is not used by brismon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    try {
      parseOptions(c.args, *c.info);
      // Reached only when nothing was thrown. ADD_FAILURE records this and lets the loop go on,
      // where FAIL would leave the test at the first such row.
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      // A row gives only the telling part, so the wording around it may change without touching
      // the table.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // The message has to stay on one line even though it quotes what the user typed.
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
    }
  }
}

// Options that would do nothing without another are refused, not ignored.
TEST(Options, OptionsThatNeedAnotherAreRefusedWithoutIt) {
  // Here the whole message is compared, unlike the partial match for bad values.
  const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
      {{"--mqtt-discovery"}, "option '--mqtt-discovery' needs --mqtt HOST"},
      {{"--mqtt-topic", "home/weather"}, "option '--mqtt-topic' needs --mqtt HOST"},
      {{"--answers", "a.txt", "--settings", "s.conf"},
       "options '--answers' and '--settings' both answer the set-up questions; give one"},
  };
  for (const auto& [args, message] : refused) {
    SCOPED_TRACE(::testing::PrintToString(args));
    // Outside the try on purpose: each option is valid alone, so parsing must succeed and the
    // refusal must come from checkCombination. A UsageError thrown here would fail the test.
    const CommandLine c = parseOptions(args, kWx42);
    try {
      checkCombination(c.options);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
  // The counterpart: with --mqtt given, the topic and discovery options are accepted together.
  EXPECT_NO_THROW(checkCombination(parseOptions({"--mqtt", "b", "--mqtt-topic", "t", "--mqtt-discovery"}, kWx42).options));
}

// A settings file's keys come from the options themselves, so a new option has
// one at once; only the command line's own options have none.
TEST(Options, EveryOptionOfTheProgramIsAKeyOfItsSettings) {
  // The help text serves as the independent list of options that the keys are measured against.
  const std::vector<std::string> keys = settingKeys(kWx42);
  const std::string help = usageText(kWx42);
  std::size_t options = 0;
  // An option counts where a help line starts with two spaces and "--". The pattern is five
  // characters long with its newline, so the name begins at at + 5 and runs to the next space or
  // line end. Searching on from at + 1 keeps the loop from finding the same line again.
  for (std::size_t at = help.find("\n  --"); at != std::string::npos; at = help.find("\n  --", at + 1)) {
    std::string name = help.substr(at + 5, help.find_first_of(" \n", at + 5) - at - 5);
    ++options;
    // Keys are written with underscores: "ramdrive-dir" in the help is looked up as
    // "ramdrive_dir".
    for (char& c : name) c = c == '-' ? '_' : c;
    const bool key = std::find(keys.begin(), keys.end(), name) != keys.end();
    const bool commandLineOnly = name == "help" || name == "version" || name == "answers" || name == "settings";
    // Two bools that differ mean exactly one holds: an option is either a key or one of the four
    // that belong to the command line, never both and never neither.
    EXPECT_NE(key, commandLineOnly) << name;
  }
  // The 4 are the names excluded above. The sum catches a key that has no help line, which the
  // loop cannot see, and also fails if the search matched nothing.
  EXPECT_EQ(keys.size() + 4, options);
  for (const std::string& k : settingKeys(kBrismon)) EXPECT_NE(k, "seed");

  PlatformOptions o;
  // True means the key was known to this program and its value was stored in the options.
  EXPECT_TRUE(applySetting(o, "ramdrive_dir", "/run/x", kWx42));
  EXPECT_EQ(o.ramDriveBase, "/run/x");
  // A flag needs a value in a settings file, and capitals are accepted; on the command line the
  // same flag refuses "=yes".
  EXPECT_TRUE(applySetting(o, "snapshot_series", "YES", kWx42));
  EXPECT_TRUE(o.snapshotSeries);
  // False is the answer for a key that is not this program's, here one that only the command line
  // has and below one that belongs to the other program. No exception is involved.
  EXPECT_FALSE(applySetting(o, "answers", "a.txt", kWx42));
  EXPECT_FALSE(applySetting(o, "seed", "1", kBrismon));
}

// Options on the command line win over a settings file's.
TEST(Options, TheCommandLineWinsOverTheBase) {
  // Stands for what a settings file has already filled in. Parsing lays the arguments over it, so
  // a field without an argument must keep the base's value and not fall back to the default.
  PlatformOptions base;
  base.httpPort = 8080;
  base.comPaths[1] = "/dev/ttyUSB0";
  base.display = "window";
  const CommandLine c = parseOptions({"--display", "headless"}, kWx42, base);
  EXPECT_EQ(c.options.display, "headless");
  EXPECT_EQ(c.options.httpPort, 8080);
  EXPECT_EQ(c.options.comPaths[1], "/dev/ttyUSB0");
}

// Guards the smaller program against losing options it shares with the recorder: of the ports it
// keeps --com1 alone.
TEST(Options, MonitorKeepsItsOwnOptions) {
  const CommandLine c =
      parseOptions({"--com1", "/dev/pts/3", "--display", "headless", "--snapshot", "m.png", "--scale", "3",
                    "--clock-rate", "2"},
                   kBrismon);
  EXPECT_EQ(c.options.comPaths[1], "/dev/pts/3");
  EXPECT_EQ(c.options.display, "headless");
  EXPECT_EQ(c.options.snapshotPath, "m.png");
  EXPECT_EQ(c.options.scale, 3);
  EXPECT_EQ(c.options.clockRate, 2.0f);
}

// Looks from both sides: the full program's help must mention its options, and the monitor's must
// leave out those it would refuse.
TEST(Options, HelpNamesExactlyTheProgramsOptions) {
  const std::string wx42 = usageText(kWx42);
  for (const char* o : {"--display", "--snapshot", "--com1", "--com2", "--com3", "--ramdrive", "--ramdrive-dir", "--seed",
                        "--scale", "--test-rate", "--clock-rate", "--clock-start", "--snapshot-series", "--answers",
                        "--log", "--http", "--mqtt", "--mqtt-topic", "--mqtt-discovery", "--archive", "--no-archive",
                        "--station", "--settings", "--station-dir", "--help", "--version"}) {
    EXPECT_NE(wx42.find(o), std::string::npos) << o;
  }
  const std::string brismon = usageText(kBrismon);
  EXPECT_NE(brismon.find("brismon"), std::string::npos);
  for (const char* o : {"--com2", "--com3", "--ramdrive", "--ramdrive-dir", "--seed", "--test-rate", "--answers",
                        "--settings", "--station-dir"}) {
    // A plain text search, so the monitor's help may not mention these names even in the
    // description of another option.
    EXPECT_EQ(brismon.find(o), std::string::npos) << o;
  }
}

}  // namespace
}  // namespace wx
