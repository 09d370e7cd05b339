/*
 * Checks that table text becomes the numbers that sensor bytes are converted with, and that bad
 * text or a missing file ends in a PlatformError naming the file. The first tests build text with
 * numbers(), parse it in memory and look values up by byte. The CalibrationFiles tests write four
 * tables to a scratch directory and read them back together, so writeAll() has to run before
 * anything is read or spoiled.
 */
#include "config/calibration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "config/scratch_dir.h"

namespace wx {
namespace {

// The numbers first, first + 1, ... joined by the separator.
std::string numbers(int count, const std::string& separator, float first = 1) {
  // std::to_string writes six decimals, so numbers(3, ",") gives "1.000000,2.000000,3.000000",
  // with no separator at the end.
  std::string text;
  for (int k = 0; k < count; ++k) {
    if (k) text += separator;
    text += std::to_string(first + static_cast<float>(k));
  }
  return text;
}

// Turns the outcome into text: the error's message, or "accepted" if nothing was thrown. An
// exception of another type passes through and fails the test.
std::string messageOf(const std::string& name, const std::string& content) {
  try {
    parseCalibrationTable(name, content);
  } catch (const PlatformError& e) {
    return e.what();
  }
  return "accepted";
}

TEST(CalibrationTable, ByteValueIsTheIndexIntoTheFile) {
  // The first number lands in entry 1, so byte b reads 999 + b: byte 128 gives 1127.
  const CalibrationTable t = parseCalibrationTable("kty.tab", numbers(256, "\r\n", 1000));
  EXPECT_EQ(lookup(t, 0), 0);  // byte 0 is no reading, whatever the file holds
  EXPECT_EQ(lookup(t, 1), 1000);
  EXPECT_EQ(lookup(t, 128), 1127);
  EXPECT_EQ(lookup(t, 255), 1254);
  EXPECT_EQ(t.entries[256], 1255);  // read, but no byte reaches it
}

TEST(CalibrationTable, LayoutsReadTheSame) {
  const CalibrationTable perLine = parseCalibrationTable("a.tab", numbers(256, "\r\n", -20));
  const std::vector<std::string> layouts = {
      numbers(256, ",", -20),
      numbers(256, " ", -20),
      numbers(256, " , ", -20) + "\r\n",
      numbers(256, "\n", -20),
      numbers(256, "\r\n", -20) + "\r\n" + numbers(10, "\r\n", 9999),  // the rest is ignored
  };
  for (const std::string& layout : layouts) {
    const CalibrationTable t = parseCalibrationTable("a.tab", layout);
    EXPECT_EQ(t.entries, perLine.entries) << layout.substr(0, 40);
  }
}

TEST(CalibrationTable, TheLastNumberChangesNoConversion) {
  // Both texts hold 256 numbers and differ in entry 256 alone, which is beyond the highest byte,
  // 255.
  const CalibrationTable a = parseCalibrationTable("a.tab", numbers(255, " ") + " 256");
  const CalibrationTable b = parseCalibrationTable("a.tab", numbers(255, " ") + " -7");
  for (int v = 0; v <= 255; ++v) EXPECT_EQ(lookup(a, static_cast<float>(v)), lookup(b, static_cast<float>(v)));
}

TEST(CalibrationTable, ValuesAreNotRangeTested) {
  const CalibrationTable t = parseCalibrationTable("a.tab", "-40.5 1e5 " + numbers(254, " "));
  EXPECT_FLOAT_EQ(lookup(t, 1), -40.5f);
  EXPECT_FLOAT_EQ(lookup(t, 2), 100000.0f);
}

TEST(CalibrationTable, FaultsNameTheFile) {
  struct Case {
    std::string content;
    std::string says;
  };
  // An empty says is found in any message, so those rows check the file name only. Their bad word
  // is followed by enough numbers to make 256 words, so the count cannot be what is wrong.
  const std::vector<Case> cases = {
      {numbers(255, "\r\n") + "\r\n", "too few numbers"},
      {numbers(255, ","), "too few numbers"},
      {"", "too few numbers"},
      {"1 2 drei " + numbers(253, " "), ""},
      {"nan " + numbers(255, " "), ""},
      {"inf " + numbers(255, " "), ""},
      {"1e999 " + numbers(255, " "), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content.substr(0, 30));
    const std::string message = messageOf("baro.tab", c.content);
    EXPECT_NE(message.find("baro.tab"), std::string::npos) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
  }
}

class CalibrationFiles : public ::testing::Test {
 protected:
  // The tables start at different hundreds, so a value shows which file it came from: byte 255 of
  // baro.tab is 200 + 254 = 454.
  void writeAll() {
    test::ScratchDir::write("kty.tab", numbers(256, "\r\n", 100));
    test::ScratchDir::write("baro.tab", numbers(256, "\r\n", 200));
    test::ScratchDir::write("hyg.tab", numbers(256, "\r\n", 300));
    test::ScratchDir::write("lux.tab", numbers(256, "\r\n", 400));
  }
  std::string failure() {
    try {
      readCalibrationTables();
    } catch (const PlatformError& e) {
      return e.what();
    }
    return "accepted";
  }
  // Built before the test body runs, so the bare file names above land in the temporary directory.
  test::ScratchDir dir;
};

TEST_F(CalibrationFiles, ReadsAllFourFromTheCurrentDirectory) {
  writeAll();
  const CalibrationTables t = readCalibrationTables();
  EXPECT_EQ(lookup(t.ktyTable, 1), 100);
  EXPECT_EQ(lookup(t.baroTable, 255), 454);
  EXPECT_EQ(lookup(t.hygTable, 0), 0);
  EXPECT_EQ(lookup(t.luxTable, 10), 409);
}

TEST_F(CalibrationFiles, MissingFileEndsTheStartUp) {
  writeAll();
  std::filesystem::remove("kty.tab");
  const std::string message = failure();
  EXPECT_NE(message.find("kty.tab"), std::string::npos) << message;
  EXPECT_NE(message.find("No such file"), std::string::npos) << message;
}

TEST_F(CalibrationFiles, ShortFileEndsTheStartUp) {
  writeAll();
  // Replaces the sound table with one that is a single number short.
  test::ScratchDir::write("baro.tab", numbers(255, "\r\n"));
  const std::string message = failure();
  EXPECT_NE(message.find("baro.tab"), std::string::npos) << message;
  EXPECT_NE(message.find("too few numbers"), std::string::npos) << message;
}

TEST_F(CalibrationFiles, MissingFileIsReportedBeforeAShortOne) {
  writeAll();
  // Two faults at once: a reader that opened and parsed the files one by one, kty.tab first, would
  // name kty.tab here.
  test::ScratchDir::write("kty.tab", numbers(10, "\r\n"));
  std::filesystem::remove("lux.tab");
  EXPECT_NE(failure().find("lux.tab"), std::string::npos);
}

}  // namespace
}  // namespace wx
