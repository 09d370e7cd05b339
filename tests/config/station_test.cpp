/*
 * Checks how the text of a station file becomes a channel table and a set of parameters. The text
 * holds a channel count, that many fixed-column channel lines, then six numbers in free layout.
 * Most tests parse strings in memory, and the last two go through a scratch directory to cover a
 * missing file and a real one. Faults must arrive as a PlatformError whose message names the file.
 */
#include "config/station.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "config/scratch_dir.h"

namespace wx {
namespace {

// Six valid numbers to close a file, so that a test can vary the channel lines alone.
const std::string kParameters = "1,1,1,0,0.1,0\r\n";

// Wraps the line in a complete one-channel file and returns slot 1, where the line lands whatever
// code it carries.
ChannelDef singleChannel(const std::string& line) {
  return parseStationConfiguration("x.cfg", "1\r\n" + line + "\r\n" + kParameters).channels.channels[1];
}

TEST(StationConfiguration, ChannelLineColumns) {
  struct Case {
    std::string line;
    float code;
    char type;
    std::string name;
    std::string unit;
    float colour;
  };
  // Columns are one character of code, one of type, six of name and six of unit, with the colour
  // in the last two characters: "3dDruck hPa   07" splits into 3, d, "Druck ", "hPa   " and 7. The
  // literals are split after \xF8 because a following C would be read as another hex digit of the
  // escape.
  const std::vector<Case> cases = {
      {"1tLuft  \xF8" "C    14", 1, 't', "Luft  ", "\xF8" "C    ", 14},
      {"2fFeucht%     10", 2, 'f', "Feucht", "%     ", 10},
      {"3dDruck hPa    7", 3, 'd', "Druck ", "hPa   ", 7},
      {"3dDruck hPa   07", 3, 'd', "Druck ", "hPa   ", 7},
      {"7uAkku  V     15", 7, 'u', "Akku  ", "V     ", 15},
      // Blanks after the colour are dropped before the last two characters are taken.
      {"5hLicht %     11   ", 5, 'h', "Licht ", "%     ", 11},
      // The line starts at its first non-blank character.
      {"   4wWindr.\xF8     15", 4, 'w', "Windr.", "\xF8     ", 15},
      // A code that is no digit reads 0; a line without digits at its end colour 0.
      {"xtName  unit  ab", 0, 't', "Name  ", "unit  ", 0},
      // Short lines give short fields; the last two characters are the whole line.
      {"3d", 3, 'd', "", "", 3},
      {"6tInnen", 6, 't', "Innen", "", 0},
      {"8*Inv   %", 8, '*', "Inv   ", "%", 0},
      // Colours outside 0-15 are kept as written.
      {"1tLuft  C     99", 1, 't', "Luft  ", "C     ", 99},
      {"1tLuft  C     -3", 1, 't', "Luft  ", "C     ", -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ChannelDef def = singleChannel(c.line);
    EXPECT_EQ(def.code, c.code);
    EXPECT_EQ(def.type, c.type);
    EXPECT_EQ(def.name, c.name);
    EXPECT_EQ(def.unit, c.unit);
    EXPECT_EQ(def.colour, c.colour);
  }
}

TEST(StationConfiguration, ReadsTheWholeFile) {
  const std::string text =
      "4\r\n"
      "1tLuft  \xF8" "C    14\r\n"
      "2dDruck hPa   13\r\n"
      "0tBoden \xF8" "C     6\r\n"  // code differs from its line: read all the same
      "4dDruck2hPa    9\r\n"
      "1,2,3,-0.5,0.138,-3.3\r\n";
  // A line's position decides its slot, not its code: the third line has code 0 and still fills
  // slot 3.
  const StationConfiguration config = parseStationConfiguration("x.cfg", text);
  const ChannelTable& t = config.channels;
  EXPECT_EQ(t.channelCount, 4);
  EXPECT_EQ(t.channels[3].code, 0);
  EXPECT_EQ(t.channels[3].type, 't');
  EXPECT_EQ(t.channels[3].name, "Boden ");
  EXPECT_EQ(t.pressureChannel, 4);  // the later "d" line
  // No line has type w, and 0 stands for no such channel, since slots count from 1.
  EXPECT_EQ(t.windDirectionChannel, 0);
  // Slots past the count keep type 0, as does the unused slot 0 below.
  for (int i = 5; i <= kMaxChannels; ++i) EXPECT_EQ(t.channels[i].type, 0) << i;
  EXPECT_EQ(t.channels[0].type, 0);
  EXPECT_EQ(t.channels[0].name, "");

  // The six numbers are taken in file order: three channel numbers, then offset, voltage factor
  // and pressure correction.
  const StationParameters& p = config.parameters;
  EXPECT_EQ(p.temperatureChannel, 1);
  EXPECT_EQ(p.compensationChannel, 2);
  EXPECT_EQ(p.offsetChannel, 3);
  EXPECT_FLOAT_EQ(p.offsetValue, -0.5f);
  EXPECT_FLOAT_EQ(p.voltageFactor, 0.138f);
  EXPECT_FLOAT_EQ(p.pressureCorrection, -3.3f);
}

TEST(StationConfiguration, ParametersReadTheSameInAnyLayout) {
  const std::string channels = "2\r\n1tLuft  C     14\r\n2wWind  C     15\r\n";
  // Commas, blanks and line ends separate alike, also when mixed. The last layout has no line end,
  // so the end of the text must close the last number too.
  const std::vector<std::string> layouts = {
      "1,2,1,0.5,0.138,-3.3\r\n",
      "1 2 1 0.5 0.138 -3.3\r\n",
      "1\r\n2\r\n1\r\n0.5\r\n0.138\r\n-3.3\r\n",
      "1, 2\r\n1 ,0.5\r\n0.138\r\n-3.3",
  };
  for (const std::string& layout : layouts) {
    SCOPED_TRACE(layout);
    const StationConfiguration c = parseStationConfiguration("x.cfg", channels + layout);
    EXPECT_EQ(c.channels.windDirectionChannel, 2);
    EXPECT_EQ(c.parameters.temperatureChannel, 1);
    EXPECT_EQ(c.parameters.compensationChannel, 2);
    EXPECT_EQ(c.parameters.offsetChannel, 1);
    EXPECT_FLOAT_EQ(c.parameters.offsetValue, 0.5f);
    EXPECT_FLOAT_EQ(c.parameters.voltageFactor, 0.138f);
    EXPECT_FLOAT_EQ(c.parameters.pressureCorrection, -3.3f);
  }
}

TEST(StationConfiguration, NoChannelsGoesStraightToTheParameters) {
  // The six values all differ, so a parser that skipped or swallowed one would show it in the
  // first or last parameter.
  const StationConfiguration c = parseStationConfiguration("x.cfg", "0\r\n1,2,3,4,5,6\r\n");
  EXPECT_EQ(c.channels.channelCount, 0);
  EXPECT_EQ(c.parameters.temperatureChannel, 1);
  EXPECT_EQ(c.parameters.pressureCorrection, 6);
}

TEST(StationConfiguration, EmptyLineIsAnEmptyChannel) {
  // The blank line uses up slot 2. If it were skipped, the f line would move to slot 2 and the
  // parameter line would be taken for the third channel.
  const StationConfiguration c =
      parseStationConfiguration("x.cfg", "3\r\n1tLuft  C     14\r\n\r\n3fFeuchte%     10\r\n1,1,1,0,0.1,0\r\n");
  EXPECT_EQ(c.channels.channels[1].type, 't');
  EXPECT_EQ(c.channels.channels[2].type, 0);
  EXPECT_EQ(c.channels.channels[2].code, 0);
  EXPECT_EQ(c.channels.channels[2].colour, 0);
  EXPECT_EQ(c.channels.channels[3].type, 'f');
}

TEST(StationConfiguration, FaultsNameTheFileAndWhatIsWrong) {
  struct Case {
    std::string content;
    std::string says;  // part of the message besides the file name
  };
  const std::string line = "1tLuft  C     14\r\n";
  // Nine channel lines really follow the count of 9, so the count itself is the only fault in this
  // text.
  std::string nine = "9\r\n";
  for (int i = 0; i < 9; ++i) nine += line;
  nine += kParameters;
  // The count 2.5 is followed by two channel lines, so a parser that cut it to 2 would read the
  // file to its end and be caught as accepting it. Rows with an empty says check only the file
  // name, because an empty string is found in any message.
  const std::vector<Case> cases = {
      {nine, "channel count"},
      {"-1\r\n" + kParameters, "channel count"},
      {"2.5\r\n" + line + line + kParameters, "channel count"},
      {"acht\r\n", ""},
      {"", ""},
      {"2\r\n" + line, ""},                   // ends in the channel lines
      {"1\r\n" + line + "1,1,1,0,0.1", ""},   // ends in the parameters
      {"1\r\n" + line + "1,1,x,0,0.1,0", ""}, // not a number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    try {
      parseStationConfiguration("station.cfg", c.content);
      // Reached only when nothing was thrown. It records a failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const PlatformError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("station.cfg"), std::string::npos) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
      // The message has to stay on one line, even though the contents being complained about hold
      // line ends.
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

TEST(StationConfiguration, MissingFileGivesTheSystemsReason) {
  // The new directory is empty, so the file is certain to be missing wherever the tests are
  // started.
  test::ScratchDir dir;
  try {
    readStationConfiguration("fehlt.cfg");
    ADD_FAILURE() << "accepted";
  } catch (const PlatformError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("fehlt.cfg"), std::string::npos) << message;
    EXPECT_NE(message.find("No such file"), std::string::npos) << message;
  }
}

TEST(StationConfiguration, ReadsAFileFromDisk) {
  test::ScratchDir dir;
  // Written in binary mode, so the CR LF pairs and the byte F8 reach the disk unchanged, and the
  // unit read back below must still hold that byte.
  test::ScratchDir::write("a.cfg", "1\r\n1tLuft  \xF8" "C    14\r\n1,1,1,0,0.1,0\r\n");
  const StationConfiguration c = readStationConfiguration("a.cfg");
  EXPECT_EQ(c.channels.channelCount, 1);
  EXPECT_EQ(c.channels.channels[1].unit, "\xF8" "C    ");
}

}  // namespace
}  // namespace wx
