// The frame around a program's body: options, presenter, platform objects,
// signals, and one way of ending (screen restored, one line on standard error for
// a failure, the snapshot written).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/platform.h"
#include "app/setup_questions.h"
#include "base/errors.h"  // the ways a program ends
#include "os/event_log.h"
#include "present/presenter.h"
#include "screen/console.h"

namespace wx {

struct ProgramInfo {
  std::string name;     // "wx42"
  std::string summary;  // one line for --help
  bool runOptions = true;  // --answers, --ramdrive, --seed, --test-rate, --com2/3 (wx42 only)
  // The set-up questions that files may answer, and how strictly.
  std::span<const SetupQuestion> questions = {};
};

// The --snapshot file: written after every period and at the end.
class Snapshots {
 public:
  Snapshots(const Console& console, const PlatformOptions& options) : console_(console), options_(options) {}
  // Writes the screen now, if --snapshot asked for it; with --snapshot-series
  // each time into a file of its own.
  void take();

 private:
  const Console& console_;
  const PlatformOptions& options_;
  int taken_ = 0;
};

struct ProgramContext {
  Platform& platform;
  Presenter& presenter;
  const PlatformOptions& options;
  const EventLog& log;  // off when the program keeps none
  Snapshots& snapshots;
};

// What a program does inside the frame. The frame owns the way out: however the
// program ends, it calls finish once, takes the snapshot, and writes the log's
// last line with endSummary.
class ProgramBody {
 public:
  virtual ~ProgramBody() = default;
  virtual void run(ProgramContext& context) = 0;
  // The last step of the program's own (the last copy of the recording), for
  // every way of ending: a return, a ProgramEnd, an error, Ctrl-C, SIGTERM, a
  // closed window, the end of scripted input, endProgramNow.
  virtual void finish() {}
  // What the log's last line adds after how the program ended (the lines kept
  // in the data file); asked after finish.
  virtual std::string endSummary() const { return {}; }
  // What went wrong beside the program's own work and was only logged (a web
  // server that could not start, a broker never reached), one line each:
  // written to standard error once the screen has closed, so that it is seen
  // where no log is read. Asked after finish.
  virtual std::vector<std::string> closingNotes() const { return {}; }
};

// Parses argv (--help and --version answer and return 0), sets everything up,
// runs the body, and maps how it ended to an exit status: 0 for a normal end, a
// stop signal (Ctrl-C, SIGTERM and the others in signals.h), a closed window or
// the end of scripted input after the set-up questions; ProgramEnd's status; 1
// for a PlatformError and input that ends in the set-up questions; 2 for bad
// options or a settings file (--settings) that cannot be used. A PlatformError,
// and a ProgramEnd with a message, leave one line "<name>: <message>" on
// standard error. --station-dir is entered before anything else is read.
int runProgram(int argc, char** argv, const ProgramInfo& info, ProgramBody& body);

// Ends the process at once, from wherever it is: what is left of the running
// program's end steps (the body's finish, the snapshot) runs, one line
// "<name>: <message>" goes to standard error, and the process exits with
// status. A failure the program was already ending with keeps its line and
// status. For failures reported inside a C library's callback, which no
// exception may cross and after which the library would end the process
// itself (a lost connection to the display). Neither the screen nor SDL is
// touched again.
[[noreturn]] void endProgramNow(int status, const char* message) noexcept;

}  // namespace wx
