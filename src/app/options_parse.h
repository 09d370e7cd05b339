// The command line of the programs: platform options only (devices, display,
// snapshot, test pacing). Parsing is pure so it can be tested and fuzzed.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/program.h"

namespace wx {

// A command line that cannot be used; what() is one line naming the fault.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CommandLine {
  enum class Action { run, help, version };
  Action action = Action::run;
  PlatformOptions options;  // seed stays empty unless given
};

// args without the program name; "-h" is "--help". Options take their value as the next argument
// or after "=". Throws UsageError for an unknown option, a missing or bad value,
// or a stray argument; the programs without a run (info.runOptions false) know
// only --com1, --display, --snapshot, --scale, --clock-rate, --clock-start,
// --snapshot-series, --help, --version.
// base: the options a settings file gives, which the command line's override.
CommandLine parseOptions(const std::vector<std::string>& args, const ProgramInfo& info,
                         const PlatformOptions& base = PlatformOptions{});

// The keys a settings file has for the options of this program: each option's
// name without "--" and with "_" for "-" ("ramdrive_dir"), but --help,
// --version, --answers and --settings. New options get theirs by themselves.
std::vector<std::string> settingKeys(const ProgramInfo& info);

// Sets the option whose key this is from a settings file's value, as the
// command line would: a flag takes yes or no (yesNoAnswer), an empty value
// leaves the default. Returns false for a key that is no option's; throws
// UsageError "<key>: <why>" for a value the option refuses.
bool applySetting(PlatformOptions& options, const std::string& key, const std::string& value, const ProgramInfo& info);

// Throws UsageError for options that need another one that is not there
// (--mqtt-topic and --mqtt-discovery without --mqtt) or that exclude each
// other (--answers and --settings).
void checkCombination(const PlatformOptions& options);

// The --help text, one line per option.
std::string usageText(const ProgramInfo& info);

}  // namespace wx
