// Command-line options, described once in a table that both the parser and the
// --help text read.
#include "app/options_parse.h"

#include <arpa/inet.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "os/local_time.h"
#include "text/date_time_text.h"
#include "text/number_text.h"

namespace wx {
namespace {

using Apply = void (*)(PlatformOptions&, const std::string& option, const std::string& value);

// One row of the option table. The setter is a plain function pointer, so a lambda in the table
// can't capture anything and must do its work through its arguments.
struct OptionRule {
  const char* name;
  bool runOnly;        // only for a program with acquisition runs
  const char* valueName;  // nullptr: a flag
  const char* help;
  // Null only for --help and --version, which parseOptions turns into an action. Both rows also
  // have setting false, which keeps applySetting from calling a null pointer.
  Apply apply;
  // Also a key of the settings file: every option but those about the
  // command line itself.
  bool setting = true;
};

// Builds "option '--scale': '99' is not a whole number from 1 to 16", so expected must read on
// after "is not". applySetting looks for the opening "option '...'" to shorten the message; change
// the two together. As it never returns, callers may dereference their optional right after it.
[[noreturn]] void badValue(const std::string& option, const std::string& value, const char* expected) {
  throw UsageError("option '" + option + "': '" + value + "' is not " + expected);
}

// Refuses only the empty text, as from "--log=". Whether the file exists or can be opened is not
// looked at here.
std::string path(const std::string& option, const std::string& value) {
  if (value.empty()) throw UsageError("option '" + option + "' needs a non-empty path");
  return value;
}

// Both bounds are inclusive. lo must not be negative: the result is unsigned, and a negative
// number would come back as a huge one. The callers pass 0 and 1.
std::uint64_t wholeNumber(const std::string& option, const std::string& value, std::int64_t lo, std::int64_t hi,
                          const char* expected) {
  const std::optional<std::int64_t> n = parseWholeNumber(value, lo, hi);
  if (!n) badValue(option, value, expected);
  return static_cast<std::uint64_t>(*n);
}

// zeroAllowed separates the two uses: 0 is a valid --test-rate, meaning unpaced, but as a
// --clock-rate it would make the clock stand still.
float number(const std::string& option, const std::string& value, bool zeroAllowed, const char* expected) {
  const std::optional<float> f = parseNumberText(value);
  if (!f || *f < 0 || (!zeroAllowed && *f == 0)) badValue(option, value, expected);
  return *f;
}

// "YYYY-MM-DDTHH:MM:SS" in local time. Strict: a date or time that the
// calendar would shift (February 30, 24:00, an hour skipped for summer time)
// is refused rather than moved, so a test starts where it says.
std::int64_t localTime(const std::string& option, const std::string& value) {
  // Layout and calendar are checked apart so that each gets its own message: text of the wrong
  // shape is told the pattern, while 2026-02-30T12:00:00 has the shape and is told that no such
  // time exists.
  if (!hasLayout(value, kIsoPattern)) badValue(option, value, "a local time YYYY-MM-DDTHH:MM:SS (e.g. 2026-06-01T11:59:30)");
  const std::optional<LocalDateTime> t = readDateTime(value, kIsoPattern);
  const std::optional<ZonedInstant> instant = t ? fromLocalTime(*t) : std::nullopt;
  // The order matters: without a readable time there is no instant either, so the first test ends
  // the condition before t is dereferenced.
  if (!instant || t->year < 1970 || !existsLocally(*t)) {
    badValue(option, value, "a local time that exists on or after 1970-01-01");
  }
  return instant->epochSeconds;
}

int port(const std::string& option, const std::string& value, const std::string& whole) {
  const std::optional<std::int64_t> n = parseWholeNumber(value, 1, 65535);
  if (!n) badValue(option, whole, "a port from 1 to 65535");
  return static_cast<int>(*n);
}

// "[ADDR:]PORT". The address is a numeric IPv4 or IPv6 address ("[::1]:8080"),
// so that what the server listens on is exactly what was written.
void setHttp(PlatformOptions& o, const std::string& option, const std::string& value) {
  // The last colon splits, as an IPv6 address has colons of its own: "[::1]:8080" gives "[::1]"
  // and "8080". With no colon the value is a port alone and the address stays as it was.
  const std::size_t colon = value.rfind(':');
  if (colon == std::string::npos) {
    o.httpPort = port(option, value, value);
    return;
  }
  std::string address = value.substr(0, colon);
  // inet_pton takes an IPv6 address without brackets. The size test comes first because front and
  // back need a non-empty string.
  if (address.size() >= 2 && address.front() == '[' && address.back() == ']') {
    address = address.substr(1, address.size() - 2);
  }
  // Room for an IPv6 address, the longer of the two kinds. The bytes are not used further; the
  // call only tells whether the text is a numeric address. An empty one, as in ":8080", fails both
  // tests.
  unsigned char bytes[16];
  if (inet_pton(AF_INET, address.c_str(), bytes) != 1 && inet_pton(AF_INET6, address.c_str(), bytes) != 1) {
    badValue(option, value, "[ADDR:]PORT with a numeric address (e.g. 127.0.0.1:8080 or [::1]:8080)");
  }
  o.httpAddress = address;
  o.httpPort = port(option, value.substr(colon + 1), value);
}

// "HOST[:PORT]": a name or a numeric address; IPv6 in brackets.
void setMqtt(PlatformOptions& o, const std::string& option, const std::string& value) {
  const char* const expected = "HOST[:PORT] (e.g. localhost or 192.168.1.5:1883)";
  std::string host = value;
  const std::size_t colon = value.rfind(':');
  const bool bracketed = !value.empty() && value.front() == '[';
  // In a bracketed value only a colon right after "]" starts a port. "[::1]:1884" splits into
  // "[::1]" and 1884, while in "[::1]" the last colon belongs to the address and the port stays as
  // it was. colon - 1 can't go below 0, since a bracketed value has "[" at index 0.
  if (colon != std::string::npos && (!bracketed || value[colon - 1] == ']')) {
    host = value.substr(0, colon);
    o.mqttPort = port(option, value.substr(colon + 1), value);
  }
  if (bracketed) {
    // Three characters are the least: the brackets and something between them, so "[]" is refused.
    if (host.size() < 3 || host.back() != ']') badValue(option, value, expected);
    host = host.substr(1, host.size() - 2);
  }
  if (host.empty() || host.find_first_of(" \t[]/") != std::string::npos) badValue(option, value, expected);
  o.mqttHost = host;
}

// A topic prefix may not hold the wildcards of a subscription, and "$" starts
// only the broker's own topics.
void setMqttTopic(PlatformOptions& o, const std::string& option, const std::string& value) {
  // The length 3 is given so that the NUL counts as a forbidden character; without it the string
  // would end before the NUL. The test for empty comes first because front and back need a
  // character.
  if (value.empty() || value.front() == '$' || value.back() == '/' ||
      value.find_first_of(std::string("+#\0", 3)) != std::string::npos) {
    badValue(option, value, "a topic without +, # or a leading $ (e.g. home/weather)");
  }
  o.mqttTopic = value;
}

// The last character of the option's name is the index: "--com2" gives 2, and so does the settings
// key "com2". Use it only for names that end in a digit within comPaths.
void setCom(PlatformOptions& o, const std::string& option, const std::string& value) {
  o.comPaths[static_cast<std::size_t>(option.back() - '0')] = path(option, value);
}

// The order of the rows is the order of the help text and of settingKeys. A setter gets the
// option's name as the user wrote it, "--http" or the settings key "http", and should pass that on
// to its error messages. A new row reaches the parser, the help and, unless it ends in false, the
// settings file with no further change.
const OptionRule kOptions[] = {
    {"--display", false, "window|terminal|headless",
     "how the screen is shown (default: a window with a display, else terminal when run in one, else headless)",
     [](PlatformOptions& o, const std::string& option, const std::string& v) {
       if (v != "window" && v != "terminal" && v != "headless") badValue(option, v, "window, terminal or headless");
       o.display = v;
     }},
    {"--snapshot", false, "FILE", "write the screen to FILE (PNG; text cells when FILE ends in .txt)",
     [](PlatformOptions& o, const std::string& option, const std::string& v) { o.snapshotPath = path(option, v); }},
    {"--com1", false, "PATH", "device behind COM1 (default /dev/ttyS0)", setCom},
    {"--com2", true, "PATH", "device behind COM2 (default /dev/ttyS1)", setCom},
    {"--com3", true, "PATH", "device behind COM3 (default /dev/ttyS2)", setCom},
    {"--ramdrive", true, "PATH", "file that stands for the RAM drive (default: one per data file, see --ramdrive-dir)",
     [](PlatformOptions& o, const std::string& option, const std::string& v) { o.ramDrivePath = path(option, v); }},
    {"--ramdrive-dir", true, "DIR", "where the RAM-drive files are kept, in a private directory (default /dev/shm)",
     [](PlatformOptions& o, const std::string& option, const std::string& v) { o.ramDriveBase = path(option, v); }},
    {"--log", true, "FILE", "append one line per event to FILE (default: standard error with --display headless)",
     [](PlatformOptions& o, const std::string& option, const std::string& v) { o.logPath = path(option, v); }},
    {"--settings", true, "FILE",
     "answer the set-up questions and set options from FILE, key = value lines (no one need be at the keyboard)",
     [](PlatformOptions& o, const std::string& option, const std::string& v) { o.settingsPath = path(option, v); },
     false},
    {"--answers", true, "FILE", "answer the set-up questions from FILE, one line each, in the dialog's order",
     [](PlatformOptions& o, const std::string& option, const std::string& v) { o.answersPath = path(option, v); },
     false},
    {"--station-dir", true, "DIR",
     "run in the station directory DIR: its configuration, tables and data files (default: the current directory)",
     [](PlatformOptions& o, const std::string& option, const std::string& v) { o.stationDir = path(option, v); }},
    {"--seed", true, "N", "seed of the random numbers, 0 to 4294967295 (default: from the system)",
     [](PlatformOptions& o, const std::string& option, const std::string& v) {
       // The upper bound is the largest value of the type, so the cast loses nothing.
       o.seed = static_cast<std::uint32_t>(wholeNumber(option, v, 0, std::numeric_limits<std::uint32_t>::max(),
                                                       "a whole number from 0 to 4294967295"));
     }},
    {"--scale", false, "N", "window scale, 1 to 16 (default: 2 where it fits the screen, else 1)",
     [](PlatformOptions& o, const std::string& option, const std::string& v) {
       // 0 is refused because in the options it stands for choosing the scale automatically;
       // leaving the option out gives that.
       o.scale = static_cast<int>(wholeNumber(option, v, 1, 16, "a whole number from 1 to 16"));
     }},
    {"--test-rate", true, "N", "value sets a second in a test run (default 0: as fast as possible)",
     [](PlatformOptions& o, const std::string& option, const std::string& v) {
       o.testRate = number(option, v, true, "a number of 0 or more");
     }},
    {"--clock-rate", false, "F", "let the program's clock run F times as fast (default 1)",
     [](PlatformOptions& o, const std::string& option, const std::string& v) {
       o.clockRate = number(option, v, false, "a number greater than 0");
     }},
    {"--clock-start", false, "ISO-TIME", "start the program's clock at this local time, e.g. 2026-06-01T11:59:30",
     [](PlatformOptions& o, const std::string& option, const std::string& v) { o.clockStart = localTime(option, v); }},
    {"--snapshot-series", false, nullptr, "number the snapshots (FILE-001.txt, FILE-002.txt, ...) instead of replacing FILE",
     [](PlatformOptions& o, const std::string&, const std::string&) { o.snapshotSeries = true; }},
    {"--http", true, "[ADDR:]PORT", "serve the screen, values and data on the web (address default 127.0.0.1)",
     setHttp},
    {"--mqtt", true, "HOST[:PORT]", "send every period to an MQTT broker (port default 1883)", setMqtt},
    {"--mqtt-topic", true, "PREFIX", "topics of the MQTT messages (default wx42/<configuration name>)",
     setMqttTopic},
    {"--mqtt-discovery", true, nullptr, "announce the channels for Home Assistant's MQTT discovery",
     [](PlatformOptions& o, const std::string&, const std::string&) { o.mqttDiscovery = true; }},
    {"--period-json", true, "FILE", "append every period to FILE as one line of JSON, as the web and MQTT send it",
     [](PlatformOptions& o, const std::string& option, const std::string& v) { o.periodJsonPath = path(option, v); }},
    {"--archive", true, "FILE", "keep the station's history in FILE (default archive.sqlite in the station directory)",
     [](PlatformOptions& o, const std::string& option, const std::string& v) { o.archivePath = path(option, v); }},
    {"--no-archive", true, nullptr, "keep no history: no archive is written, the web's history answers 404",
     [](PlatformOptions& o, const std::string&, const std::string&) { o.archiveOff = true; }},
    {"--station", true, "NAME", "the station's name in the archive (default: the configuration's name, 1 for 1.cfg)",
     [](PlatformOptions& o, const std::string& option, const std::string& v) {
       if (v.empty() || v.size() > 100) badValue(option, v, "a name of 1 to 100 characters");
       o.station = v;
     }},
    {"--help", false, nullptr, "show this help and end (also -h)", nullptr, false},
    {"--version", false, nullptr, "show the version and end", nullptr, false},
};

// The settings file's name for an option: "ramdrive_dir" for --ramdrive-dir.
std::string settingKey(const OptionRule& rule) {
  // Skips the leading "--", which each name in the table has; only the dashes after it become
  // underscores.
  std::string key = rule.name + 2;
  for (char& c : key) {
    if (c == '-') c = '_';
  }
  return key;
}

}  // namespace

// Starts from a copy of base, so options not given keep its values and base itself stays unchanged
// when a UsageError is thrown. The arguments are applied from left to right, and a repeated option
// overwrites the earlier value. Help or version ends the parsing at once: what stands after it is
// not checked, but an error before it is still thrown.
CommandLine parseOptions(const std::vector<std::string>& args, const ProgramInfo& info, const PlatformOptions& base) {
  CommandLine result;
  result.options = base;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h") {
      result.action = CommandLine::Action::help;
      return result;
    }
    // There are no positional arguments, and -h is the only short option.
    if (arg.rfind("--", 0) != 0) throw UsageError("unexpected argument '" + arg + "'");
    // The first "=" splits, so a value may hold more of them: "--log=a=b" gives "--log" and "a=b".
    // Without one, eq is npos and substr returns the whole argument.
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    // Names must match in full; abbreviations are not accepted.
    const OptionRule* rule = nullptr;
    for (const auto& o : kOptions) {
      if (name == o.name) rule = &o;
    }
    if (!rule) throw UsageError("unknown option '" + name + "'");
    // Kept apart from the unknown option, so the user learns that the option exists but not for
    // this program.
    if (rule->runOnly && !info.runOptions) throw UsageError("option '" + name + "' is not used by " + info.name);
    // A flag refuses even an empty value: "--no-archive=" is an error.
    if (!rule->valueName) {
      if (eq != std::string::npos) throw UsageError("option '" + name + "' takes no value");
      if (rule->apply) {
        rule->apply(result.options, name, "");
        continue;
      }
      result.action = name == "--help" ? CommandLine::Action::help : CommandLine::Action::version;
      return result;
    }
    // The value follows "=" or is the next argument. An argument that starts with "--" is not
    // taken, so "--log --http 8080" reports the missing value; a value that does start that way
    // must be written with "=". A single dash is taken: "--test-rate -1" gets as far as number,
    // which refuses it.
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
      // Advancing i keeps the loop from reading the value as an option.
      value = args[++i];
    } else {
      throw UsageError("option '" + name + "' needs a value");
    }
    rule->apply(result.options, name, value);
  }
  return result;
}

// Uses the same conditions as applySetting, so the keys listed are the ones accepted there.
std::vector<std::string> settingKeys(const ProgramInfo& info) {
  std::vector<std::string> keys;
  for (const OptionRule& rule : kOptions) {
    if (rule.setting && (!rule.runOnly || info.runOptions)) keys.push_back(settingKey(rule));
  }
  return keys;
}

// Returns false when the program has no such key, including keys of options that only run programs
// take; a bad value throws UsageError instead.
bool applySetting(PlatformOptions& options, const std::string& key, const std::string& value, const ProgramInfo& info) {
  for (const OptionRule& rule : kOptions) {
    if (!rule.setting || (rule.runOnly && !info.runOptions) || settingKey(rule) != key) continue;
    // Comes before the setters, which would refuse an empty path or number. The options stay as
    // they are, and true says that the key is known.
    if (value.empty()) return true;  // the option's default
    try {
      if (rule.valueName) {
        rule.apply(options, key, value);
        return true;
      }
      // A flag has no value on the command line but takes yes or no here. "j" sets it; "n" leaves
      // it as it was and does not clear a flag already set.
      const std::optional<std::string> yes = yesNoAnswer(value);
      if (!yes) throw UsageError("option '" + key + "': '" + value + "' is not " + std::string(kYesNoAllowed));
      if (*yes == "j") rule.apply(options, key, "");
    } catch (const UsageError& e) {
      // "option 'http': '80x' is not a port": the key is named as it is written.
      std::string message = e.what();
      // The setters were given the key as the option's name, so their messages start with it.
      // Cutting off "option 'http'" leaves ": '80x' is not a port from 1 to 65535", and the bare
      // key goes in front.
      const std::string named = "option '" + key + "'";
      if (message.rfind(named, 0) == 0) message = key + message.substr(named.size());
      throw UsageError(message);
    }
    return true;
  }
  return false;
}

// Looks at options as a whole, so it belongs after all of them are set: while parsing,
// --mqtt-topic may well come before --mqtt.
void checkCombination(const PlatformOptions& o) {
  if (!o.answersPath.empty() && !o.settingsPath.empty()) {
    throw UsageError("options '--answers' and '--settings' both answer the set-up questions; give one");
  }
  if (o.mqttHost.empty()) {
    // They would do nothing, and a user would believe the station announced.
    if (o.mqttDiscovery) throw UsageError("option '--mqtt-discovery' needs --mqtt HOST");
    if (!o.mqttTopic.empty()) throw UsageError("option '--mqtt-topic' needs --mqtt HOST");
  }
}

std::string usageText(const ProgramInfo& info) {
  std::string text = "Usage: " + info.name + " [OPTION]...\n" + info.summary + "\n\nOptions:\n";
  for (const auto& o : kOptions) {
    if (o.runOnly && !info.runOptions) continue;
    std::string left = std::string("  ") + o.name;
    if (o.valueName) left += std::string(" ") + o.valueName;
    // The help text starts at column 22. "  --mqtt-topic PREFIX" has 21 characters and is padded
    // with one blank; "  --clock-start ISO-TIME" has 24, so its help goes on the next line,
    // indented by 22. Testing for less than 22 leaves at least one blank between the two.
    if (left.size() < 22) {
      left.resize(22, ' ');
    } else {
      left += "\n" + std::string(22, ' ');
    }
    text += left + o.help + "\n";
  }
  return text;
}

}  // namespace wx
