// Any bytes as a command line, the arguments split at NUL bytes: parsed for
// wx42 and for brismon, or refused with a one-line UsageError. What is taken
// keeps to the ranges the programs rely on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/options_parse.h"
#include "checks.h"
#include "os/clock.h"

namespace {

using fuzz::check;

const wx::ProgramInfo kWx42{"wx42", "records", true};
const wx::ProgramInfo kBrismon{"brismon", "shows bytes", false};

void checkOptions(const wx::PlatformOptions& o, const wx::ProgramInfo& info) {
  check(o.display.empty() || o.display == "window" || o.display == "terminal" || o.display == "headless");
  check(o.scale >= 0 && o.scale <= 16);
  check(std::isfinite(o.testRate) && o.testRate >= 0);
  check(std::isfinite(o.clockRate) && o.clockRate > 0);
  check(!o.clockStart || *o.clockStart <= wx::SystemClock::lastSecond());
  check(o.httpPort >= 0 && o.httpPort <= 65535);
  check(o.mqttPort >= 1 && o.mqttPort <= 65535);
  for (std::size_t i = 1; i <= 3; ++i) check(!o.comPaths[i].empty());
  if (!info.runOptions) {
    check(o.logPath.empty() && o.answersPath.empty() && o.ramDrivePath.empty() && o.httpPort == 0 &&
          o.mqttHost.empty() && o.periodJsonPath.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  // A message repeats what was given, so it holds a line end only when that did.
  bool lineEndGiven = false;
  for (const std::string& a : args) lineEndGiven |= a.find('\n') != std::string::npos;
  for (const wx::ProgramInfo* info : {&kWx42, &kBrismon}) {
    try {
      const wx::CommandLine line = wx::parseOptions(args, *info);
      checkOptions(line.options, *info);
    } catch (const wx::UsageError& e) {
      const std::string message = e.what();
      check(!message.empty() && (lineEndGiven || message.find('\n') == std::string::npos));
    }
  }
  return 0;
}
