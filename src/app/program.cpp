// The frame every program runs in. All ways out of the body meet here, so the
// terminal is given back, the recording saved and the reason told exactly once.
#include "app/program.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/answers_file.h"
#include "app/options_parse.h"
#include "app/presenter_factory.h"
#include "app/settings_file.h"
#include "base/errors.h"
#include "os/event_log.h"
#include "os/files.h"
#include "os/sdl_tones.h"
#include "os/signals.h"
#include "present/headless_presenter.h"
#include "present/snapshot.h"
#include "present/window_presenter.h"

namespace wx {
namespace {

// Builds the real port when a program first opens one, so a program that never
// does (a test run, --help) never depends on the serial devices.
class LazySerialPort : public SerialPort {
 public:
  LazySerialPort(const PlatformOptions& options, Presenter& presenter) : options_(options), presenter_(presenter) {}
  void open(std::string_view deviceText) override {
    if (!port_) port_ = makeSerialPort(options_.comPaths, presenter_);
    port_->open(deviceText);
  }
  void openWithoutPause(std::string_view deviceText) override {
    if (!port_) port_ = makeSerialPort(options_.comPaths, presenter_);
    port_->openWithoutPause(deviceText);
  }
  void close() override {
    if (port_) port_->close();
  }
  bool isOpen() const override { return port_ && port_->isOpen(); }
  SerialRead readByte() override { return port_ ? port_->readByte() : SerialRead{}; }

 private:
  const PlatformOptions& options_;
  Presenter& presenter_;
  std::unique_ptr<SerialPort> port_;
};

std::uint32_t systemSeed() {
  try {
    return std::random_device{}();
  } catch (const std::exception&) {
    return static_cast<std::uint32_t>(std::time(nullptr));
  }
}

struct Outcome {
  int status = 0;
  std::string message;  // printed as "<name>: <message>"
  std::vector<std::string> notes;  // printed before it, "<name>: <note>" each

  // A failure while ending counts unless the program is failing already.
  void failure(const std::string& what, int code = 1) {
    if (status != 0 && !message.empty()) return;
    status = code;
    message = what;
  }
};

// Runs one step of the ending; its failure is reported, never thrown on.
template <typename F>
void endStep(Outcome& outcome, F&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    outcome.failure(e.what());
  } catch (...) {
    // An interrupt or end of input while ending changes nothing.
  }
}

// One running program as endProgramNow sees it.
struct Frame {
  const std::string& name;
  Outcome& outcome;
  ProgramBody& body;
  Snapshots* snapshots = nullptr;  // once the platform is set up
  const EventLog* log = nullptr;   // once it is open
  // The end steps not yet begun. Each runs at most once, also when one of them
  // is cut short by endProgramNow: that one then runs only those after it.
  bool finishDue = true;
  bool snapshotDue = true;
};

// Process-wide, because what reaches endProgramNow is: a C library's callback
// (Xlib's for a lost display) has no way to be handed a frame.
Frame* gFrame = nullptr;

class RunningFrame {
 public:
  explicit RunningFrame(Frame& frame) : outer_(gFrame) { gFrame = &frame; }
  ~RunningFrame() { gFrame = outer_; }
  RunningFrame(const RunningFrame&) = delete;
  RunningFrame& operator=(const RunningFrame&) = delete;

 private:
  Frame* outer_;
};

// The last lines of the log: the failure, as standard error gets it, and how the
// program ended, with what the body has to add (the lines kept).
void logEnd(const Frame& frame, const std::string& reason) {
  if (!frame.log || !frame.log->on()) return;
  const Outcome& o = frame.outcome;
  if (o.status != 0 && !o.message.empty()) frame.log->write("error: " + o.message);
  std::string line = "end: " + reason + ", status " + std::to_string(o.status);
  if (frame.snapshots) {
    try {
      const std::string summary = frame.body.endSummary();
      if (!summary.empty()) line += "; " + summary;
    } catch (...) {
      // The summary is a courtesy; the end is logged without it.
    }
  }
  frame.log->write(line);
}

std::string signalName(int sig) {
  const char* abbrev = sig > 0 ? ::sigabbrev_np(sig) : nullptr;
  return abbrev ? std::string("SIG") + abbrev : "a stop signal";
}

std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& a : args) text += (text.empty() ? "" : " ") + a;
  return text.empty() ? "none" : text;
}

void runEndSteps(Frame& frame) {
  if (!frame.snapshots) return;  // the body never started
  if (std::exchange(frame.finishDue, false)) endStep(frame.outcome, [&] { frame.body.finish(); });
  if (std::exchange(frame.snapshotDue, false)) endStep(frame.outcome, [&] { frame.snapshots->take(); });
}

Outcome run(const PlatformOptions& options, const ProgramInfo& info, const std::vector<std::string>& args,
            const SettingsFile* settings, ProgramBody& body) {
  const std::string& name = info.name;
  Outcome outcome;
  Frame frame{name, outcome, body};
  const RunningFrame running(frame);
  Console console;
  SignalHandlers signals;
  // Read whole before anything is shown, so a missing or unreadable file ends
  // the start at once with its reason.
  std::optional<AnswersFile> answersFile;
  std::unique_ptr<Presenter> presenter;
  std::string presenterNotice;
  try {
    if (!options.stationDir.empty()) {
      try {
        enterDirectory(options.stationDir);
      } catch (const PlatformError& e) {
        throw PlatformError(std::string("station directory ") + e.what());
      }
    }
    if (!options.answersPath.empty()) answersFile = AnswersFile::open(options.answersPath, info.questions);
    setDisplayLostHandler([]() noexcept { endProgramNow(1, "lost the connection to the display"); });
    presenter = makePresenter(options, console, name, &presenterNotice);
  } catch (const Interrupted&) {
    return outcome;  // a FIFO's writer kept silent until Ctrl-C
  } catch (const std::exception& e) {
    outcome.failure(e.what());
    return outcome;
  }
  // Scripts and tests run headless: they keep the tones' time without sound.
  const bool headless = dynamic_cast<HeadlessPresenter*>(presenter.get()) != nullptr;
  const bool audible = !headless;
  // A recorder keeps a log: in a file when asked, else on standard error when
  // no screen shows what happens (a service, a script).
  EventLog log;
  if (info.runOptions) {
    try {
      if (!options.logPath.empty()) {
        log = EventLog::toFile(options.logPath);
      } else if (headless) {
        log = EventLog::toStandardError();
      }
    } catch (const std::exception& e) {
      outcome.failure(e.what());
      presenter->shutdown();
      return outcome;
    }
  }
  frame.log = &log;
  log.write("start: " + name + " " + WX_VERSION + ", options: " + joined(args) +
            ", station directory: " + currentDirectory());
  if (!presenterNotice.empty()) log.write(presenterNotice);
  std::unique_ptr<Tones> tones = makeTones(presenter.get(), audible);
  std::optional<std::chrono::system_clock::time_point> clockStart;
  if (options.clockStart) clockStart = std::chrono::system_clock::from_time_t(static_cast<std::time_t>(*options.clockStart));
  SystemClock clock(options.clockRate, clockStart);
  SeededRandom random(options.seed.value_or(0));
  LazySerialPort serial(options, *presenter);
  TypedAnswers typed(*presenter);
  std::optional<SettingsAnswers> settingsAnswers;
  if (settings) settingsAnswers.emplace(*settings, info.questions);
  Answers& answers = settingsAnswers ? static_cast<Answers&>(*settingsAnswers)
                     : answersFile   ? static_cast<Answers&>(*answersFile)
                                     : typed;
  Platform platform{console, *presenter, *tones, clock, random, serial, answers};
  Snapshots snapshots(console, options);
  ProgramContext ctx{.platform = platform, .presenter = *presenter, .options = options, .log = log,
                     .snapshots = snapshots};
  frame.snapshots = &snapshots;

  std::string reason = "end";
  try {
    body.run(ctx);
  } catch (const ProgramEnd& end) {
    outcome.status = end.status;
    outcome.message = end.message;
    reason = end.status == 0 ? "stop key" : "given up";
  } catch (const Interrupted&) {
    reason = signalName(stopSignal());
  } catch (const EndOfInput& e) {
    reason = "end of input";
    if (e.question.empty()) {
      outcome.message = "end of input";
    } else {
      // Nothing was set up: for a script or a service manager, a failure.
      outcome.status = 1;
      outcome.message = "end of input before the question " + e.question + " was answered";
    }
  } catch (const std::exception& e) {
    outcome.failure(e.what());
    reason = "failure";
  } catch (...) {
    outcome.failure("unexpected failure");
    reason = "failure";
  }
  runEndSteps(frame);
  logEnd(frame, reason);
  presenter->shutdown();
  // Where the log is standard error, they stand there already.
  if (!log.toStandardErrorStream()) {
    if (!presenterNotice.empty()) outcome.notes.push_back(presenterNotice);
    try {
      for (std::string& note : body.closingNotes()) outcome.notes.push_back(std::move(note));
    } catch (...) {
      // A courtesy, as the log's summary is.
    }
  }
  return outcome;
}

}  // namespace

void Snapshots::take() {
  if (options_.snapshotPath.empty()) return;
  writeSnapshot(console_, options_.snapshotSeries ? numberedSnapshotPath(options_.snapshotPath, ++taken_)
                                                  : options_.snapshotPath);
}

void endProgramNow(int status, const char* message) noexcept {
  Frame* frame = gFrame;
  if (!frame) {  // no program frame around this process (a test of a presenter alone)
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message);
    std::fflush(nullptr);
    _exit(status);
  }
  frame->outcome.failure(message, status);
  runEndSteps(*frame);
  logEnd(*frame, message);
  std::fprintf(stderr, "%s: %s\n", frame->name.c_str(), frame->outcome.message.c_str());
  std::fflush(nullptr);
  // Not exit(): the destructors and exit handlers of SDL and of the program
  // would talk to what has just failed.
  _exit(frame->outcome.status);
}

int runProgram(int argc, char** argv, const ProgramInfo& info, ProgramBody& body) {
  const char* name = info.name.c_str();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  CommandLine commandLine;
  std::optional<SettingsFile> settings;
  try {
    commandLine = parseOptions(args, info);
    if (commandLine.action == CommandLine::Action::run) {
      if (!commandLine.options.settingsPath.empty()) {
        settings = readSettingsFile(commandLine.options.settingsPath, info);
        // The command line's options win over the file's.
        commandLine = parseOptions(args, info, settings->options);
      }
      checkCombination(commandLine.options);
    }
  } catch (const SettingsError& e) {
    // The file is named; no new start mends it.
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return 2;
  } catch (const UsageError& e) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for the options.\n", name, e.what(), name);
    return 2;
  }
  switch (commandLine.action) {
    case CommandLine::Action::help:
      std::fputs(usageText(info).c_str(), stdout);
      return 0;
    case CommandLine::Action::version:
      std::printf("%s %s\n", name, WX_VERSION);
      return 0;
    case CommandLine::Action::run:
      break;
  }
  PlatformOptions& options = commandLine.options;
  if (!options.seed) options.seed = systemSeed();

  Outcome outcome;
  try {
    outcome = run(options, info, args, settings ? &*settings : nullptr, body);
  } catch (const std::exception& e) {
    outcome.failure(e.what());
  }
  // The presenter has given the terminal back by now, so the lines stay visible.
  for (const std::string& note : outcome.notes) std::fprintf(stderr, "%s: %s\n", name, note.c_str());
  if (!outcome.message.empty()) std::fprintf(stderr, "%s: %s\n", name, outcome.message.c_str());
  return outcome.status;
}

}  // namespace wx
