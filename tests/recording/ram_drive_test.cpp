#include "recording/ram_drive.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/errors.h"
#include "recording/temp_dir.h"
#include "support/fakes.h"

namespace wx {
namespace {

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
    recording.target = recordingTarget(settings, "ramfile");
  }
  // Writes the line of a period whose only mean is its own number.
  void period(float number, RecordingState& state) {
    m.channelMean[1] = number;
    writePeriodLine(state, number, "12:00:00", clock, settings, channels, m);
  }
  void period(float number) { period(number, recording); }
  static std::string line(int number) {
    std::string mean = std::to_string(number) + ".0";
    return "04-23-1996  12:00:00" + std::string(7 - mean.size(), ' ') + mean + "   0.0\r\n";
  }
  static std::string lines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += line(i);
    return text;
  }
  // A copy whose destination cannot be written.
  void failCopy() {
    settings.dataFileName = "missing/96042314.dat";
    EXPECT_THROW(safetyCopy(recording, settings), PlatformError);
    settings.dataFileName = "96042314.dat";
  }

  test::FakeClock clock;
  SessionSettings settings;
  ChannelTable channels;
  MeasurementState m;
  RecordingState recording;
  AcquisitionCounters counters;
  Console console;
};

TEST_F(RamDriveTest, CopyCarriesEveryLineWithItsLineEnd) {
  struct Case {
    const char* what;
    std::string source, copy;
  };
  const Case cases[] = {
      {"whole lines", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"last line without line end", "a\r\nb", "a\r\nb\r\n"},
      {"empty file", "", ""},
  };
  recording.lineWritten = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("ramfile", c.source);
    put("96042314.dat", "an older, longer copy\r\nof something\r\n");
    EXPECT_TRUE(safetyCopy(recording, settings));
    EXPECT_EQ(contentOf("96042314.dat"), c.copy);
    EXPECT_EQ(contentOf("ramfile"), c.source);
  }
}

TEST_F(RamDriveTest, CopyTwiceGivesTheSameCopyAndLeavesTheCountAlone) {
  for (int p = 1; p <= 3; ++p) period(static_cast<float>(p));
  counters.safetyCopyCount = 17;
  EXPECT_TRUE(safetyCopy(recording, settings));
  EXPECT_TRUE(safetyCopy(recording, settings));
  EXPECT_EQ(contentOf("96042314.dat"), lines(1, 3));
  EXPECT_EQ(counters.safetyCopyCount, 17);
  EXPECT_EQ(entries(), (std::set<std::string>{"96042314.dat", "ramfile"}));
}

TEST_F(RamDriveTest, AutomaticCopyAtThe360thCallCountingTheStartUpValueSet) {
  countAcquisitionCall(counters, recording, settings);  // the start-up value set
  for (int p = 1; p <= 358; ++p) {
    countAcquisitionCall(counters, recording, settings);  // acquisition of period p
    period(static_cast<float>(p));
  }
  EXPECT_FALSE(exists("96042314.dat"));
  EXPECT_EQ(counters.safetyCopyCount, 359);
  countAcquisitionCall(counters, recording, settings);  // period 359, before its line
  EXPECT_EQ(counters.safetyCopyCount, 0);
  EXPECT_EQ(contentOf("96042314.dat"), lines(1, 358));
}

TEST_F(RamDriveTest, WithoutRamDriveOrRecordingTheCountGoesOnAndNeverCopies) {
  for (const char* name : {"96042314.dat", "n"}) {
    SCOPED_TRACE(name);
    settings.dataFileName = name;
    settings.useRamDrive = std::string(name) == "n";
    recording = {std::string("ramfile"), true, false};
    put("ramfile", line(1));
    counters.safetyCopyCount = 0;
    for (int i = 0; i < 800; ++i) countAcquisitionCall(counters, recording, settings);
    EXPECT_EQ(counters.safetyCopyCount, 800);
    EXPECT_FALSE(safetyCopy(recording, settings));
    EXPECT_EQ(entries(), std::set<std::string>{"ramfile"});
  }
}

TEST_F(RamDriveTest, StopKeyShowsTheMessageCopiesAndEnds) {
  for (int p = 1; p <= 2; ++p) period(static_cast<float>(p));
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
}

TEST_F(RamDriveTest, StopKeyWithoutRamDriveOrRecordingEndsAtOnce) {
  struct Case {
    const char* name;
    bool ram;
  };
  for (const Case& c : {Case{"96042314.dat", false}, Case{"n", true}}) {
    SCOPED_TRACE(c.name);
    settings.dataFileName = c.name;
    settings.useRamDrive = c.ram;
    // A target that would fail if anything touched it.
    recording = {std::string("missing/ramfile"), true, false};
    console.print("kept");
    EXPECT_THROW(transferAndExit(console, recording, settings), ProgramEnd);
    EXPECT_EQ(console.rowText(1).substr(0, 4), "kept");
    EXPECT_TRUE(entries().empty());
  }
}

// The restart path copies before the new run's first line empties the RAM-drive
// file; without that copy the lines since the last copy were gone.
TEST_F(RamDriveTest, RestartCopiesTheRunBeforeTheNextRunEmptiesTheRamFile) {
  for (int p = 1; p <= 3; ++p) period(static_cast<float>(p));
  finalCopy(recording, settings);

  RecordingState next;
  next.target = recordingTarget(settings, "ramfile");
  period(1, next);
  EXPECT_EQ(contentOf("ramfile"), line(1));
  EXPECT_EQ(contentOf("96042314.dat"), lines(1, 3));
}

// An error, Ctrl-C or a closed window end the program through the end hook,
// which makes the last copy as the stop key does.
TEST_F(RamDriveTest, EndHookMakesTheLastCopy) {
  for (int p = 1; p <= 3; ++p) period(static_cast<float>(p));
  ASSERT_TRUE(safetyCopy(recording, settings));
  period(4);
  period(5);
  finalCopy(recording, settings);
  EXPECT_EQ(contentOf("96042314.dat"), lines(1, 5));
}

TEST_F(RamDriveTest, EndHookCopiesAfterAFailedLineWriteButNotAfterAFailedCopy) {
  period(1);
  period(2);
  recording.target = "/dev/full";
  EXPECT_THROW(period(3), PlatformError);
  recording.target = "ramfile";
  finalCopy(recording, settings);
  EXPECT_EQ(contentOf("96042314.dat"), lines(1, 2));

  period(3);
  failCopy();
  EXPECT_TRUE(recording.copyFailed);
  settings.dataFileName = "missing/96042314.dat";
  EXPECT_NO_THROW(finalCopy(recording, settings));
}

// Before this run's first line the RAM-drive file holds nothing of this run:
// copying it would put an earlier run's lines over this run's data file, or fail
// for want of a file.
TEST_F(RamDriveTest, NothingToCopyBeforeTheRunsFirstLine) {
  put("96042314.dat", "this run's name, an earlier run's copy\r\n");
  for (bool ramFileLeft : {true, false}) {
    SCOPED_TRACE(ramFileLeft ? "earlier RAM-drive file" : "no RAM-drive file");
    if (ramFileLeft) put("ramfile", "an earlier run's line\r\n");
    else std::filesystem::remove("ramfile");

    EXPECT_FALSE(safetyCopy(recording, settings));  // "z"
    counters.safetyCopyCount = 359;
    EXPECT_NO_THROW(countAcquisitionCall(counters, recording, settings));
    EXPECT_EQ(counters.safetyCopyCount, 0);
    EXPECT_NO_THROW(finalCopy(recording, settings));
    console.textScreen();
    EXPECT_THROW(transferAndExit(console, recording, settings), ProgramEnd);  // "s"
    EXPECT_EQ(console.rowText(20).find("Umspeicherung"), std::string::npos);

    EXPECT_EQ(contentOf("96042314.dat"), "this run's name, an earlier run's copy\r\n");
  }
}

// The copy goes to a new file that replaces the data file whole: the old data
// file is never emptied in place.
TEST_F(RamDriveTest, CopyReplacesTheDataFileWhole) {
  for (int p = 1; p <= 2; ++p) period(static_cast<float>(p));
  ASSERT_TRUE(safetyCopy(recording, settings));
  std::filesystem::create_hard_link("96042314.dat", "reader-still-open");
  period(3);
  ASSERT_TRUE(safetyCopy(recording, settings));
  EXPECT_EQ(contentOf("96042314.dat"), lines(1, 3));
  EXPECT_EQ(contentOf("reader-still-open"), lines(1, 2));
  EXPECT_EQ(entries(), (std::set<std::string>{"96042314.dat", "ramfile", "reader-still-open"}));
}

TEST_F(RamDriveTest, CopyThatFailsMidwayLeavesTheLastCopyWhole) {
  for (int p = 1; p <= 2; ++p) period(static_cast<float>(p));
  ASSERT_TRUE(safetyCopy(recording, settings));
  for (int p = 3; p <= 40; ++p) period(static_cast<float>(p));

  // A child process whose file size limit stops the copy part way, as a full
  // disk would.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{300, 300};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      safetyCopy(recording, settings);
    } catch (const PlatformError&) {
      ::_exit(0);
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the copy did not fail";
  EXPECT_EQ(contentOf("96042314.dat"), lines(1, 2));
  EXPECT_EQ(entries(), (std::set<std::string>{"96042314.dat", "ramfile"}));
}

}  // namespace
}  // namespace wx
