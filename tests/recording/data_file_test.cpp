#include "recording/data_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/files.h"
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
    recording.target = "96042314.dat";
    m.channelMean = {0, 987.6f, 17.4f, 55.0f, -3.2f, 1013.2f, 0.4f, 100.0f, 12.3f};
    m.windSpeed = 3.5f;
    channels.channelCount = 2;
  }
  void write(float period, const std::string& time = "14:07:55") {
    writePeriodLine(recording, period, time, clock, settings, channels, m);
  }

  test::FakeClock clock;
  SessionSettings settings;
  ChannelTable channels;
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
    EXPECT_EQ(contentOf("96042314.dat"), line + "\r\n");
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
    EXPECT_EQ(contentOf("96042314.dat"), std::string("04-23-1996  14:07:55") + c.fields + "\r\n");
  }
  // The marker stays in the record for the chart and the table.
  settings.measureWindSpeed = false;
  write(1);
  EXPECT_FLOAT_EQ(m.windSpeed, -99.9f);
}

TEST_F(DataFileTest, FirstPeriodEmptiesALeftoverFileAndLaterPeriodsAppend) {
  put("96042314.dat", "line of an earlier run\r\n");
  write(1, "14:07:55");
  write(2, "14:11:55");
  write(3, "14:15:55");
  EXPECT_EQ(contentOf("96042314.dat"),
            "04-23-1996  14:07:55  987.6   17.4   3.5\r\n"
            "04-23-1996  14:11:55  987.6   17.4   3.5\r\n"
            "04-23-1996  14:15:55  987.6   17.4   3.5\r\n");
  EXPECT_TRUE(recording.lineWritten);
}

TEST_F(DataFileTest, AppendCreatesAMissingFile) {
  write(7);
  EXPECT_EQ(contentOf("96042314.dat"), "04-23-1996  14:07:55  987.6   17.4   3.5\r\n");
}

TEST_F(DataFileTest, TheComposedNameIsKeptAcrossAnHourChange) {
  recording.target = recordingTarget(settings, "");
  clock.set(14, 59, 30);
  write(1, clock.timeOfDay());
  clock.set(15, 0, 10);
  write(2, clock.timeOfDay());
  EXPECT_EQ(entries(), std::set<std::string>{"96042314.dat"});
  EXPECT_EQ(contentOf("96042314.dat"),
            "04-23-1996  14:59:30  987.6   17.4   3.5\r\n"
            "04-23-1996  15:00:10  987.6   17.4   3.5\r\n");
}

TEST_F(DataFileTest, TargetFollowsTheAnswers) {
  struct Case {
    const char* name;
    bool ram;
    std::optional<std::string> target;
  };
  const Case cases[] = {
      {"n", true, std::nullopt},
      {"n", false, std::nullopt},
      {"N", false, "N"},  // only the lower-case n means no
      {"x.dat", false, "x.dat"},
      {"x.dat", true, "ramfile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.ram ? " ram" : " disk"));
    settings.dataFileName = c.name;
    settings.useRamDrive = c.ram;
    EXPECT_EQ(recordingTarget(settings, "ramfile"), c.target);
  }
  EXPECT_TRUE(entries().empty());  // deriving the target writes nothing
}

TEST_F(DataFileTest, DefaultRamDriveFileIsOursOnTheRamFileSystem) {
  settings.useRamDrive = true;
  auto target = recordingTarget(settings, "");
  ASSERT_TRUE(target);
  EXPECT_EQ(*target, "/dev/shm/wx42-" + std::to_string(::geteuid()) + "/temp");
}

TEST_F(DataFileTest, NoFileAtAllWhenRecordingIsOff) {
  settings.dataFileName = "n";
  settings.useRamDrive = true;
  recording.target = recordingTarget(settings, "ramfile");
  write(1);
  write(2);
  EXPECT_TRUE(entries().empty());
  EXPECT_FALSE(recording.lineWritten);
}

TEST_F(DataFileTest, WriteErrorsNameTheFileAndTheReason) {
  put("plain", "x");
  struct Case {
    std::string target;
    std::string message;
  };
  const Case cases[] = {
      {"/dev/full", "/dev/full: No space left on device"},
      {"plain/96042314.dat", "plain/96042314.dat: Not a directory"},
      {"missing/96042314.dat", "missing/96042314.dat: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    recording.target = c.target;
    for (float period : {1.0f, 2.0f}) {
      try {
        write(period);
        ADD_FAILURE() << "no error";
      } catch (const PlatformError& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
      }
    }
    EXPECT_FALSE(recording.lineWritten);
  }
}

TEST_F(DataFileTest, UnwritableDirectoryIsAnError) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  std::filesystem::create_directory("locked");
  std::filesystem::permissions("locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  recording.target = "locked/96042314.dat";
  EXPECT_THROW(write(1), PlatformError);
  std::filesystem::permissions("locked", std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace wx
