#include "recording/ram_drive.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <limits>

#include "base/errors.h"
#include "recording/temp_dir.h"
#include "support/fakes.h"

namespace wx {
namespace {

namespace fs = std::filesystem;

// A run with RAM-drive mode on: lines go to "ramfile", copies to "96042314.dat".
class RamDriveTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    clock.day = "04-23-1996";
    settings.dataFileName = "96042314.dat";
    settings.useRamDrive = true;
    settings.measureWindSpeed = true;
    channels.channelCount = 1;
    start();
  }
  // A new run of the settings as they stand; returns what it told.
  std::vector<std::string> start(const std::string& ramDrive = "ramfile", bool afterRestart = false) {
    std::vector<std::string> notices;
    recording = {};
    recording = startRecording(settings, {ramDrive, "shm"}, afterRestart, notices);
    return notices;
  }
  // Writes the line of a period whose only mean is its own number.
  void period(float number) {
    m.channelMean[1] = number;
    const PeriodResult r = closePeriod({settings, channels, parameters, m, counters, pressure, number, 0},
                                       {clock.date(), "12:00:00", 0, 0});
    writePeriodLine(recording, settings, dataLine(r));
  }
  void periods(int from, int to) {
    for (int p = from; p <= to; ++p) period(static_cast<float>(p));
  }
  // The end of an acquisition call as the acquisition ends it; returns whether
  // the automatic copy was due.
  bool acquisitionCall() {
    if (!countAcquisitionCall(counters, settings)) return false;
    safetyCopy(recording, settings);
    return true;
  }
  static std::string line(int number) {
    std::string mean = std::to_string(number) + ".0";
    return "04-23-1996  12:00:00" + std::string(7 - mean.size(), ' ') + mean + "   0.0\r\n";
  }
  static std::string lines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += line(i);
    return text;
  }
  // A recorder in another process that writes lines from..to and then dies
  // without a last copy, as under kill -9 or a power cut of the program.
  void recorderDies(int from, int to, const std::string& dataFile = "96042314.dat") {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      settings.dataFileName = dataFile;
      start();
      periods(from, to);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  test::FakeClock clock;
  SessionSettings settings;
  ChannelTable channels;
  StationParameters parameters;
  PressureHistory pressure;
  MeasurementState m;
  RecordingState recording;
  AcquisitionCounters counters;
  Console console;
};

TEST_F(RamDriveTest, CopyTwiceGivesTheSameCopyAndLeavesTheCountAlone) {
  periods(1, 3);
  counters.safetyCopyCount = 17;
  EXPECT_TRUE(safetyCopy(recording, settings));
  EXPECT_TRUE(safetyCopy(recording, settings));
  EXPECT_EQ(contentOf("96042314.dat"), lines(1, 3));
  EXPECT_EQ(contentOf("ramfile"), lines(1, 3));
  EXPECT_EQ(counters.safetyCopyCount, 17);
  EXPECT_EQ(entries(), (std::set<std::string>{"96042314.dat", "ramfile", "ramfile.datafile"}));
}

// The log counts the lines copied in words that fit the count.
TEST_F(RamDriveTest, EachCopyIsLoggedWithItsCountOfLines) {
  EventLog log = EventLog::toFile("events.log");
  recording.log = &log;
  period(1);
  EXPECT_TRUE(safetyCopy(recording, settings));
  period(2);
  EXPECT_TRUE(safetyCopy(recording, settings));
  const std::string logged = contentOf("events.log");
  EXPECT_NE(logged.find(" copied 1 line to 96042314.dat\n"), std::string::npos) << logged;
  EXPECT_NE(logged.find(" copied 2 lines to 96042314.dat\n"), std::string::npos) << logged;
}

TEST(CopyInterval, HowLongLinesWaitForTheAutomaticCopy) {
  const std::vector<std::pair<float, std::string>> cases = {
      {480, "24 h"}, {120, "6 h"}, {240, "12 h"}, {30, "1.5 h"}, {6, "18 min"}, {1, "3 min"},
      {0.1f, "< 1 min"}, {0, ""}, {-480, ""}, {std::numeric_limits<float>::infinity(), ""},
  };
  for (const auto& [count, text] : cases) EXPECT_EQ(copyIntervalText(count), text) << count;
}

TEST_F(RamDriveTest, AutomaticCopyAtThe360thCallCountingTheStartUpValueSet) {
  EXPECT_FALSE(acquisitionCall());  // the start-up value set
  for (int p = 1; p <= 358; ++p) {
    EXPECT_FALSE(acquisitionCall());  // acquisition of period p
    period(static_cast<float>(p));
  }
  EXPECT_EQ(contentOf("96042314.dat"), "");  // held for the run, empty until the first copy
  EXPECT_EQ(counters.safetyCopyCount, 359);
  EXPECT_TRUE(acquisitionCall());  // period 359, before its line
  EXPECT_EQ(counters.safetyCopyCount, 0);
  EXPECT_EQ(contentOf("96042314.dat"), lines(1, 358));
}

TEST_F(RamDriveTest, WithoutRamDriveOrRecordingTheCountGoesOnAndNeverCopies) {
  for (const char* name : {"96042314.dat", "n"}) {
    SCOPED_TRACE(name);
    settings.dataFileName = name;
    settings.useRamDrive = std::string(name) == "n";
    start();
    period(1);
    counters.safetyCopyCount = 0;
    for (int i = 0; i < 800; ++i) EXPECT_FALSE(acquisitionCall());
    EXPECT_EQ(counters.safetyCopyCount, 800);
    EXPECT_FALSE(safetyCopy(recording, settings));
  }
  EXPECT_EQ(contentOf("96042314.dat"), line(1));  // the line went straight there
  EXPECT_FALSE(exists("ramfile"));  // the first run's, given up at its clean end? no: still held
}

TEST_F(RamDriveTest, StopKeyShowsTheMessageCopiesAndEnds) {
  periods(1, 2);
  console.graphicsScreen();
  console.setColour(14);
  console.locate(3, 3);
  console.print("old");
  try {
    transferAndExit(console, recording, settings);
    FAIL() << "returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(contentOf("96042314.dat"), lines(1, 2));
  EXPECT_EQ(console.rowText(3).substr(2, 3), "   ");
  EXPECT_EQ(console.rowText(20).substr(9, 32), "Umspeicherung Ramdisk auf Platte");
  EXPECT_EQ(console.cell(20, 10).fg, 14);
  // Every line is on disk: nothing is left to recover. A --ramdrive file stays
  // where the user named it.
  EXPECT_EQ(entries(), (std::set<std::string>{"96042314.dat", "ramfile"}));
}

TEST_F(RamDriveTest, StopKeyWithoutRamDriveOrRecordingEndsAtOnce) {
  struct Case {
    const char* name;
    bool ram;
  };
  for (const Case& c : {Case{"96042314.dat", false}, Case{"n", true}}) {
    SCOPED_TRACE(c.name);
    for (const auto& e : entries()) fs::remove(e);
    settings.dataFileName = c.name;
    settings.useRamDrive = c.ram;
    start();
    console.print("kept");
    EXPECT_THROW(transferAndExit(console, recording, settings), ProgramEnd);
    EXPECT_EQ(console.rowText(1).substr(0, 4), "kept");
    EXPECT_TRUE(entries().empty());  // the data file made for the run is gone with it
  }
}

// A restart copies the run to its data file before the new run begins; a new
// run of the same name moves that file aside instead of emptying it.
TEST_F(RamDriveTest, RestartKeepsTheOldRunAndTheNewOneBeginsAfresh) {
  periods(1, 3);
  endBeforeRestart(recording);
  EXPECT_EQ(contentOf("96042314.dat"), lines(1, 3));
  EXPECT_EQ(start("ramfile", true),
            std::vector<std::string>{"96042314.dat already held lines: they were moved to 96042314-1.dat"});
  period(1);
  EXPECT_EQ(contentOf("ramfile"), line(1));
  EXPECT_EQ(contentOf("96042314-1.dat"), lines(1, 3));
  finalCopy(recording);
  EXPECT_EQ(contentOf("96042314.dat"), line(1));
}

// An error, a stop signal or a closed window end the program through the end
// hook, which makes the last copy as the stop key does, once.
TEST_F(RamDriveTest, EndHookMakesTheLastCopy) {
  periods(1, 3);
  ASSERT_TRUE(safetyCopy(recording, settings));
  periods(4, 5);
  finalCopy(recording);
  EXPECT_EQ(contentOf("96042314.dat"), lines(1, 5));
  period(6);  // a run that has ended records nothing more
  finalCopy(recording);
  EXPECT_EQ(contentOf("96042314.dat"), lines(1, 5));
}

// A copy that fails (a full disk, a directory gone) does not end the run: it
// is shown, and tried again after every line until it works.
TEST_F(RamDriveTest, AFailedCopyIsShownAndTriedAgainAfterTheNextLine) {
  fs::create_directory("disk");
  settings.dataFileName = "disk/96042314.dat";
  start();
  periods(1, 2);
  ASSERT_TRUE(safetyCopy(recording, settings));
  period(3);
  fs::rename("disk", "away");  // the disk is gone
  EXPECT_FALSE(safetyCopy(recording, settings));
  EXPECT_TRUE(recording.copyPending);
  EXPECT_EQ(recording.notice,
            "copy failed, will retry: disk/96042314.dat: No such file or directory");
  period(4);
  EXPECT_TRUE(recording.copyPending);
  fs::rename("away", "disk");
  period(5);
  EXPECT_FALSE(recording.copyPending);
  EXPECT_EQ(recording.notice, "");
  EXPECT_EQ(contentOf("disk/96042314.dat"), lines(1, 5));

  console.graphicsScreen();
  recording.notice = "the notice";
  recording.noticeChanged = true;
  showRecordingNotice(console, recording);
  EXPECT_EQ(console.rowText(3).substr(7, 12), "the notice  ");
  EXPECT_EQ(console.cell(3, 8).fg, 14);
}

// The notice row tells what is wrong on the network while the files have
// nothing to tell; the files' word comes first, and a row taken back is
// blanked once.
TEST_F(RamDriveTest, TheNoticeRowShowsTheNetworksWordWhileTheFilesHaveNone) {
  console.graphicsScreen();
  const std::string web = "web server not started: 127.0.0.1:80: Address already in use";
  const auto row = [&] { return console.rowText(3).substr(7, 72); };
  showRecordingNotice(console, recording, web);
  EXPECT_EQ(row(), web + std::string(72 - web.size(), ' '));
  EXPECT_EQ(console.cell(3, 8).fg, 14);
  recording.notice = "copy failed, will retry: disk full";
  recording.noticeChanged = true;
  showRecordingNotice(console, recording, web);
  EXPECT_EQ(row().substr(0, 35), "copy failed, will retry: disk full ");
  recording.notice.clear();
  recording.noticeChanged = true;
  showRecordingNotice(console, recording, web);
  EXPECT_EQ(row().substr(0, web.size()), web);
  // The network well again: blanked once, then left alone.
  showRecordingNotice(console, recording, "");
  EXPECT_EQ(row(), std::string(72, ' '));
  console.locate(3, 8);
  console.print("chart");
  showRecordingNotice(console, recording, "");
  EXPECT_EQ(row().substr(0, 5), "chart");
}

// The last copy fails: the program ends saying so, and the RAM-drive file and
// its note stay, so the next start recovers every line.
TEST_F(RamDriveTest, AFailedLastCopyLeavesTheLinesForTheNextStart) {
  fs::create_directory("disk");
  settings.dataFileName = "disk/96042314.dat";
  start();
  periods(1, 4);
  fs::rename("disk", "away");
  try {
    finalCopy(recording);
    ADD_FAILURE() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(std::string(e.what()), "disk/96042314.dat: No such file or directory");
  }
  EXPECT_NO_THROW(finalCopy(recording));  // the program's last step after "s" tries no more
  EXPECT_EQ(contentOf("ramfile"), lines(1, 4));
  EXPECT_TRUE(exists("ramfile.datafile"));
  recording = {};

  fs::rename("away", "disk");
  settings.dataFileName = "other.dat";
  const auto notices = start();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], "recovered 4 lines of an earlier run into " + (dir_ / "disk/96042314.dat").string());
  EXPECT_EQ(contentOf("disk/96042314.dat"), lines(1, 4));
}

// Before this run's first line there is nothing of this run to copy.
TEST_F(RamDriveTest, NothingToCopyBeforeTheRunsFirstLine) {
  EXPECT_FALSE(safetyCopy(recording, settings));  // "z"
  counters.safetyCopyCount = 359;
  EXPECT_NO_THROW(acquisitionCall());
  EXPECT_EQ(counters.safetyCopyCount, 0);
  console.textScreen();
  EXPECT_THROW(transferAndExit(console, recording, settings), ProgramEnd);  // "s"
  EXPECT_EQ(console.rowText(20).find("Umspeicherung"), std::string::npos);
  EXPECT_EQ(entries(), std::set<std::string>{"ramfile"});  // no empty data file left behind
}

// The copy goes to a new file that replaces the data file whole: the old data
// file is never emptied in place.
TEST_F(RamDriveTest, CopyReplacesTheDataFileWhole) {
  periods(1, 2);
  ASSERT_TRUE(safetyCopy(recording, settings));
  fs::create_hard_link("96042314.dat", "reader-still-open");
  period(3);
  ASSERT_TRUE(safetyCopy(recording, settings));
  EXPECT_EQ(contentOf("96042314.dat"), lines(1, 3));
  EXPECT_EQ(contentOf("reader-still-open"), lines(1, 2));
  EXPECT_EQ(entries(), (std::set<std::string>{"96042314.dat", "ramfile", "ramfile.datafile", "reader-still-open"}));
}

TEST_F(RamDriveTest, CopyThatFailsMidwayLeavesTheLastCopyWhole) {
  periods(1, 2);
  ASSERT_TRUE(safetyCopy(recording, settings));
  periods(3, 40);

  // A child process whose file size limit stops the copy part way, as a full
  // disk would.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{300, 300};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool copied = safetyCopy(recording, settings);
    ::_exit(!copied && recording.copyPending && recording.notice.find("File too large") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the copy did not fail as a full disk";
  EXPECT_EQ(contentOf("96042314.dat"), lines(1, 2));
  EXPECT_EQ(entries(), (std::set<std::string>{"96042314.dat", "ramfile", "ramfile.datafile"}));
}

// Someone removes or cuts the RAM-drive file during the run: no copy is ever
// made from it again, the data file never holds fewer lines than before, and
// no line of the run is lost.
TEST_F(RamDriveTest, ALostRamDriveFileNeverShrinksTheDataFile) {
  struct Case {
    const char* what;
    std::function<void()> lose;
    std::string notice;
  };
  const Case cases[] = {
      {"removed", [] { fs::remove("ramfile"); }, "ramfile has vanished: lines now go straight to 96042314.dat"},
      {"cut short", [] { fs::resize_file("ramfile", 42); },
       "ramfile was changed by someone else: lines now go straight to 96042314.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recording = {};
    for (const auto& e : entries()) fs::remove(e);
    start();
    periods(1, 3);
    ASSERT_TRUE(safetyCopy(recording, settings));
    periods(4, 5);
    c.lose();
    EXPECT_FALSE(safetyCopy(recording, settings));
    EXPECT_EQ(recording.notice, c.notice);
    EXPECT_EQ(contentOf("96042314.dat"), lines(1, 5));
    period(6);
    finalCopy(recording);
    EXPECT_EQ(contentOf("96042314.dat"), lines(1, 6));
    EXPECT_FALSE(exists("ramfile.datafile"));  // nothing there is worth recovering
  }
}

// A second recorder of the same data file or RAM-drive file is refused at its
// start, and the first goes on untouched.
TEST_F(RamDriveTest, ASecondRecorderIsRefused) {
  periods(1, 2);
  struct Case {
    const char* what;
    std::string dataFile, ramDrive, error;
  };
  const Case cases[] = {
      {"same data file", "96042314.dat", "ram2", "96042314.dat: in use by another process"},
      {"same RAM-drive file", "other.dat", "ramfile", "ramfile: in use by another process"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionSettings second = settings;
    second.dataFileName = c.dataFile;
    std::vector<std::string> notices;
    try {
      (void)startRecording(second, {c.ramDrive, "shm"}, false, notices);
      ADD_FAILURE() << "started";
    } catch (const PlatformError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
  period(3);
  finalCopy(recording);
  EXPECT_EQ(contentOf("96042314.dat"), lines(1, 3));
  EXPECT_EQ(entries(), (std::set<std::string>{"96042314.dat", "ramfile"}));
}

// What a recorder that died left behind reaches its data file at the next
// start, whichever data file that start records into.
TEST_F(RamDriveTest, LeftoversOfADeadRecorderAreRecovered) {
  recording = {};
  fs::remove("96042314.dat");
  struct Case {
    const char* what;
    std::function<void()> before;  // after the recorder died
    std::string nextDataFile;
    std::string dataFile;  // afterwards
    std::string movedAside;
    std::vector<std::string> notices;
  };
  const std::string absolute = (dir_ / "96042314.dat").string();
  const Case cases[] = {
      {"next start of another data file", [] {}, "other.dat", lines(1, 5), "",
       {"recovered 5 lines of an earlier run into " + absolute}},
      {"next start of the same data file", [] {}, "96042314.dat", "", lines(1, 5),
       {"recovered 5 lines of an earlier run into " + absolute,
        "96042314.dat already held lines: they were moved to 96042314-1.dat"}},
      {"data file holds them already", [] { fs::copy_file("ramfile", "96042314.dat", fs::copy_options::overwrite_existing); }, "other.dat", lines(1, 5),
       "", {}},
      {"data file holds other lines", [this] { put("96042314.dat", line(9)); }, "other.dat", lines(1, 5), line(9),
       {"recovered 5 lines of an earlier run into " + absolute + " (what it held before is now " +
        (dir_ / "96042314-1.dat").string() + ")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : entries()) fs::remove_all(e);
    recorderDies(1, 5);
    EXPECT_EQ(contentOf("ramfile"), lines(1, 5));
    c.before();
    settings.dataFileName = c.nextDataFile;
    EXPECT_EQ(start(), c.notices);
    EXPECT_EQ(contentOf("96042314.dat"), c.dataFile);
    EXPECT_EQ(exists("96042314-1.dat") ? contentOf("96042314-1.dat") : "", c.movedAside);
    EXPECT_EQ(contentOf("ramfile"), "");  // this run's now
    recording = {};
  }
}

// A leftover whose recovery fails stays for a later start: at the program's
// start that ends the program; after a restart ("n") the run goes on.
TEST_F(RamDriveTest, ALeftoverThatCannotBeRecoveredStays) {
  recording = {};
  fs::create_directory("disk");
  recorderDies(1, 3, "disk/a.dat");
  fs::remove_all("disk");
  const std::string failure = (dir_ / "disk/a.dat").string() +
                              ": No such file or directory (recovering 3 lines of an earlier run; they stay in ";
  settings.dataFileName = "b.dat";
  try {
    start("ram2");
    ADD_FAILURE() << "started";
  } catch (const PlatformError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(failure, 0), 0u) << e.what();
  }
  EXPECT_FALSE(exists("b.dat"));
  const auto notices = start("ram2", true);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].rfind(failure, 0), 0u) << notices[0];
  EXPECT_EQ(contentOf("ramfile"), lines(1, 3));
  EXPECT_TRUE(exists("ramfile.datafile"));
}

// A live recorder's files are not leftovers.
TEST_F(RamDriveTest, ALiveRecordersFilesAreLeftAlone) {
  periods(1, 2);
  SessionSettings second = settings;
  second.dataFileName = "other.dat";
  std::vector<std::string> notices;
  RecordingState other = startRecording(second, {"ram2", "shm"}, false, notices);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(contentOf("ramfile"), lines(1, 2));
  EXPECT_EQ(contentOf("96042314.dat"), "");
}

}  // namespace
}  // namespace wx
