// The settings file: key = value lines for the set-up questions and the
// options, refused with the file, the line and what would be taken whenever a
// line is not what it seems.
#include "app/settings_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "screen/console.h"

namespace wx {
namespace {

// Gives back the text to be typed at the question, or nullopt for a value that is not taken. The
// refusal then quotes the question's own list of what is allowed, so port = 3 ends as "3" is not 1
// or 2.
std::optional<std::string> digit(std::string_view v) {
  if (v == "1" || v == "2") return std::string(v);
  return std::nullopt;
}
// Takes any value, so the refusal of the euro sign at data_file below cannot come from here: it
// comes from the conversion to the screen's characters.
std::optional<std::string> text(std::string_view v) { return std::string(v); }

// Questions of a small dialog: a yes/no one, a number and a text.
const SetupQuestion kQuestions[] = {
    {"test_run", "Testlauf:", true, yesNoAnswer, kYesNoAllowed},
    {"port", "Port (1):", false, digit, "1 or 2"},
    {"data_file", "Datei:", false, text, "a file name"},
};
const ProgramInfo kInfo{"wx42", "records", true, kQuestions};

// The name garden.conf only has to turn up in the messages; the content is handed over as a string
// and no file is read.
SettingsFile parse(const std::string& content) { return parseSettings("garden.conf", content, kInfo); }

// Content that is accepted gives an empty string, which matches none of the expected messages, so
// a case that wrongly parses fails too. An exception of another type goes through and fails the
// test.
std::string errorOf(const std::string& content) {
  try {
    parse(content);
  } catch (const SettingsError& e) {
    return e.what();
  }
  return "";
}

TEST(SettingsFile, AnswersAndOptionsAreTaken) {
  const SettingsFile f = parse(
      "# a station in the garden\r\n"
      "\r\n"
      "  test_run = YES   # a comment after a blank\r\n"
      "port=2\r\n"
      "data_file = \"M\xC3\xA4rz #1.dat\"  # in quotes: the # and the UTF-8 letter stay\r\n"
      "com1 = /dev/serial/by-id/usb-FTDI#1\r\n"
      "http = 0.0.0.0:8080\r\n"
      "mqtt = broker.lan\r\n"
      "mqtt_discovery = ja\r\n"
      "snapshot_series = no\r\n"
      "ramdrive_dir = /run/wx42\r\n"
      "station_dir = /var/lib/wx42/garden\r\n"
      "seed =\r\n");
  // Only the keys of the three questions become answers, the other keys go to the options. ASSERT
  // stops here on a wrong size, before the elements are indexed.
  ASSERT_EQ(f.answers.size(), 3u);
  EXPECT_EQ(f.answers[0].key, "test_run");
  // The answer is kept as it will be typed, not as it was written: YES has become the letter j.
  EXPECT_EQ(f.answers[0].text, "j");
  // Lines count from 1, and the comment and the blank line before this one count as well.
  EXPECT_EQ(f.answers[0].line, 3u);
  EXPECT_EQ(f.answers[1].text, "2");
  EXPECT_EQ(f.answers[2].text, "M\x84rz #1.dat");  // code page 437, as the screen types it
  // A # with no blank before it belongs to the value, even without quotes.
  EXPECT_EQ(f.options.comPaths[1], "/dev/serial/by-id/usb-FTDI#1");
  EXPECT_EQ(f.options.httpAddress, "0.0.0.0");
  EXPECT_EQ(f.options.httpPort, 8080);
  EXPECT_EQ(f.options.mqttHost, "broker.lan");
  EXPECT_TRUE(f.options.mqttDiscovery);
  EXPECT_FALSE(f.options.snapshotSeries);
  EXPECT_EQ(f.options.ramDriveBase, "/run/wx42");
  EXPECT_EQ(f.options.stationDir, "/var/lib/wx42/garden");
  EXPECT_FALSE(f.options.seed.has_value());  // empty: the default
}

TEST(SettingsFile, EveryLineThatIsNotWhatItSeemsIsRefusedWithFileLineAndWhatIsTaken) {
  struct Case {
    std::string content;
    // Only the start of the message. The full list of keys is compared once, for hieght_m; the
    // other unknown keys stop where the list begins.
    std::string message;
  };
  // In the raw strings \x22 is four literal characters: the message escapes a double quote inside
  // the quoted line, just as it shows a carriage return as \x0D.
  const std::vector<Case> cases = {
      {"test_run = j\nport 2\n", R"(garden.conf: line 2: not key = value: "port 2")"},
      {"= 2\n", R"(garden.conf: line 1: no key before =: "= 2")"},
      {"data_file = \"a.dat\n", R"(garden.conf: line 1: the value's closing double quote is missing: "data_file = \x22a.dat")"},
      {"data_file = \"a\" b\n", R"(garden.conf: line 1: more after the value's closing double quote: "data_file = \x22a\x22 b")"},
      {"\n\nhieght_m = 300\n",
       "garden.conf: line 3: unknown key \"hieght_m\"; the keys are test_run, port, data_file, display, snapshot, com1, "
       "com2, com3, ramdrive, ramdrive_dir, log, station_dir, seed, scale, test_rate, clock_rate, clock_start, "
       "snapshot_series, http, mqtt, mqtt_topic, mqtt_discovery"},
      // The command line's own options are no keys.
      {"answers = a.txt\n", "garden.conf: line 1: unknown key \"answers\"; the keys are "},
      {"settings = b.conf\n", "garden.conf: line 1: unknown key \"settings\"; the keys are "},
      {"help = yes\n", "garden.conf: line 1: unknown key \"help\"; the keys are "},
      {"port = 1\n# again\nport = 2\n", "garden.conf: line 3: port is given twice (first on line 1)"},
      {"http = 80\nhttp =\n", "garden.conf: line 2: http is given twice (first on line 1)"},
      {"test_run = y es\n",
       R"(garden.conf: line 1: test_run: "y es" is not yes or no (also j, n, ja, nein, y; in any case))"},
      {"port = 3\n", R"(garden.conf: line 1: port: "3" is not 1 or 2)"},
      {"data_file = \xE2\x82\xAC.dat\n",  // the euro sign: no such character on the screen
       "garden.conf: line 1: data_file: \"\xE2\x82\xAC.dat\" is not a file name"},
      {"http = 80x\n", "garden.conf: line 1: http: '80x' is not a port from 1 to 65535"},
      {"log = a\rb\n", R"(garden.conf: line 1: log: "a\x0Db" holds a control character)"},
      {"display = sdl\n", "garden.conf: line 1: display: 'sdl' is not window, terminal or headless"},
      {"mqtt_discovery = 1\n",
       "garden.conf: line 1: mqtt_discovery: '1' is not yes or no (also j, n, ja, nein, y; in any case)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const std::string message = errorOf(c.content);
    // Cuts the message to the expected length; a shorter one stays whole and so differs.
    EXPECT_EQ(message.substr(0, c.message.size()), c.message);
    EXPECT_EQ(message.find('\n'), std::string::npos);
  }
}

TEST(SettingsFile, AFileThatCannotBeReadIsASettingsError) {
  try {
    readSettingsFile("/nonexistent/garden.conf", kInfo);
    ADD_FAILURE() << "read";
  } catch (const SettingsError& e) {
    // No line number here, since no line was reached: just the path and the system's reason.
    EXPECT_STREQ(e.what(), "/nonexistent/garden.conf: No such file or directory");
  }
}

// The answers are typed at their questions, a question without one takes its
// default, and the same answers come again after a restart.
TEST(SettingsFile, AnswersAreTypedAtTheirQuestions) {
  // The file has these two in the opposite order to the questions, so answers must be found by
  // question and not by position.
  const SettingsFile f = parse("data_file = x.dat\ntest_run = no\n");
  SettingsAnswers answers(f, kQuestions);
  Console console;
  // The second round asks everything again, as after a restart, and must get the same answers.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(answers.read(console, "Testlauf:"), "n");
    EXPECT_EQ(answers.read(console, "Port (1):"), "");
    EXPECT_EQ(answers.read(console, "Datei:"), "x.dat");
    // Still true after the last question has had its answer.
    EXPECT_TRUE(answers.more());
    // This prompt is none of the questions, so it gets an empty answer.
    EXPECT_EQ(answers.read(console, "NEUSTART ENTER"), "");
  }
  // What read types shows up on the screen: n, nothing for the port and x.dat make 6 characters a
  // round, 12 for both.
  EXPECT_EQ(console.rowText(1).substr(0, 12), "nx.datnx.dat");
  try {
    answers.refused("Datei:");
    ADD_FAILURE() << "taken";
  } catch (const PlatformError& e) {
    // The line is that of data_file in the content above, the first one, although its question is
    // asked last.
    EXPECT_STREQ(e.what(), R"(garden.conf: line 1: "Datei:" refused "x.dat")");
  }
}

}  // namespace
}  // namespace wx
