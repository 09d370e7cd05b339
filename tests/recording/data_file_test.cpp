#include "recording/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/errors.h"
#include "os/files.h"
#include "recording/temp_dir.h"
#include "support/fakes.h"

namespace wx {
namespace {

class DataFileTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    clock.day = "04-23-1996";
    settings.dataFileName = "96042314.dat";
    settings.measureWindSpeed = true;
    start();
    m.channelMean = {0, 987.6f, 17.4f, 55.0f, -3.2f, 1013.2f, 0.4f, 100.0f, 12.3f};
    m.windSpeed = 3.5f;
    channels.channelCount = 2;
  }
  // The period closed at the clock's date and the time given, and its line written.
  void write(float period, const std::string& time = "14:07:55") {
    const PeriodResult r = closePeriod({settings, channels, parameters, m, counters, pressure, period, 0},
                                       {clock.date(), time, 0, 0});
    writePeriodLine(recording, settings, dataLine(r));
  }
  // A new run with the settings as they stand; its RAM-drive files in "shm".
  std::vector<std::string> start(const std::string& ramDrive = "") {
    std::vector<std::string> notices;
    recording = {};
    recording = startRecording(settings, {ramDrive, "shm"}, false, notices);
    return notices;
  }
  static std::string lastLine(const std::string& path) {
    const std::string all = contentOf(path);
    const auto from = all.rfind('\n', all.size() - 2);
    return all.substr(from == std::string::npos ? 0 : from + 1);
  }

  test::FakeClock clock;
  SessionSettings settings;
  ChannelTable channels;
  StationParameters parameters;
  AcquisitionCounters counters;
  PressureHistory pressure;
  MeasurementState m;
  RecordingState recording;
};

TEST_F(DataFileTest, LineHasItsFixedLayoutForOneToEightChannels) {
  const std::string head = "04-23-1996  14:07:55";
  const std::vector<std::string> bodies = {
      "  987.6   3.5",
      "  987.6   17.4   3.5",
      "  987.6   17.4   55.0   3.5",
      "  987.6   17.4   55.0   -3.2   3.5",
      "  987.6   17.4   55.0   -3.2 1013.2   3.5",
      "  987.6   17.4   55.0   -3.2 1013.2    0.4   3.5",
      "  987.6   17.4   55.0   -3.2 1013.2    0.4  100.0   3.5",
      "  987.6   17.4   55.0   -3.2 1013.2    0.4  100.0   12.3   3.5",
  };
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE(n);
    channels.channelCount = n;
    write(1);
    const std::string line = head + bodies[n - 1];
    EXPECT_EQ(line.size(), static_cast<std::size_t>(26 + 7 * n));
    EXPECT_EQ(lastLine("96042314.dat"), line + "\r\n");
  }
}

TEST_F(DataFileTest, FieldsKeepTheirPicturesAtTheEdges) {
  struct Case {
    const char* what;
    float mean1, mean2;
    bool measureSpeed;
    const char* fields;  // after date and time
  };
  const Case cases[] = {
      {"speed off writes -99.9", 987.6f, 17.4f, false, "  987.6   17.4 -99.9"},
      {"overflow shifts the next fields", 123456.7f, 17.4f, true, "%123456.7   17.4   3.5"},
      {"-1234.5 fills its field", 987.6f, -1234.5f, true, "  987.6-1234.5   3.5"},
      {"below 1 gets a leading 0", 0.4f, -0.4f, true, "    0.4   -0.4   3.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.channelMean[1] = c.mean1;
    m.channelMean[2] = c.mean2;
    m.windSpeed = 3.5f;
    settings.measureWindSpeed = c.measureSpeed;
    write(1);
    EXPECT_EQ(lastLine("96042314.dat"), std::string("04-23-1996  14:07:55") + c.fields + "\r\n");
  }
}

// Lines an earlier run left under the same name (a restart within the hour, the
// same name typed again) are never emptied: they move aside, keeping ".dat".
TEST_F(DataFileTest, AnEarlierFileUnderTheNameMovesAsideAndLinesAppend) {
  recording = {};
  const std::string earlier = "04-23-1996  13:59:55  987.6   17.4   3.5\r\n";
  const std::string stillEarlier = "04-23-1996  12:59:55  987.6   17.4   3.5\r\n";
  put("96042314.dat", earlier);
  put("96042314-1.dat", stillEarlier);
  const auto notices = start();
  EXPECT_EQ(notices, std::vector<std::string>{"96042314.dat already held lines: they were moved to 96042314-2.dat"});
  write(1, "14:07:55");
  write(2, "14:11:55");
  EXPECT_EQ(contentOf("96042314.dat"),
            "04-23-1996  14:07:55  987.6   17.4   3.5\r\n"
            "04-23-1996  14:11:55  987.6   17.4   3.5\r\n");
  EXPECT_EQ(contentOf("96042314-2.dat"), earlier);
  EXPECT_EQ(contentOf("96042314-1.dat"), stillEarlier);
  EXPECT_TRUE(recording.lineWritten);
}

// A data-file name that is another file of the station or of the program is
// refused, compared as files; so is one whose file holds anything but data
// lines, which moving aside would take from its place. The start refuses it
// as well, should it change after the question.
TEST_F(DataFileTest, ADataFileNameThatIsAnotherFileIsRefused) {
  recording = {};
  std::filesystem::create_directories("sub");
  put("1.cfg", "configuration\n");
  put("wx42.log", "2026-12-13T21:40:05+01:00 start\n");
  put("notes.txt", "my notes\r\n");
  put("cut.dat", "04-23-1996  14:07:55  987.6   17.4   3.5\r\n04-23-1996  14:11:55  98");
  put("binary.dat", std::string("04-23-1996  14:07:55\0\1\2", 23));
  put("empty.dat", "");
  std::filesystem::create_symlink("1.cfg", "link.dat");
  const std::vector<OtherFile> others = {{"1.cfg", "the configuration of this run"},
                                         {"wx42.log", "the event log (--log)"},
                                         {"sub/s.txt", "the snapshot (--snapshot)", true},
                                         {"archive.sqlite", "the archive"}};
  struct Case {
    std::string name;
    std::string refusal;  // empty: taken
  };
  const std::vector<Case> cases = {
      {"1.cfg", "1.cfg is the configuration of this run, not a data file"},
      {"./1.cfg", "./1.cfg is the configuration of this run, not a data file"},
      {"sub/../1.cfg", "sub/../1.cfg is the configuration of this run, not a data file"},
      {"link.dat", "link.dat is the configuration of this run, not a data file"},
      {(dir_ / "wx42.log").string(), (dir_ / "wx42.log").string() + " is the event log (--log), not a data file"},
      {"sub/s.txt", "sub/s.txt is the snapshot (--snapshot), not a data file"},  // not written yet
      {"sub/s-007.txt", "sub/s-007.txt is the snapshot (--snapshot), not a data file"},
      {"archive.sqlite", "archive.sqlite is the archive, not a data file"},
      {"notes.txt", "notes.txt holds something other than data lines: it is neither moved aside nor written over"},
      {"binary.dat", "binary.dat holds something other than data lines: it is neither moved aside nor written over"},
      {"cut.dat", ""},  // a last line cut off is still a data file's
      {"empty.dat", ""},
      {"new.dat", ""},
      {"sub/s-x.txt", ""},
      {"s.txt", ""},
      {"/dev/null", ""},  // a device named on purpose
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusedDataFileName(c.name, others).value_or(""), c.refusal);
  }

  settings.dataFileName = "notes.txt";
  EXPECT_THROW(start(), PlatformError);
  EXPECT_EQ(contentOf("notes.txt"), "my notes\r\n");
  EXPECT_FALSE(exists("notes-1.txt"));
}

TEST_F(DataFileTest, TheComposedNameIsKeptAcrossAnHourChange) {
  clock.set(14, 59, 30);
  write(1, clock.timeOfDay());
  clock.set(15, 0, 10);
  write(2, clock.timeOfDay());
  EXPECT_EQ(entries(), std::set<std::string>{"96042314.dat"});
  EXPECT_EQ(contentOf("96042314.dat"),
            "04-23-1996  14:59:30  987.6   17.4   3.5\r\n"
            "04-23-1996  15:00:10  987.6   17.4   3.5\r\n");
}

TEST_F(DataFileTest, WhereTheLinesGo) {
  struct Case {
    const char* name;
    bool ram;
    std::set<std::string> files;  // after two lines
  };
  const Case cases[] = {
      {"n", true, {}},
      {"n", false, {}},
      {"N", false, {"N"}},  // only the lower-case n means no
      {"x.dat", false, {"x.dat"}},
      {"x.dat", true, {"x.dat", "ramfile", "ramfile.datafile"}},  // the data file waits for a copy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.ram ? " ram" : " disk"));
    settings.dataFileName = c.name;
    settings.useRamDrive = c.ram;
    recording = {};
    for (const auto& e : entries()) std::filesystem::remove(e);
    start("ramfile");
    write(1);
    write(2);
    EXPECT_EQ(entries(), c.files);
    if (c.files.count("ramfile")) {
      EXPECT_EQ(contentOf("x.dat"), "");
      EXPECT_EQ(contentOf("ramfile").size(), 2 * 42u);
    } else if (!c.files.empty()) {
      EXPECT_EQ(contentOf(c.name).size(), 2 * 42u);
    }
  }
}

// Recorders of different data files never share a RAM-drive file, and the same
// data file finds its own again after a crash, however its name was typed.
TEST_F(DataFileTest, DefaultRamDriveFileIsNamedAfterTheDataFile) {
  const std::string dir = "/dev/shm/wx42-0";
  const std::string a = defaultRamDriveFile(dir, "a.dat");
  EXPECT_EQ(a.rfind(dir + "/a.dat-", 0), 0u) << a;
  EXPECT_EQ(defaultRamDriveFile(dir, "./a.dat"), a);
  EXPECT_EQ(defaultRamDriveFile(dir, std::filesystem::current_path().string() + "/a.dat"), a);
  EXPECT_NE(defaultRamDriveFile(dir, "b.dat"), a);
  EXPECT_NE(defaultRamDriveFile(dir, "sub/a.dat"), a);
  EXPECT_EQ(defaultRamDriveFile(dir, "we\x81rd name.dat").rfind(dir + "/we_rd_name.dat-", 0), 0u);

  settings.useRamDrive = true;
  std::filesystem::create_directory("shm");
  start();
  const std::string own = "shm/wx42-" + std::to_string(::geteuid());
  struct stat st{};
  ASSERT_EQ(::stat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::exists(defaultRamDriveFile(own, "96042314.dat")));
}

TEST_F(DataFileTest, NoFileAtAllWhenRecordingIsOff) {
  recording = {};
  std::filesystem::remove("96042314.dat");
  settings.dataFileName = "n";
  settings.useRamDrive = true;
  start("ramfile");
  write(1);
  write(2);
  EXPECT_TRUE(entries().empty());
  EXPECT_FALSE(recording.lineWritten);
}

// Whatever keeps the lines from their file shows at the start, before a line
// is due, naming the data file as the operator typed it.
TEST_F(DataFileTest, StartErrorsNameTheFileAndTheReason) {
  recording = {};
  std::filesystem::remove("96042314.dat");
  put("plain", "x");
  ASSERT_EQ(::mkfifo("fifo.dat", 0600), 0);
  struct Case {
    std::string name;
    bool ram;
    std::string message;
  };
  const Case cases[] = {
      {"plain/96042314.dat", false, "plain/96042314.dat: Not a directory"},
      {"missing/96042314.dat", true, "missing/96042314.dat: No such file or directory"},
      {"fifo.dat", false, "fifo.dat: is neither a regular file nor a device"},
      {"fifo.dat", true, "fifo.dat: is neither a regular file nor a device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.dataFileName = c.name;
    settings.useRamDrive = c.ram;
    recording = {};
    try {
      start("ramfile");
      ADD_FAILURE() << "no error";
    } catch (const PlatformError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(entries(), (std::set<std::string>{"plain", "fifo.dat"}));  // nothing made for nothing
  }
}

// A data file that does not take a line, RAM drive off (a full disk, a device
// that refuses): the line is held back, not lost, and the run goes on.
TEST_F(DataFileTest, ALineTheDataFileDoesNotTakeIsHeldBack) {
  settings.dataFileName = "/dev/full";
  start();
  for (float period : {1.0f, 2.0f}) EXPECT_NO_THROW(write(period));
  EXPECT_EQ(recording.files->heldLines, 2u);
  EXPECT_EQ(recording.notice, "/dev/full: No space left on device: 2 lines held in memory");
}

TEST_F(DataFileTest, UnwritableDirectoryIsAnErrorAtTheStart) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  std::filesystem::create_directory("locked");
  put("locked/96042314.dat", "");  // even a file it could append to: a copy needs the directory
  std::filesystem::permissions("locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  settings.dataFileName = "locked/96042314.dat";
  settings.useRamDrive = true;
  recording = {};
  EXPECT_THROW(start("ramfile"), PlatformError);
  std::filesystem::permissions("locked", std::filesystem::perms::owner_all);
  EXPECT_FALSE(exists("ramfile"));
}

}  // namespace
}  // namespace wx
