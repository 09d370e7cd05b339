/*
 * Runs the program's whole start, run and end by calling runProgram in the test process, with a
 * scripted body in place of a real one, and compares the exit status, the text on standard error,
 * the last snapshot and the event log. The fixture puts standard input at its end and gives each
 * test its own directory; its run helper builds the argument vector, captures both output streams
 * and leaves them in out and err for the checks that follow. Stop requests, signal handlers, the
 * working directory and the environment belong to the process, so tests that change them reset
 * them or check that they come back. Cases in which the process itself must end run in a death
 * test's child and hand their results back through files.
 */
#include "app/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "os/event_log.h"
#include "os/signals.h"
#include "support/environment.h"

namespace wx {
namespace {

namespace fs = std::filesystem;
using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

// The name here is the "wx42" that the expected messages, the version line and the log's start
// line begin with or contain.
const ProgramInfo kInfo{"wx42", "records", true};

// A body made of a run, and optionally an end step and the log's summary.
struct ScriptedBody : ProgramBody {
  std::function<void(ProgramContext&)> body;
  std::function<void()> end;
  std::function<std::string()> summary;

  // Both later steps may be left out: an empty end makes finish do nothing, and an empty summary
  // gives an empty string.
  ScriptedBody(std::function<void(ProgramContext&)> body, std::function<void()> end = {},
           std::function<std::string()> summary = {})
      : body(std::move(body)), end(std::move(end)), summary(std::move(summary)) {}
  void run(ProgramContext& ctx) override { body(ctx); }
  void finish() override {
    // Calling an empty std::function throws std::bad_function_call, which would look like a
    // failure of the end step itself.
    if (end) end();
  }
  std::string endSummary() const override { return summary ? summary() : std::string(); }
};

// Standard input at its end, a private directory, and the program's output.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The duplicate keeps the real standard input open while descriptor 0 points to /dev/null,
    // where a read reports the end of input at once. TearDown needs it to put descriptor 0 back.
    savedStdin = dup(0);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    close(null);
    // The process id and the test's name keep test processes running side by side out of each
    // other's files.
    dir = fs::temp_directory_path() /
          ("wx_program_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    dup2(savedStdin, 0);
    close(savedStdin);
    fs::remove_all(dir);
    // A stop request is held for the whole process, so one raised by a test's signal must not
    // reach the next test.
    clearStopRequest();
  }

  // The event log goes to the file "log" unless a test names its own, so
  // standard error holds only what the program says on its own.
  void withLog(std::vector<std::string>& args) {
    // Only a separate "--log" argument counts as the test's own choice; a joined form such as
    // "--log=x" would get a second log option added.
    if (std::find(args.begin(), args.end(), "--log") == args.end()) {
      args.push_back("--log");
      args.push_back((dir / "log").string());
    }
  }
  int run(std::vector<std::string> args, const std::function<void(ProgramContext&)>& body) {
    ScriptedBody b(body);
    return run(std::move(args), b);
  }
  int run(std::vector<std::string> args, ProgramBody& body) {
    withLog(args);
    args.insert(args.begin(), "wx42");
    // argv points into the strings of args, so the log option and the program's name must be in
    // place before this loop; a later insertion could move the strings. The closing null pointer
    // is not part of the count: {"--version"} becomes wx42, --version, --log and a path, so argc
    // is 4 and argv holds 5 entries.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // googletest allows one capture of each stream at a time, so a run must not be nested in
    // another, and both captures are ended before returning. out and err hold the text of the
    // latest run only.
    CaptureStdout();
    CaptureStderr();
    const int status = runProgram(static_cast<int>(args.size()), argv.data(), info, body);
    out = GetCapturedStdout();
    err = GetCapturedStderr();
    return status;
  }
  // As run, with standard error going to the file "err": for a run that ends
  // the process (in a death test's child).
  void runWithErrorsToFile(std::vector<std::string> args, ProgramBody& body) {
    // Descriptor 2 itself is redirected, so the text also arrives when the process ends without
    // returning here. The parent reads the file afterwards.
    const int fd = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
    withLog(args);
    args.insert(args.begin(), "wx42");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The status is dropped because the callers expect the process to exit inside this call; if it
    // returns, the death test fails.
    runProgram(static_cast<int>(args.size()), argv.data(), info, body);
  }
  // A file that does not exist reads as an empty string, which the tests use to tell that a step
  // did not write anything.
  std::string read(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  int savedStdin = -1;
  fs::path dir;
  std::string out, err;
  // A copy for each test, so that one can add its questions without changing kInfo for the others.
  ProgramInfo info = kInfo;
};

TEST_F(ProgramTest, EveryWayOfEndingHasItsStatusMessageAndLastSave) {
  struct Case {
    const char* name;
    std::function<void(ProgramContext&)> ending;
    int status;
    std::string err;
  };
  // The endings fall into three groups: a stop key, a signal or the end of input at a key wait
  // gives status 0; ProgramEnd carries its own status and prints a line only if it has a message;
  // any other exception gives status 1 and its text after "wx42: ".
  const std::vector<Case> cases = {
      {"normal", [](ProgramContext&) {}, 0, ""},
      {"stop key", [](ProgramContext&) { throw ProgramEnd{0}; }, 0, ""},
      {"given up", [](ProgramContext&) { throw ProgramEnd{3, "no agreement"}; }, 3, "wx42: no agreement\n"},
      {"given up silently", [](ProgramContext&) { throw ProgramEnd{3}; }, 3, ""},
      {"interrupt", [](ProgramContext&) { throw Interrupted{}; }, 0, ""},
      {"end of input", [](ProgramContext& c) { c.platform.keyboard.waitKey(); }, 0, "wx42: end of input\n"},
      // Input that ends in the set-up questions leaves nothing set up: a failure, in English.
      {"end of input at a question",
       [](ProgramContext& c) {
         // Moves the question to the second row, so the first row of the snapshot still holds just
         // the case's name.
         c.platform.console.newLine();
         askText(c.platform.console, c.platform.answers, "Bilanz? (j)  :", false);
       },
       1,
       "wx42: end of input before the question \"Bilanz? (j)  :\" was answered\n"},
      {"failure", [](ProgramContext&) { throw PlatformError("1.cfg: No such file or directory"); }, 1,
       "wx42: 1.cfg: No such file or directory\n"},
      {"other failure", [](ProgramContext&) { throw std::runtime_error("broken"); }, 1, "wx42: broken\n"},
      {"SIGTERM", [](ProgramContext& c) {
         // raise returns after the handler has run, so the request is already pending when pollKey
         // is called, and pollKey must throw instead of returning.
         raise(SIGTERM);
         c.platform.keyboard.pollKey();
         ADD_FAILURE() << "not interrupted";
       },
       0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int finishCalls = 0;
    ScriptedBody body(
        [&](ProgramContext& ctx) {
          // The name on the screen ties the snapshot to this case: s.txt is the same file for
          // every case, and an old one would begin with another name.
          ctx.platform.console.print(c.name);
          c.ending(ctx);
        },
        [&] { ++finishCalls; });
    const int status = run({"--display", "headless", "--snapshot", (dir / "s.txt").string()}, body);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(finishCalls, 1);
    // The snapshot at the end shows the last screen, however the program ended.
    EXPECT_EQ(read("s.txt").substr(0, std::string(c.name).size() + 1), std::string(c.name) + "\n");
    clearStopRequest();
  }
}

// The body's Interrupted alone would give status 0, as in the table above; an error in the end
// step turns that into status 1. The second run has a normal body and fails on the last snapshot,
// whose directory does not exist.
TEST_F(ProgramTest, AFailureWhileEndingIsReported) {
  ScriptedBody body([](ProgramContext&) { throw Interrupted{}; },
                [] { throw PlatformError("/tmp/x.dat: No space left on device"); });
  const int status = run({"--display", "headless"}, body);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "wx42: /tmp/x.dat: No space left on device\n");

  const int second = run({"--display", "headless", "--snapshot", (dir / "none" / "s.png").string()},
                         [](ProgramContext& ctx) { ctx.platform.console.print("x"); });
  EXPECT_EQ(second, 1);
  EXPECT_EQ(err, "wx42: " + (dir / "none" / "s.png").string() + ": No such file or directory\n");
}

TEST_F(ProgramTest, SnapshotOnRequestAndPlatformFromOptions) {
  const std::string snap = (dir / "p.txt").string();
  const int status = run({"--display", "headless", "--snapshot", snap, "--seed", "5", "--com2", "/dev/null"},
                         [&](ProgramContext& ctx) {
                           // The paths are indexed by port number, so --com2 fills element 2.
                           EXPECT_EQ(ctx.options.comPaths[2], "/dev/null");
                           EXPECT_EQ(ctx.options.seed, 5u);
                           // A second generator with the same seed must give the same first
                           // number, which shows that the option reached the platform's generator.
                           SeededRandom same(5);
                           EXPECT_EQ(ctx.platform.random.next(), same.next());
                           // Naming a port on the command line does not open it; until the body
                           // does, a read reports no byte instead of failing.
                           EXPECT_FALSE(ctx.platform.serial.isOpen());
                           EXPECT_FALSE(ctx.platform.serial.readByte().ok);
                           ctx.platform.console.print("period 1");
                           ctx.snapshots.take();
                           // Read while the body is still running, so the snapshot made at the end
                           // cannot be what satisfies this. "period 1" has 8 characters and the
                           // line end makes 9.
                           EXPECT_EQ(read("p.txt").substr(0, 9), "period 1\n");
                           throw ProgramEnd{0};
                         });
  EXPECT_EQ(status, 0);
}

TEST_F(ProgramTest, APortThatCannotOpenEndsTheProgramWithItsError) {
  // The options are accepted although the path does not exist; the error comes when the body opens
  // COM1. It must be one line with the program's prefix, since rfind from position 0 matches only
  // at the start.
  const int status = run({"--display", "headless", "--com1", (dir / "missing").string()},
                         [](ProgramContext& ctx) { ctx.platform.serial.open("COM1:2400,N,8,1,RS,CS,DS,CD"); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err.rfind("wx42: ", 0), 0u);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST_F(ProgramTest, CommandLineAnswersWithoutRunningTheBody) {
  // Shared by all the runs below and checked once at the end: the version, the help, a wrong
  // option (status 2) and a window that cannot open (status 1) must each end before the body.
  bool ran = false;
  auto body = [&](ProgramContext&) { ran = true; };
  EXPECT_EQ(run({"--version"}, body), 0);
  EXPECT_EQ(out, "wx42 1.0.0\n");
  EXPECT_EQ(run({"--help"}, body), 0);
  EXPECT_NE(out.find("Usage: wx42"), std::string::npos);
  EXPECT_EQ(run({"--frobnicate"}, body), 2);
  EXPECT_EQ(err, "wx42: unknown option '--frobnicate'\nTry 'wx42 --help' for the options.\n");
  {
    Environment env;
    env.set("DISPLAY", ":77");
    env.set("SDL_VIDEODRIVER", "none");  // no window can open
    EXPECT_EQ(run({"--display", "window"}, body), 1);
  }
  EXPECT_EQ(err.rfind("wx42: window: ", 0), 0u) << err;
  EXPECT_FALSE(ran);
}

// --answers: the dialog's lines come from the file, read before anything is
// shown; with standard input at its end nobody is left to press a key.
TEST_F(ProgramTest, AnswersFromAFileAndNobodyAtTheKeyboard) {
  const std::string answers = (dir / "answers.txt").string();
  // Two lines with carriage returns: "j" and an empty one. The line ends are removed, so the
  // second read gives an empty answer and not the end of the input.
  std::ofstream(answers, std::ios::binary) << "j\r\n\r\n";
  int status = run({"--display", "headless", "--answers", answers}, [](ProgramContext& ctx) {
    Platform& p = ctx.platform;
    EXPECT_EQ(p.answers.read(p.console, "Frage:"), "j");
    EXPECT_EQ(p.answers.read(p.console, "Frage:"), "");
    EXPECT_FALSE(p.answers.more());
    // With the answers taken from a file, the same exhausted standard input means no key and
    // nobody attending; it does not end the program.
    EXPECT_FALSE(p.keyboard.pollKey().has_value());
    EXPECT_FALSE(p.keyboard.attended());
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, "");

  // Typed answers: the input is a script of the whole session, keys included.
  status = run({"--display", "headless"}, [](ProgramContext& ctx) {
    EXPECT_TRUE(ctx.platform.keyboard.attended());
    // Reading an answer directly lets the end of input through as an ordinary end with status 0,
    // unlike askText in the table of endings, which makes it a failure with status 1.
    ctx.platform.answers.read(ctx.platform.console, "Frage:");
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, "wx42: end of input\n");

  bool ran = false;
  const std::string missing = (dir / "none.txt").string();
  status = run({"--display", "headless", "--answers", missing}, [&](ProgramContext&) { ran = true; });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "wx42: " + missing + ": No such file or directory\n");
  EXPECT_FALSE(ran);
}

// Accepts any text unchanged, so this question cannot be the cause of a refused settings file.
std::optional<std::string> anyAnswer(std::string_view v) { return std::string(v); }
// Each entry joins a key of the settings file to the prompt it answers: "yes_no = yes" is turned
// by yesNoAnswer into the "j" that a read of "Ja?" returns.
const SetupQuestion kQuestions[] = {{"question", "Frage:", false, anyAnswer, "anything"},
                                    {"yes_no", "Ja?", true, yesNoAnswer, kYesNoAllowed}};

// --settings: the dialog's answers and the options from key = value lines; the
// command line's options win; a file that cannot be used ends the start with
// status 2, which a service manager does not start again.
TEST_F(ProgramTest, SettingsFromAFile) {
  info.questions = kQuestions;
  const std::string settings = (dir / "garden.conf").string();
  std::ofstream(settings, std::ios::binary) << "yes_no = yes\nseed = 7\nscale = 3\nstation_dir = " << dir.string()
                                            << "\n";
  fs::create_directories(dir / "elsewhere");
  // The run enters the station directory and stays there. The old directory is restored before
  // TearDown removes dir, since later tests ask for the current path.
  const fs::path before = fs::current_path();
  int status = run({"--display", "headless", "--settings", settings, "--scale", "4"}, [&](ProgramContext& ctx) {
    Platform& p = ctx.platform;
    EXPECT_EQ(p.answers.read(p.console, "Frage:"), "");  // not in the file: the default
    EXPECT_EQ(p.answers.read(p.console, "Ja?"), "j");
    // Still true after both questions were read, unlike an answers file, which is used up line by
    // line.
    EXPECT_TRUE(p.answers.more());
    EXPECT_FALSE(p.keyboard.attended());
    EXPECT_EQ(ctx.options.seed, 7u);
    EXPECT_EQ(ctx.options.scale, 4);
    EXPECT_EQ(fs::current_path(), dir);  // the station directory entered
  });
  fs::current_path(before);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, "");

  // A key given twice is refused even though each line is valid by itself, and the message names
  // both lines.
  std::ofstream(settings, std::ios::binary) << "yes_no = yes\nyes_no = no\n";
  bool ran = false;
  status = run({"--display", "headless", "--settings", settings}, [&](ProgramContext&) { ran = true; });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err, "wx42: " + settings + ": line 2: yes_no is given twice (first on line 1)\n");
  const std::string missing = (dir / "none.conf").string();
  status = run({"--display", "headless", "--settings", missing}, [&](ProgramContext&) { ran = true; });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err, "wx42: " + missing + ": No such file or directory\n");
  // A missing station directory gives status 1, not the 2 of a settings file that cannot be used.
  status = run({"--display", "headless", "--station-dir", missing}, [&](ProgramContext&) { ran = true; });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "wx42: station directory " + missing + ": No such file or directory\n");
  EXPECT_FALSE(ran);
}

// What went wrong beside the program's work (the window that could not be,
// what the body reports) is logged and, once the screen has closed, told on
// standard error, where a user without a log sees it; a log on standard error
// has told it already.
struct NotingBody : ProgramBody {
  void run(ProgramContext&) override {}
  std::vector<std::string> closingNotes() const override { return {"web server not started: 127.0.0.1:80: taken"}; }
};

TEST_F(ProgramTest, WhatWentWrongBesideIsToldOnStandardErrorAtTheEnd) {
  Environment env;
  env.set("DISPLAY", nullptr);
  env.set("WAYLAND_DISPLAY", nullptr);
  NotingBody body;
  // Neither note changes the status. They come in order: first the window that could not be
  // opened, then what the body reports.
  EXPECT_EQ(run({"--display", "window"}, body), 0);
  const std::string window =
      "--display window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); showing nothing (headless) instead";
  EXPECT_EQ(err, "wx42: " + window + "\nwx42: web server not started: 127.0.0.1:80: taken\n");
  EXPECT_NE(read("log").find(window), std::string::npos);

  // Headless without --log: the log is standard error, and says it once.
  const ProgramInfo plain = info;
  // Built by hand because the fixture's run would add --log, and this case needs the log to be
  // standard error.
  std::vector<std::string> args = {"wx42", "--display", "headless"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  CaptureStderr();
  EXPECT_EQ(runProgram(static_cast<int>(args.size()), argv.data(), plain, body), 0);
  const std::string logged = GetCapturedStderr();
  // NotingBody writes nothing to the log itself, so the text would appear here only if the closing
  // notes were told in spite of the log being on standard error.
  EXPECT_EQ(logged.find("web server not started"), std::string::npos) << logged;
}

// A lost display is reported inside Xlib, where nothing may be thrown and from
// where the process must not return: the end steps run there and then.
TEST_F(ProgramTest, EndingNowRunsTheEndStepsLeftOnceAndSaysWhy) {
  const auto lost = [] { endProgramNow(1, "lost the connection to the display"); };
  const auto failure = [] { throw PlatformError("/tmp/x.dat: No space left on device"); };
  // A file, because the end step runs in the child process, where a counter would be lost to the
  // parent. Appending makes a second call visible as "xx".
  const auto mark = [this] { std::ofstream(dir / "finish", std::ios::app) << "x"; };
  const auto markThenLost = [=] {
    mark();
    lost();
  };
  struct Case {
    const char* name;
    std::function<void()> body;
    std::function<void()> finish;  // none: the body has no end step
    int status;
    std::string err;
    bool finished;  // the end step began, once
  };
  // The first cause is the one told: after a failure in the body, the display lost in the end step
  // adds no message of its own. After the stop key there is no earlier error, so the loss is
  // reported and the status goes from 0 to 1.
  const std::vector<Case> cases = {
      {"in the body", lost, mark, 1, "wx42: lost the connection to the display\n", true},
      {"its own status", [] { endProgramNow(4, "gone"); }, {}, 4, "wx42: gone\n", false},
      {"in the last copy", [] {}, markThenLost, 1, "wx42: lost the connection to the display\n", true},
      {"after a failure", failure, markThenLost, 1, "wx42: /tmp/x.dat: No space left on device\n", true},
      {"after the stop key", [] { throw ProgramEnd{0}; }, markThenLost, 1,
       "wx42: lost the connection to the display\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed so that a child that writes nothing cannot pass on the files of the case before; the
    // mark would also be appended to the old one.
    fs::remove(dir / "finish");
    fs::remove(dir / "s.txt");
    ScriptedBody body(
        [&](ProgramContext& ctx) {
          ctx.platform.console.print(c.name);
          c.body();
        },
        c.finish);
    // The empty pattern accepts any error text, because the child's standard error goes to the
    // file "err" and is compared exactly below.
    EXPECT_EXIT(runWithErrorsToFile({"--display", "headless", "--snapshot", (dir / "s.txt").string()}, body),
                ::testing::ExitedWithCode(c.status), "");
    EXPECT_EQ(read("err"), c.err);
    EXPECT_EQ(read("finish"), c.finished ? "x" : "");
    EXPECT_EQ(read("s.txt").substr(0, std::string(c.name).size() + 1), std::string(c.name) + "\n");
  }
}

// Each of these would end the program on the spot, without its last copy.
TEST_F(ProgramTest, SignalsEndTheProgramCleanlyOrAreIgnored) {
  struct Case {
    int sig;
    bool stops;  // or the program goes on
  };
  const Case cases[] = {
      {SIGINT, true},  {SIGTERM, true}, {SIGHUP, true},  {SIGQUIT, true},
      {SIGUSR1, true}, {SIGUSR2, true}, {SIGALRM, true}, {SIGPIPE, false},
  };
  // For SIGTERM the wait throws, wentOn stays false and the end step runs once. For SIGPIPE the 10
  // ms run out, the body goes on to its normal end, and the end step also runs once. Both give
  // status 0 and no message.
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    int finishCalls = 0;
    bool wentOn = false;
    ScriptedBody body(
        [&](ProgramContext&) {
          raise(c.sig);
          // A stop ends the wait at once; a long wait here is a signal not taken as one.
          waitFdReadable(-1, c.stops ? 10000 : 10);
          wentOn = true;
        },
        [&] { ++finishCalls; });
    const int status = run({"--display", "headless"}, body);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(finishCalls, 1);
    EXPECT_EQ(wentOn, !c.stops);
    clearStopRequest();
  }
}

TEST_F(ProgramTest, SignalHandlersAreGivenBackAfterTheRun) {
  const std::vector<int> signals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGWINCH, SIGPIPE};
  std::vector<struct sigaction> before(signals.size());
  // With a null new action, sigaction only reports the current one, so looking does not change
  // what is tested.
  for (std::size_t i = 0; i < signals.size(); ++i) sigaction(signals[i], nullptr, &before[i]);
  run({"--display", "headless"}, [&](ProgramContext&) {
    for (int sig : signals) {
      struct sigaction during {};
      sigaction(sig, nullptr, &during);
      // A handler and SIG_IGN both pass; only the default action is ruled out during the run.
      EXPECT_NE(during.sa_handler, SIG_DFL) << strsignal(sig);
    }
  });
  for (std::size_t i = 0; i < signals.size(); ++i) {
    struct sigaction after {};
    sigaction(signals[i], nullptr, &after);
    EXPECT_EQ(after.sa_handler, before[i].sa_handler) << strsignal(signals[i]);
  }
}

// Each line of the log: the time with its offset, then the event.
std::vector<std::string> events(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    EXPECT_GE(line.size(), 26u) << line;
    // The stamp takes 25 characters, as in "2026-12-13T21:40:05+00:00", and a separator makes 26.
    // A line too short to hold an event is kept whole, so it shows up in the comparison.
    lines.push_back(line.size() > 26 ? line.substr(26) : line);
  }
  return lines;
}

TEST_F(ProgramTest, TheLogTellsTheStartHowItEndedAndWhy) {
  struct Case {
    const char* what;
    std::function<void(ProgramContext&)> body;
    std::vector<std::string> last;  // the log's lines after the start
  };
  const Case cases[] = {
      {"a failure", [](ProgramContext&) { throw PlatformError("x.dat: No space left on device"); },
       {"error: x.dat: No space left on device", "end: failure, status 1; 3 lines"}},
      {"the stop key", [](ProgramContext&) { throw ProgramEnd{0}; }, {"end: stop key, status 0; 3 lines"}},
      {"given up", [](ProgramContext&) { throw ProgramEnd{1, "no agreement"}; },
       {"error: no agreement", "end: given up, status 1; 3 lines"}},
      {"a stop signal",
       [](ProgramContext& ctx) {
         ctx.log.write("an event");
         ::raise(SIGTERM);
         waitFdReadable(-1, 5000);
       },
       {"an event", "end: SIGTERM, status 0; 3 lines"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Leaves only this run's lines in the log, since the number of lines is checked too.
    fs::remove(dir / "log");
    clearStopRequest();
    // The summary is what follows the semicolon in the end line.
    ScriptedBody body(c.body, {}, [] { return std::string("3 lines"); });
    run({"--display", "headless"}, body);
    const auto lines = events(read("log"));
    // Stops the test here on a wrong count, because the next checks use lines[0] and the range
    // after it.
    ASSERT_EQ(lines.size(), c.last.size() + 1);
    EXPECT_EQ(lines[0], "start: wx42 1.0.0, options: --display headless --log " + (dir / "log").string() +
                            ", station directory: " + fs::current_path().string());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.last);
  }
}

// Without --log, a headless recorder's log is its standard error, the failure's
// own line last.
TEST_F(ProgramTest, HeadlessWithoutALogFileLogsToStandardError) {
  const std::vector<std::string> args = {"wx42", "--display", "headless"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  CaptureStderr();
  ScriptedBody body([](ProgramContext& ctx) {
    ctx.log.write("an event");
    throw PlatformError("x.dat: gone");
  });
  const int status = runProgram(3, argv.data(), kInfo, body);
  const std::string text = GetCapturedStderr();
  EXPECT_EQ(status, 1);
  // The last "wx42: " begins the failure's own message, and everything before it is the log. The
  // start line has "wx42 1.0.0" without a colon, so it does not match.
  const auto lines = events(text.substr(0, text.rfind("wx42: ")));
  // The start line is compared with itself and so left unchecked here; the test for an empty list
  // avoids reading lines[0] when there is none. Without a summary the end line stops after the
  // status.
  EXPECT_EQ(lines, (std::vector<std::string>{lines.empty() ? "" : lines[0], "an event", "error: x.dat: gone",
                                             "end: failure, status 1"}));
  EXPECT_EQ(text.substr(text.rfind("wx42: ")), "wx42: x.dat: gone\n");
}

TEST_F(ProgramTest, ALogThatCannotBeOpenedEndsTheStart) {
  bool ran = false;
  // The log's directory does not exist. The log is opened before the body runs, so the start fails
  // with status 1 and one message.
  const int status = run({"--display", "headless", "--log", (dir / "none" / "log").string()},
                         [&](ProgramContext&) { ran = true; });
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(ran);
  EXPECT_EQ(err, "wx42: " + (dir / "none" / "log").string() + ": No such file or directory\n");
}

TEST(EventLog, TimeInIso8601WithTheOffset) {
  const char* saved = std::getenv("TZ");
  // Copied because setenv may invalidate the text that getenv returned. The pointer is used later
  // only to tell an unset TZ from an empty one.
  const std::string before = saved ? saved : "";
  struct Case {
    const char* zone;
    std::string stamp;
  };
  // 2026-12-13 21:40:05 UTC; POSIX zone strings need no time-zone database.
  const std::time_t when = 1797198005;
  // In POSIX zone strings a positive offset lies west of UTC, the opposite of the sign in the
  // stamp: CET-1 is one hour ahead, 22:40:05+01:00, and NST+3:30 is three and a half hours behind,
  // 18:10:05-03:30. The half hour checks that the minutes of the offset are written too.
  for (const Case& c : {Case{"UTC0", "2026-12-13T21:40:05+00:00"}, Case{"CET-1", "2026-12-13T22:40:05+01:00"},
                        Case{"NST+3:30", "2026-12-13T18:10:05-03:30"}}) {
    SCOPED_TRACE(c.zone);
    ::setenv("TZ", c.zone, 1);
    ::tzset();
    EXPECT_EQ(EventLog::timestamp(when), c.stamp);
  }
  // A TZ that was not set is removed again rather than set to an empty string, which would be a
  // different setting.
  if (saved) {
    ::setenv("TZ", before.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace
}  // namespace wx
