// Bad station files as they arrive at start-up, read from disk: each is either
// refused with one line that names the file and the fault, or read the way the
// station's files have always been read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <string>
#include <thread>

#include "base/errors.h"
#include "config/calibration.h"
#include "config/scratch_dir.h"
#include "config/station.h"

namespace wx {
namespace {

const std::string kLine = "1tLuft  \xF8" "C    14\r\n";
const std::string kParameters = "1,6,3,0,0.138,-3.3\r\n";

std::string allByteValues() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// The first count numbers 1, 2, 3, ... one a line.
std::string numbers(int count) {
  std::string text;
  for (int k = 1; k <= count; ++k) text += std::to_string(k) + "\r\n";
  return text;
}

std::string lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += kLine;
  return text;
}

void expectOneLine(const std::string& message) {
  EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
}

struct ConfigCase {
  const char* what;
  std::string bytes;
  std::string refusal;  // the whole message; empty when the file is read
  std::function<void(const StationConfiguration&)> check = {};
};

TEST(BadConfigurationFile, RefusedWithOneLineOrReadAsWritten) {
  const ConfigCase cases[] = {
      {"empty", "", "1.cfg: ends before the channel count"},
      {"only blanks and line ends", "  \r\n\r\n\t\n", "1.cfg: ends before the channel count"},
      {"binary from its first byte", allByteValues(),
       "1.cfg: the channel count: not a number: \"\\x00\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\""},
      {"binary image", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
       "1.cfg: the channel count: not a number: \"\x89PNG\""},
      // Channel lines take any bytes; the parameters behind them are numbers.
      {"binary after the count", "1\r\n" + std::string("\0\x01\x02\xFF\xFE", 5) + "\r\n" + std::string("\0\0\0\0", 4),
       "1.cfg: the temperature channel (parameter 1 of 6): not a number: \"\\x00\\x00\\x00\\x00\""},
      {"cut after the count", "8\r\n", "1.cfg: ends before channel line 1"},
      {"cut in the channel lines", "8\r\n" + kLine + kLine, "1.cfg: ends before channel line 3"},
      {"cut inside a channel line", "2\r\n" + kLine + "2fFeu", "1.cfg: ends before the temperature channel (parameter 1 of 6)"},
      {"cut in the parameters", "1\r\n" + kLine + "1,6,3,0,0.138",
       "1.cfg: ends before the pressure correction (parameter 6 of 6)"},
      {"cut after a comma", "1\r\n" + kLine + "1,6,3,", "1.cfg: ends before the offset value (parameter 4 of 6)"},
      {"nine channels", "9\r\n" + lines(9) + kParameters, "1.cfg: the channel count is 9, not a whole number from 0 to 8"},
      {"a huge channel count", "1e9\r\n", "1.cfg: the channel count is 1e+09, not a whole number from 0 to 8"},
      {"a negative channel count", "-1\r\n", "1.cfg: the channel count is -1, not a whole number from 0 to 8"},
      {"a channel count with a fraction", "8.5\r\n", "1.cfg: the channel count is 8.5, not a whole number from 0 to 8"},
      {"a channel count that is not a number", "nan\r\n", "1.cfg: the channel count: not a number: \"nan\""},
      {"unknown type letters", "3\r\n1xFremd x      5\r\n2TLuft  C     14\r\n3 Leer         7\r\n" + kParameters, "",
       [](const StationConfiguration& c) {
         EXPECT_EQ(c.channels.channelCount, 3);
         EXPECT_EQ(c.channels.channels[1].type, 'x');
         EXPECT_EQ(c.channels.channels[2].type, 'T');  // the letters are not case-folded
         EXPECT_EQ(c.channels.channels[3].type, ' ');
         // None of them converts, averages specially or is charted.
         for (int i = 1; i <= 3; ++i) EXPECT_EQ(c.channels.channels[i].kind, &kUnknownChannelKind) << i;
         EXPECT_EQ(c.channels.channels[1].name, "Fremd ");
         EXPECT_EQ(c.channels.channels[2].colour, 14);
         EXPECT_EQ(c.channels.pressureChannel, 0);
         EXPECT_EQ(c.channels.windDirectionChannel, 0);
       }},
      {"colours outside 0-15",
       "4\r\n1tLuft  C     99\r\n2tLuft  C     -3\r\n3tLuft  C     16\r\n4tLuft  C    2x\r\n" + kParameters, "",
       [](const StationConfiguration& c) {
         // Kept as written; the console takes them modulo 16.
         EXPECT_EQ(c.channels.channels[1].colour, 99);
         EXPECT_EQ(c.channels.channels[2].colour, -3);
         EXPECT_EQ(c.channels.channels[3].colour, 16);
         EXPECT_EQ(c.channels.channels[4].colour, 2);  // digits up to the first that is not one
       }},
      {"NUL bytes inside a channel line", "1\r\n" + std::string("1t\0uft  C \0   14\r\n", 18) + kParameters, "",
       [](const StationConfiguration& c) {
         EXPECT_EQ(c.channels.channels[1].name, std::string("\0uft  ", 6));
         EXPECT_EQ(c.channels.channels[1].colour, 14);
       }},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    test::ScratchDir::write("1.cfg", c.bytes);
    try {
      const StationConfiguration config = readStationConfiguration("1.cfg");
      EXPECT_EQ(c.refusal, "") << "read, but should be refused";
      if (c.check) c.check(config);
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.what(), c.refusal);
      expectOneLine(e.what());
    }
  }
}

struct TableCase {
  const char* what;
  std::string bytes;
  std::string refusal;  // the whole message; empty when the tables are read
  std::function<void(const CalibrationTable&)> check = {};
};

TEST(BadCalibrationTable, RefusedWithOneLineOrReadAsWritten) {
  const float largest = std::numeric_limits<float>::max();
  const TableCase cases[] = {
      {"empty", "", "kty.tab: too few numbers: 0 of 256"},
      {"binary", allByteValues(), "kty.tab: number 1 of 256: not a number: \"\\x00\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\""},
      {"255 numbers", numbers(255), "kty.tab: too few numbers: 255 of 256"},
      {"text among the numbers", "1 2 drei\r\n" + numbers(253), "kty.tab: number 3 of 256: not a number: \"drei\""},
      {"a number with a unit", "20.5\xF8" "C\r\n" + numbers(255), "kty.tab: number 1 of 256: not a number: \"20.5\xF8" "C\""},
      {"a decimal comma", "20,5\r\n" + numbers(255), "",  // two numbers, as the comma separates them
       [](const CalibrationTable& t) {
         EXPECT_EQ(t.entries[1], 20);
         EXPECT_EQ(t.entries[2], 5);
         EXPECT_EQ(t.entries[3], 1);
       }},
      {"nan", numbers(9) + "nan\r\n" + numbers(246), "kty.tab: number 10 of 256: not a number: \"nan\""},
      {"NaN", "NaN\r\n" + numbers(255), "kty.tab: number 1 of 256: not a number: \"NaN\""},
      {"inf", "inf\r\n" + numbers(255), "kty.tab: number 1 of 256: not a number: \"inf\""},
      {"-infinity", "-infinity\r\n" + numbers(255), "kty.tab: number 1 of 256: not a number: \"-infinity\""},
      {"beyond single precision", "1e39\r\n" + numbers(255), "kty.tab: number 1 of 256: not a number: \"1e39\""},
      {"beyond double precision", "1e400\r\n" + numbers(255), "kty.tab: number 1 of 256: not a number: \"1e400\""},
      {"huge and negative within single precision", "3.4028234e38 -3.4028234e38 -40 -0 1e-50\r\n" + numbers(251), "",
       [largest](const CalibrationTable& t) {
         EXPECT_EQ(t.entries[1], largest);
         EXPECT_EQ(t.entries[2], -largest);
         EXPECT_EQ(t.entries[3], -40);
         EXPECT_EQ(t.entries[4], 0);
         EXPECT_EQ(t.entries[5], 0);  // below the smallest float
       }},
      {"more than 256 numbers", numbers(300), "",
       [](const CalibrationTable& t) {
         EXPECT_EQ(t.entries[0], 0);
         EXPECT_EQ(t.entries[256], 256);
       }},
      // Nothing after the 256th number is looked at.
      {"text after the 256th number", numbers(256) + "Ende der Tabelle\r\n\x1A", "",
       [](const CalibrationTable& t) { EXPECT_EQ(t.entries[256], 256); }},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    test::ScratchDir::copyStation();
    test::ScratchDir::write("kty.tab", c.bytes);
    try {
      const CalibrationTables tables = readCalibrationTables();
      EXPECT_EQ(c.refusal, "") << "read, but should be refused";
      if (c.check) c.check(tables.ktyTable);
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.what(), c.refusal);
      expectOneLine(e.what());
    }
  }
}

// A file named by mistake: something large, a device that never ends, a FIFO.
// Each either ends with one line naming the file or is read like the file it
// stands for; none may fill the memory or keep the program waiting at the open.
enum class Outcome { Read, TooLarge, ReadAsEmpty };

struct SourceCase {
  const char* what;
  // Puts the source in place under the name, given the bytes of a valid file.
  std::function<void(const std::string& name, const std::string& valid)> make;
  Outcome outcome;
};

constexpr std::size_t kMegabyte = 1048576;

std::string padded(const std::string& bytes, std::size_t size) { return bytes + std::string(size - bytes.size(), ' '); }

// Runs the read in the background and gives it 5 s. A read stuck at the open
// or at a read is released by opening the FIFO for writing and closing it, so
// a hang fails the test instead of holding up the run.
template <typename Read>
void readWithinSeconds(Read read, const std::string& name) {
  auto result = std::async(std::launch::async, read);
  if (result.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    ADD_FAILURE() << "still reading after 5 s";
    const int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  result.get();
}

TEST(StationFileSources, LargeEndlessOrWaitingFilesAreRefusedOrRead) {
  const SourceCase cases[] = {
      {"exactly 1 MB",
       [](const std::string& name, const std::string& valid) {
         test::ScratchDir::write(name, padded(valid, kMegabyte));
       },
       Outcome::Read},
      {"1 MB and one byte",
       [](const std::string& name, const std::string& valid) {
         test::ScratchDir::write(name, padded(valid, kMegabyte + 1));
       },
       Outcome::TooLarge},
      {"a link to /dev/zero",
       [](const std::string& name, const std::string&) { std::filesystem::create_symlink("/dev/zero", name); },
       Outcome::TooLarge},
      // The user's own links are followed.
      {"a link to the file",
       [](const std::string& name, const std::string& valid) {
         test::ScratchDir::write("elsewhere", valid);
         std::filesystem::create_symlink("elsewhere", name);
       },
       Outcome::Read},
      {"a FIFO nobody writes",
       [](const std::string& name, const std::string&) { ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); },
       Outcome::ReadAsEmpty},
      // Held open from before the read and written only once it waits: the
      // read waits for the data instead of finding none yet.
      {"a FIFO written late",
       [](const std::string& name, const std::string& valid) {
         ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
         const int fd = ::open(name.c_str(), O_RDWR);
         ASSERT_GE(fd, 0);
         std::thread([fd, valid] {
           std::this_thread::sleep_for(std::chrono::milliseconds(200));
           EXPECT_EQ(::write(fd, valid.data(), valid.size()), static_cast<ssize_t>(valid.size()));
           ::close(fd);
         }).detach();
       },
       Outcome::Read},
  };
  for (const SourceCase& c : cases) {
    for (const bool table : {false, true}) {
      const std::string name = table ? "kty.tab" : "1.cfg";
      SCOPED_TRACE(std::string(c.what) + " as " + name);
      test::ScratchDir dir;
      if (table) test::ScratchDir::copyStation();
      std::filesystem::remove(name);
      c.make(name, table ? numbers(256) : "1\r\n" + kLine + kParameters);
      std::string refusal;
      if (c.outcome == Outcome::TooLarge) refusal = name + ": larger than 1 MB, not a station file";
      if (c.outcome == Outcome::ReadAsEmpty)
        refusal = table ? "kty.tab: too few numbers: 0 of 256" : "1.cfg: ends before the channel count";
      readWithinSeconds(
          [&] {
            try {
              if (table) {
                EXPECT_EQ(readCalibrationTables().ktyTable.entries[256], 256);
              } else {
                EXPECT_EQ(readStationConfiguration(name).parameters.pressureCorrection, -3.3f);
              }
              EXPECT_EQ(refusal, "") << "read, but should be refused";
            } catch (const PlatformError& e) {
              EXPECT_EQ(e.what(), refusal);
              expectOneLine(e.what());
            }
          },
          name);
    }
  }
}

}  // namespace
}  // namespace wx
