/*
 * Checks that parseDataLine takes a recorded line apart into date, time, channel values and wind
 * speed, and turns down damaged ones with a reason. Most lines are built with formatPicture, so
 * the parser is held to the layout that the formatter produces, including fields that overflow.
 * Others are typed by hand, because the formatter would not give such faults. A last test reads a
 * line with two overflowed fields among eight channels.
 */
#include "recording/data_lines.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "text/number_format.h"

namespace wx {
namespace {

// A line as wx42 writes it (recording/data_file.cpp), without its CR LF.
std::string writtenLine(const std::vector<float>& means, float wind) {
  // Date, two blanks and time take 20 characters. Each channel adds 7 and the wind speed 6, so a
  // line without overflow is 26 + 7n long: 40 for two channels. The cut-off rows below rely on
  // these positions.
  std::string line = "06-01-2026  11:59:30";
  for (float m : means) line += formatPicture(m, "#####.#");
  return line + formatPicture(wind, "####.#");
}

// A channelCount of -1 leaves the parser to find the number of channels from the line itself. The
// channels and wind of a refused line stay empty and are not compared.
struct Case {
  const char* what;
  std::string text;
  int channelCount;
  bool good;
  std::vector<std::string> channels;
  std::string wind;
};

TEST(DataLinesTest, SplitsLinesByPosition) {
  // A value too wide for its field is written in full behind a "%", which shifts what follows:
  // 123456.7 takes 9 characters instead of 7. So the cut at 33 leaves "%12345" of the second
  // channel, while the cuts at 36 and 38 leave 2 and 4 of the wind speed's 6 characters.
  const std::vector<Case> cases = {
      {"two channels", writtenLine({987.6f, 17.4f}, 3.5f), 2, true, {"987.6", "17.4"}, "3.5"},
      {"count taken from the line", writtenLine({987.6f, 17.4f}, 3.5f), -1, true, {"987.6", "17.4"}, "3.5"},
      {"values filling their fields", writtenLine({-1234.5f, 12345.6f}, 1494.5f), 2, true,
       {"-1234.5", "12345.6"}, "1494.5"},
      {"no value", writtenLine({-99.9f, 0.4f}, -99.9f), 2, true, {"-99.9", "0.4"}, "-99.9"},
      {"overflow in the middle", writtenLine({0.5f, -123453.2f, 256.4f}, 3.0f), 3, true,
       {"0.5", "-123453.2", "256.4"}, "3.0"},
      {"overflow, count from the line", writtenLine({0.5f, -123453.2f, 100000.0f}, 3.0f), -1, true,
       {"0.5", "-123453.2", "100000.0"}, "3.0"},
      {"overflowed wind speed", writtenLine({1.0f}, 123456.7f), -1, true, {"1.0"}, "123456.7"},
      {"overflowed wind speed, count known", writtenLine({1.0f}, 12345.0f), 1, true, {"1.0"}, "12345.0"},
      {"an overflow that is no number", writtenLine({1.0f, std::numeric_limits<float>::quiet_NaN()}, 2.0f), 2, true,
       {"1.0", "nan"}, "2.0"},
      {"eight channels", writtenLine({1, 2, 3, 4, 5, 6, 7, 8}, 9), -1, true,
       {"1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0", "8.0"}, "9.0"},
      {"nine channels", writtenLine({1, 2, 3, 4, 5, 6, 7, 8, 9}, 9), -1, false, {}, ""},
      {"a channel fewer than configured", writtenLine({987.6f}, 3.5f), 2, false, {}, ""},
      {"a channel more than configured", writtenLine({987.6f, 17.4f, 1.0f}, 3.5f), 2, false, {}, ""},
      {"cut off in a field", writtenLine({987.6f, 17.4f}, 3.5f).substr(0, 36), -1, false, {}, ""},
      {"cut off in the wind speed", writtenLine({987.6f, 17.4f}, 3.5f).substr(0, 38), 2, false, {}, ""},
      {"cut off in an overflow", writtenLine({1.0f, 123456.7f}, 2.0f).substr(0, 33), 2, false, {}, ""},
      {"no channels", "06-01-2026  11:59:30   3.5", -1, true, {}, "3.5"},
      {"too short for any line", "06-01-2026  11:59:30  3.5", -1, false, {}, ""},
      {"bad date", "13-01-2026  11:59:30  987.6   3.5", 1, false, {}, ""},
      {"29 February of a year without it", "02-29-2026  11:59:30  987.6   3.5", 1, false, {}, ""},
      {"bad time", "06-01-2026  24:00:00  987.6   3.5", 1, false, {}, ""},
      {"a field that is no number", "06-01-2026  11:59:30  98x.6   3.5", 1, false, {}, ""},
      {"two decimals", "06-01-2026  11:59:30  98.76   3.5", 1, false, {}, ""},
      {"a blank field", "06-01-2026  11:59:30         3.5", 1, false, {}, ""},
      {"a number with a leading zero", "06-01-2026  11:59:30  087.6   3.5", 1, false, {}, ""},
      {"a tab among the blanks", "06-01-2026  11:59:30\t 987.6   3.5", 1, false, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": \"" + c.text + "\"");
    // Fresh for each row, so neither values nor a reason can carry over from the row before.
    DataLine line;
    std::string why;
    const bool good = parseDataLine(c.text, c.channelCount, line, why);
    ASSERT_EQ(good, c.good) << why;
    // For a refused line only the presence of a reason is checked, not its wording, nor what the
    // parser left in line.
    if (!good) {
      EXPECT_FALSE(why.empty());
      continue;
    }
    // One date and time serve for all accepted rows, so a new good row must use them too.
    EXPECT_EQ(line.date, "06-01-2026");
    EXPECT_EQ(line.time, "11:59:30");
    EXPECT_EQ(line.channels, c.channels);
    EXPECT_EQ(line.windSpeed, c.wind);
  }
}

// The lines of a real recording with overflowed fields (the replay case
// "overflow"): eight channels, two of them wider than their fields.
TEST(DataLinesTest, ReadsRecordedOverflowLine) {
  DataLine line;
  std::string why;
  // 87 characters rather than the 82 of eight regular channels: the two overflows take 10 and 9
  // instead of 7 each.
  const std::string text = "06-01-2026  11:59:30    0.5   28.5%-123453.2  256.4   37.0   16.2%100000.0  965.4 -99.9";
  ASSERT_TRUE(parseDataLine(text, 8, line, why)) << why;
  // Values are compared as text, without the padding and the "%" mark, so the written digits must
  // come through unchanged.
  const std::vector<std::string> expected = {"0.5", "28.5", "-123453.2", "256.4", "37.0", "16.2", "100000.0", "965.4"};
  EXPECT_EQ(line.channels, expected);
  EXPECT_EQ(line.windSpeed, "-99.9");
}

}  // namespace
}  // namespace wx
