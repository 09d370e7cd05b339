/*
 * Runs runSetupDialog on fake devices and checks what it leaves behind: the RunRecord, the text
 * and colours on the screen, the tones and the input not yet read. Answers come in three ways:
 * typed through the fake keyboard, from an AnswersFile, or from a parsed settings file. For the
 * last two, a typed run with the same meaning gives the expected result. The fixture fills a
 * directory with station files before each test, because the dialog reads its configuration and
 * tables from there, and some tests change those copies first. The last two tests call signalTone
 * directly with chosen and with seeded random numbers.
 */
#include "acquisition/dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "acquisition/setup_questions.h"
#include "app/answers_file.h"
#include "app/settings_file.h"
#include "base/errors.h"
#include "config/scratch_dir.h"
#include "support/fake_platform.h"

namespace wx {
namespace {

// The answers of one dialog, empty meaning just Enter. Questions the dialog will
// not ask (port and file in a test run, the anemometer type without wind speed)
// are left out of the typed lines.
struct Answers {
  // The fields stand in the order of the questions. The tests fill them with designated
  // initialisers, which must follow the order of declaration, so moving a field stops those tests
  // from compiling.
  std::string testRun = "";
  std::string port = "";
  std::string configFile = "";
  std::string minutes = "";
  std::string balance = "";
  std::string windSpeed = "";
  std::string anemometer = "";
  std::string windDirection = "";
  std::string height = "";
  std::string dataFile = "";
  std::string ramDrive = "";
  std::string link = "";

  // Gives one line for each question that will be asked: twelve with all answers empty, ten with
  // testRun "j". One line too many would stay in the script, and one too few would end the input
  // early, so this must follow the same branches as the dialog.
  std::vector<std::string> lines() const {
    std::vector<std::string> l{testRun};
    if (testRun != "j") l.insert(l.end(), {port, configFile});
    l.insert(l.end(), {minutes, balance, windSpeed});
    // The anemometer line goes in just where a typed answer means yes, that is for an empty line
    // or a lower-case "j". For "J" or "n" it is dropped, because the next line would otherwise
    // answer the wrong question. Other words for yes, which an answers file may hold, are not
    // known here.
    if (windSpeed.empty() || windSpeed == "j") l.push_back(anemometer);
    l.insert(l.end(), {windDirection, height, dataFile, ramDrive, link});
    return l;
  }
};

// Each test gets a new fixture, and with it new fakes, a new record and fresh station files. The
// fakes are inherited, so tests use keyboard, console, clock and tones by their plain names.
class SetupDialog : public ::testing::Test, public test::FakePlatform {
 protected:
  // Puts the station files in place before the test body, so a test can then remove or overwrite
  // one of them and the next test still starts from a full set.
  void SetUp() override { test::ScratchDir::copyStation(); }

  void run(const Answers& answers) { run(answers.lines()); }
  // All lines are queued before the dialog starts, because runSetupDialog returns only when it has
  // finished or thrown; nothing can be typed in between.
  void run(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) keyboard.line(l);
    runSetupDialog(platform, record);
  }

  // A dialog on fakes of its own, for one case of a table.
  static RunRecord runAlone(test::FakePlatform& f, const Answers& answers) {
    // The caller owns the fakes, so it can still look at the screen and the tones after this
    // returns. The station files are not renewed: cases of one table share the fixture's
    // directory.
    for (const std::string& l : answers.lines()) f.keyboard.line(l);
    RunRecord fresh;
    runSetupDialog(f.platform, fresh);
    return fresh;
  }

  // The text at a row and column, as many characters as expected.
  std::string textAt(int row, int column, std::size_t length) const {
    // Columns count from 1 as on the screen, while substr counts from 0: column 53 starts at index
    // 52.
    return console.rowText(row).substr(static_cast<std::size_t>(column - 1), length);
  }
  // Compares the characters first, then the colours and blinking of each cell under the text. The
  // checks do not stop at the first difference, so one failure reports every wrong cell with its
  // column.
  void expectText(int row, int column, const std::string& text, int fg, int bg, bool blink = false) const {
    SCOPED_TRACE(testing::Message() << "row " << row << " column " << column << " \"" << text << "\"");
    EXPECT_EQ(textAt(row, column, text.size()), text);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const TextCell& cell = console.cell(row, column + static_cast<int>(i));
      EXPECT_EQ(cell.fg, fg) << "at column " << column + static_cast<int>(i);
      EXPECT_EQ(cell.bg, bg) << "at column " << column + static_cast<int>(i);
      EXPECT_EQ(cell.blink, blink) << "at column " << column + static_cast<int>(i);
    }
  }

  test::ScratchDir dir;
  RunRecord record;
  // Looks into record, so it shows what run() set. Cases that go through runAlone get a record of
  // their own and must check that one, since s does not change with it.
  const SessionSettings& s = record.settings;
};

// Ten lines are enough here: "j" drops the port and the configuration file. With those two
// questions gone, the name "MIRKOlanz" stands on row 4 and not on row 6, while the banner stays on
// row 5.
TEST_F(SetupDialog, TestRunAsksNoPortAndReadsTCfg) {
  run(Answers{.testRun = "j"});
  EXPECT_TRUE(s.testRun);
  EXPECT_EQ(s.portNumber, "");
  EXPECT_EQ(s.configFileName, "t.cfg");
  EXPECT_EQ(record.channels.channelCount, 8);
  EXPECT_EQ(record.channels.channels[6].type, '0');  // t.cfg's spare, not 1.cfg's
  expectText(4, 1, "MIRKOlanz", 8, 0);
  expectText(5, 20, "  BRISOL Konfiguration eingelesen  ", 0, 15);
  // An empty script shows that the dialog asked exactly as many questions as lines() answered; a
  // question left out would leave a line behind.
  EXPECT_TRUE(keyboard.script.empty());
}

// Twelve empty lines, with the clock set by hand because the data file name depends on it.
TEST_F(SetupDialog, EmptyAnswersTakeTheDefaults) {
  clock.day = "01-12-2005";
  clock.set(14, 3, 27);
  run(Answers{});
  EXPECT_EQ(s.versionDate, "12.01.05");
  EXPECT_FALSE(s.testRun);
  EXPECT_EQ(s.portNumber, "1");
  EXPECT_EQ(s.configFileName, "1.cfg");
  // The count is 120 for each minute, so the default of 4 minutes gives 4 * 120 = 480.
  EXPECT_EQ(s.averagingCount, 480);
  EXPECT_EQ(record.savedAveragingCount, 480);
  EXPECT_TRUE(s.showBalance);
  EXPECT_TRUE(s.measureWindSpeed);
  EXPECT_EQ(s.anemometerType, 0);
  EXPECT_TRUE(s.measureWindDirection);
  EXPECT_EQ(s.stationHeight, 460);
  // Two digits each for year, month, day and hour: 01-12-2005 at 14:03 gives 05, 01, 12, 14. The
  // fake clock's day has the month first.
  EXPECT_EQ(s.dataFileName, "05011214.dat");
  EXPECT_TRUE(s.useRamDrive);
  EXPECT_FALSE(s.cableLink);
  // 20 belongs to the radio link, which is the default; the cable answer gives 100. Both the
  // current and the restore value have to follow the link.
  EXPECT_EQ(record.tolerance.current, 20);
  EXPECT_EQ(record.tolerance.restoreValue, 20);
  EXPECT_EQ(record.tolerance.toleranceAlarmRaised, 0);

  // 1.cfg and the tables were read.
  EXPECT_EQ(record.channels.channels[6].type, 't');
  EXPECT_EQ(record.channels.pressureChannel, 8);
  EXPECT_FLOAT_EQ(record.parameters.voltageFactor, 0.138f);
  EXPECT_FLOAT_EQ(lookup(record.tables.baroTable, 100), 962.8f);
  EXPECT_FLOAT_EQ(lookup(record.tables.ktyTable, 1), -22.66f);
  EXPECT_GT(lookup(record.tables.hygTable, 100), 0);
  EXPECT_GT(lookup(record.tables.luxTable, 100), 0);

  // Fixed values.
  EXPECT_EQ(s.hourMarkSign, 1);
  EXPECT_EQ(s.chartCapacity, 544);
  EXPECT_EQ(s.chartScrollStep, 144);
  EXPECT_EQ(s.windCentreX, 610);
  EXPECT_EQ(s.windCentreY, 444);
  EXPECT_EQ(s.windRadius, 29);
  // The f suffix is needed for an exact comparison: 3.14 as a double differs from the float
  // nearest to it. The same holds for 0.1667f below.
  EXPECT_EQ(s.piValue, 3.14f);
  EXPECT_EQ(s.valueLineColour, 2);
  EXPECT_EQ(s.pressureCompensationFactor, 0.1667f);
  EXPECT_EQ(s.balanceColour, 9);
  EXPECT_EQ(s.rejectMarkColour, 8);
  EXPECT_EQ(s.windSpeedColour, 12);

  // Index 0 is empty, so the sixteen directions are numbered 1 to 16, clockwise from north. Each
  // name has three characters, with blanks around the shorter ones.
  const std::vector<std::string> names = {"",    " N ", "NNE", " NE", "ENE", " E ", "ESE", " SE", "SSE",
                                          " S ", "SSW", " SW", "WSW", " W ", "WNW", " NW", "NNW"};
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(s.directionNames[i], names[i]) << i;

  ASSERT_EQ(tones.played.size(), 10u);  // the signal tone, once
  EXPECT_TRUE(keyboard.script.empty());
}

// Checks the finished screen, so text that was overwritten on the way, such as question 3, is seen
// in its last state only.
TEST_F(SetupDialog, ScreenAfterTheDefaults) {
  run(Answers{});
  expectText(1, 1, "           Erfassung von Meteodaten f\x81r CONRAD-Telemetriestation     ", 12, 0);
  expectText(2, 1, "          Standard-Werte in Klammern   /   Version Datum:12.01.05", 12, 0);
  expectText(3, 20, "Testlauf mit generierten Daten(n):? ", 15, 0);
  expectText(4, 20, "Dateneingang COMn: n=1,2,3    (1):? ", 15, 0);
  // The banner covers question 3 and its question mark; the blank behind stays.
  expectText(5, 20, "  BRISOL Konfiguration eingelesen  ", 0, 15);
  // The banner is 35 characters wide and covers columns 20 to 54. The prompt of question 3 fills
  // 20 to 53 and its question mark stands at 54, so column 55 is the first one left in the old
  // colours.
  expectText(5, 55, " ", 15, 0);
  expectText(6, 1, "MIRKOlanz", 8, 0);
  expectText(8, 2, "Mittelzeit in Minuten    (4 Minuten)  :", 15, 0);
  expectText(9, 2, "Bilanz darstellen?           j/n (j)  :", 15, 0);
  expectText(10, 2, "Windgeschwindigkeit messen?  j/n (j)  :", 15, 0);
  // After the answer this label takes the place of the anemometer prompt. It is 26 characters
  // wide, enough for the 25 of the prompt and one typed digit.
  expectText(10, 53, "  C O N R A D   in U/min  ", 14, 1);
  expectText(11, 53, "0=Conrad-Anemometer U/min ", 14, 1);
  expectText(12, 53, "1=Conrad-Anemometer m/s   ", 14, 1);
  expectText(13, 53, "2=Thies-Anemometer  m/s   ", 14, 1);
  expectText(11, 2, "Windrichtung        messen?  j/n (j)  :", 15, 0);
  // The literal is split after \x81 because b and e are hexadecimal digits too: unsplit, the
  // escape would run on into "ber" and give a different character.
  expectText(12, 2, "H\x94he \x81" "ber NN zur Druckreduktion (460m):", 15, 0);
  expectText(13, 2, "Datei Speicherung (JJMMTTSS.dat)n=nein:", 14, 0);
  expectText(15, 2, "Ramdrive-Zwischenspeicherung j/n    ", 14, 0);
  expectText(16, 2, "bei N Sicherheitsspeicherung     (j)  :", 14, 0);
  expectText(17, 2, "Telemetrie (t) oder Kabel (k)    (t)  :", 15, 0);
  // The last question stands on row 17, so the Enter behind its answer leaves the cursor at the
  // start of row 18.
  EXPECT_EQ(console.cursorRow(), 18);
  EXPECT_EQ(console.cursorColumn(), 1);
}

// The upper prompts start at column 20 and their answers at 56; the lower ones start at column 2,
// are 39 characters long and have the answer at 41. "abc" survives the banner on row 5 because the
// banner ends at column 54.
TEST_F(SetupDialog, AnswersAreEchoedBehindTheirPrompts) {
  // The dialog reads the file named in the answer, so abc.cfg has to exist before it runs.
  test::ScratchDir::write("abc.cfg", "1\r\n1tLuft  C     14\r\n1,1,1,0,0.1,0\r\n");
  run(Answers{.testRun = "n", .port = "2", .configFile = "abc", .minutes = "2", .height = "300", .link = "k"});
  expectText(3, 54, "? n", 15, 0);
  expectText(4, 54, "? 2", 15, 0);
  expectText(5, 56, "abc", 15, 0);
  expectText(8, 41, "2", 15, 0);
  expectText(12, 41, "300", 15, 0);
  expectText(17, 41, "k", 15, 0);
  EXPECT_EQ(s.portNumber, "2");
}

// One full dialog for each row, with every question not named left at its default. Typed yes is an
// empty line or exactly "j"; "J" counts as no. A typed 0 for minutes or height acts like an empty
// answer and gives 480 or 460.
TEST_F(SetupDialog, AnswersAndWhatTheyGive) {
  struct Case {
    const char* what;
    Answers answers;
    std::function<void(const RunRecord&)> check;
  };
  const std::vector<Case> cases = {
      {"J is not a test run", {.testRun = "J"}, [](const RunRecord& r) {
         EXPECT_FALSE(r.settings.testRun);
         EXPECT_EQ(r.settings.configFileName, "1.cfg");
       }},
      {"J switches every feature off",
       {.balance = "J", .windSpeed = "J", .windDirection = "J", .ramDrive = "J"},
       [](const RunRecord& r) {
         EXPECT_FALSE(r.settings.showBalance);
         EXPECT_FALSE(r.settings.measureWindSpeed);
         EXPECT_FALSE(r.settings.measureWindDirection);
         EXPECT_FALSE(r.settings.useRamDrive);
       }},
      {"N writes directly", {.ramDrive = "N"}, [](const RunRecord& r) { EXPECT_FALSE(r.settings.useRamDrive); }},
      {"j is yes", {.balance = "j", .windSpeed = "j", .windDirection = "j", .ramDrive = "j"},
       [](const RunRecord& r) {
         EXPECT_TRUE(r.settings.showBalance);
         EXPECT_TRUE(r.settings.measureWindSpeed);
         EXPECT_TRUE(r.settings.measureWindDirection);
         EXPECT_TRUE(r.settings.useRamDrive);
       }},
      {"0.5 minutes", {.minutes = "0.5"}, [](const RunRecord& r) {
         EXPECT_EQ(r.settings.averagingCount, 60);
         EXPECT_EQ(r.savedAveragingCount, 60);
       }},
      {"1 minute", {.minutes = "1"}, [](const RunRecord& r) { EXPECT_EQ(r.settings.averagingCount, 120); }},
      {"0 minutes", {.minutes = "0"}, [](const RunRecord& r) { EXPECT_EQ(r.settings.averagingCount, 480); }},
      {"negative minutes", {.minutes = "-1"}, [](const RunRecord& r) { EXPECT_EQ(r.settings.averagingCount, -120); }},
      {"height 0", {.height = "0"}, [](const RunRecord& r) { EXPECT_EQ(r.settings.stationHeight, 460); }},
      {"height 312.5", {.height = "312.5"}, [](const RunRecord& r) { EXPECT_EQ(r.settings.stationHeight, 312.5f); }},
      {"cable", {.link = "k"}, [](const RunRecord& r) {
         EXPECT_TRUE(r.settings.cableLink);
         EXPECT_EQ(r.tolerance.current, 100);
         EXPECT_EQ(r.tolerance.restoreValue, 100);
       }},
      {"K is radio", {.link = "K"}, [](const RunRecord& r) {
         EXPECT_FALSE(r.settings.cableLink);
         EXPECT_EQ(r.tolerance.current, 20);
         EXPECT_EQ(r.tolerance.restoreValue, 20);
       }},
      {"no recording", {.dataFile = "n"}, [](const RunRecord& r) { EXPECT_EQ(r.settings.dataFileName, "n"); }},
      {"own data file", {.dataFile = " Jan05.dat "},
       [](const RunRecord& r) { EXPECT_EQ(r.settings.dataFileName, "Jan05.dat"); }},
      {"port 3", {.port = "3"}, [](const RunRecord& r) { EXPECT_EQ(r.settings.portNumber, "3"); }},
      {"no wind speed, no anemometer question", {.windSpeed = "n"}, [](const RunRecord& r) {
         EXPECT_FALSE(r.settings.measureWindSpeed);
         EXPECT_EQ(r.settings.anemometerType, 0);
       }},
      {"Thies", {.anemometer = "2"}, [](const RunRecord& r) { EXPECT_EQ(r.settings.anemometerType, 2); }},
  };
  // Each case has its own fakes and record, so nothing typed or set in one case can reach the
  // next. The trace names the case when one of its checks fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakePlatform f;
    const RunRecord fresh = runAlone(f, c.answers);
    c.check(fresh);
    EXPECT_TRUE(f.keyboard.script.empty());
  }
}

// Blanks around the typed name are dropped and ".cfg" is added even when the name already has it,
// so "abc.cfg" asks for abc.cfg.cfg.
TEST_F(SetupDialog, ConfigurationFileName) {
  struct Case {
    std::string answer;
    std::string file;
  };
  const std::vector<Case> cases = {{"", "1.cfg"}, {"abc", "abc.cfg"}, {"abc.cfg", "abc.cfg.cfg"}, {" t ", "t.cfg"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // For 1.cfg and t.cfg this replaces the station's own copy. The new file has a single channel,
    // and that count tells it from the files that came with the station.
    test::ScratchDir::write(c.file, "1\r\n1tLuft  C     14\r\n1,1,1,0,0.1,0\r\n");
    test::FakePlatform f;
    const RunRecord fresh = runAlone(f, Answers{.configFile = c.answer});
    EXPECT_EQ(fresh.settings.configFileName, c.file);
    EXPECT_EQ(fresh.channels.channelCount, 1);  // the file written here was read
  }
}

// A typed 3 is stored as it is and not asked again. No label fits it, so the prompt stays,
// blinking, with the answer behind its 25 characters at column 78. A settings file refuses the
// same value.
TEST_F(SetupDialog, UnknownAnemometerTypeLeavesPromptAndAnswer) {
  run(Answers{.anemometer = "3"});
  EXPECT_EQ(s.anemometerType, 3);
  expectText(10, 53, "Anemometer 0,1,2 (0)    :", 14, 1, true);
  expectText(10, 78, "3", 14, 1, true);
  expectText(11, 53, "0=Conrad-Anemometer U/min ", 14, 1);
}

// Each known type puts its own label over the prompt. All three are 26 characters wide, so nothing
// of the prompt or the digit shows through.
TEST_F(SetupDialog, AnemometerLabels) {
  struct Case {
    std::string answer;
    std::string label;
  };
  for (const Case& c : std::vector<Case>{{"0", "  C O N R A D   in U/min  "},
                                         {"1", "  C   O   N   R   A   D   "},
                                         {"2", "   T    H    I    E   S   "}}) {
    SCOPED_TRACE(c.answer);
    test::FakePlatform f;
    const RunRecord fresh = runAlone(f, Answers{.anemometer = c.answer});
    // Index 52 is column 53, where the anemometer box begins; 26 characters reach to column 78.
    EXPECT_EQ(f.console.rowText(10).substr(52, 26), c.label);
    // The prompt blinks, as the unknown type shows, so the label must also set the blinking off.
    EXPECT_EQ(f.console.cell(10, 53).blink, false);
  }
}

// Beside the RAM-drive answer: how often the lines reach the disk, so that
// nobody learns it from a power cut.
TEST_F(SetupDialog, TheRamDriveAnswerSaysHowOftenLinesReachTheDisk) {
  struct Case {
    Answers answers;
    std::string shown;  // row 16 from column 41: the answer, then the word
  };
  const std::vector<Case> cases = {
      {Answers{}, "   auf Platte alle 360 Perioden (24 h)"},
      {Answers{.minutes = "1", .ramDrive = "j"}, "j  auf Platte alle 360 Perioden (6 h)"},
      {Answers{.minutes = "0.25"}, "   auf Platte alle 360 Perioden (1,5 h)"},
      {Answers{.minutes = "0.05"}, "   auf Platte alle 360 Perioden (18 min)"},
      {Answers{.ramDrive = "n"}, "n  jede Zeile sofort auf Platte"},
      {Answers{.ramDrive = "jjjjjj"}, "jjjjjj jede Zeile sofort auf Platte"},  // typed: not "j", so no RAM drive
      {Answers{.dataFile = "n"}, ""},  // nothing is recorded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    test::FakePlatform f;
    runAlone(f, c.answers);
    const std::string row = f.console.rowText(16);
    // Columns 41 to 80 must match to the end, so leftovers behind the note would show. The
    // expected text may have at most 40 characters, since a longer one would make the unsigned
    // padding length wrap round; the "18 min" case uses all 40.
    EXPECT_EQ(row.substr(40), c.shown + std::string(40 - c.shown.size(), ' '));
    EXPECT_EQ(row.substr(1, 39), "bei N Sicherheitsspeicherung     (j)  :");
    // A note of 40 characters ends in the last column of row 16. This makes sure that the next
    // question still stands on row 17.
    EXPECT_EQ(f.console.rowText(17).substr(1, 39), "Telemetrie (t) oder Kabel (k)    (t)  :");
  }
}

// The box must stay blank from the start, since nothing would clear it later: with "n" the
// question is skipped.
TEST_F(SetupDialog, NoWindSpeedShowsNoAnemometerOptions) {
  run(Answers{.windSpeed = "n"});
  EXPECT_EQ(textAt(10, 53, 26), std::string(26, ' '));
  EXPECT_EQ(textAt(11, 53, 26), std::string(26, ' '));
  EXPECT_EQ(textAt(13, 53, 26), std::string(26, ' '));
}

// One second before the new year the name still has the old day and hour: 05, 12, 31, 23. The hour
// is cut off, not rounded up.
TEST_F(SetupDialog, DataFileNameFromDateAndHour) {
  clock.day = "12-31-2005";
  clock.set(23, 59, 59);
  run(Answers{});
  EXPECT_EQ(s.dataFileName, "05123123.dat");
}

// The first line answers the test run question and the other three go to the port. "1,2" is
// refused although both digits are valid ports, because one single answer is wanted.
TEST_F(SetupDialog, PortOtherThanOneToThreeIsAskedAgain) {
  // The input ends at question 3, so the screen shows the refusals as they were.
  for (const char* line : {"", "4", "1,2", "2"}) keyboard.line(line);
  EXPECT_THROW(runSetupDialog(platform, record), EndOfInput);
  // The port is already in the record when the input ends, so it is stored as soon as it is
  // accepted and not at the end of the dialog.
  EXPECT_EQ(s.portNumber, "2");
  // Each refusal: the message on the row below the answer, the prompt again below it.
  expectText(4, 20, "Dateneingang COMn: n=1,2,3    (1):? 4", 15, 0);
  expectText(5, 1, "Korrigieren Sie die", 15, 0);  // question 3 stands behind it
  expectText(6, 1, "Dateneingang COMn: n=1,2,3    (1):? 1,2", 15, 0);
  expectText(7, 1, "Korrigieren Sie die Eingabe", 15, 0);
  expectText(8, 1, "Dateneingang COMn: n=1,2,3    (1):? 2", 15, 0);
}

// A station file that is not there: started outside a station directory, most
// likely, so the message names the directory and says what a station directory is.
TEST_F(SetupDialog, MissingConfigurationEndsTheDialogNamingTheDirectory) {
  keyboard.line("");
  keyboard.line("");
  keyboard.line("fehlt");
  // Taken before the dialog runs, as the message has to name the directory in which the file was
  // looked for.
  const std::string here = std::filesystem::current_path().string();
  try {
    runSetupDialog(platform, record);
    ADD_FAILURE() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(std::string(e.what()),
              "fehlt.cfg: No such file or directory in " + here +
                  "; wx42 runs in a station directory, which holds the configuration (*.cfg) and the tables "
                  "kty.tab, baro.tab, hyg.tab and lux.tab, such as a copy of the example station/ "
                  "(installed in share/wx42/station); see --station-dir");
  }
  // The signal tone has not sounded when the configuration cannot be read.
  EXPECT_TRUE(tones.played.empty());
}

// With "j" t.cfg is read without a question about it, and the tables are read before the next
// question, so one line leads straight to the missing table.
TEST_F(SetupDialog, MissingTableEndsTheDialogNamingTheDirectory) {
  std::filesystem::remove("lux.tab");
  keyboard.line("j");
  try {
    runSetupDialog(platform, record);
    ADD_FAILURE() << "no error";
  } catch (const PlatformError& e) {
    // rfind with position 0 can match at the start only, so this is a test for a prefix; the rest
    // of the message is compared whole in the test before.
    EXPECT_EQ(std::string(e.what()).rfind("lux.tab: No such file or directory in " +
                                              std::filesystem::current_path().string() +
                                              "; wx42 runs in a station directory",
                                          0),
              0u)
        << e.what();
  }
}

// A file that is there but wrong is told as it is: the directory is right.
TEST_F(SetupDialog, AStationFileThatIsThereButWrongIsToldAsItIs) {
  // The stream is a temporary that is closed at the end of this statement, so the text is in the
  // file before the dialog reads it. It replaces the station's own table.
  std::ofstream("kty.tab") << "1 2 3\r\n";
  keyboard.line("j");
  try {
    runSetupDialog(platform, record);
    ADD_FAILURE() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(std::string(e.what()).find("station directory"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).rfind("kty.tab: ", 0), 0u) << e.what();
  }
}

// What a dialog answered from a file set, against the same answers typed.
void expectSameAnswers(const RunRecord& got, const RunRecord& want) {
  const SessionSettings& g = got.settings;
  const SessionSettings& w = want.settings;
  EXPECT_EQ(g.testRun, w.testRun);
  EXPECT_EQ(g.portNumber, w.portNumber);
  EXPECT_EQ(g.configFileName, w.configFileName);
  EXPECT_EQ(g.averagingCount, w.averagingCount);
  EXPECT_EQ(g.showBalance, w.showBalance);
  EXPECT_EQ(g.measureWindSpeed, w.measureWindSpeed);
  EXPECT_EQ(g.anemometerType, w.anemometerType);
  EXPECT_EQ(g.measureWindDirection, w.measureWindDirection);
  EXPECT_EQ(g.stationHeight, w.stationHeight);
  EXPECT_EQ(g.dataFileName, w.dataFileName);
  EXPECT_EQ(g.useRamDrive, w.useRamDrive);
  EXPECT_EQ(g.cableLink, w.cableLink);
  EXPECT_EQ(got.tolerance.current, want.tolerance.current);
}

// The same dialog with its answers from a file of lines, as --answers gives them.
struct FileDialog : test::FakePlatform {
  explicit FileDialog(std::vector<std::string> lines) : file("answers.txt", std::move(lines), setupQuestions()) {}
  // Declared before withFile, because members are initialised in the order of declaration and
  // withFile is built from it.
  AnswersFile file;
  Platform withFile{console, keyboard, tones, clock, random, serial, file};
  RunRecord record;

  // The message of the error that ended the dialog; empty when it did not end so.
  std::string run() {
    try {
      runSetupDialog(withFile, record);
    } catch (const PlatformError& e) {
      return e.what();
    }
    return "";
  }
};

// Runs each set of answers twice, typed and from a file, and expects the same record, tones and
// screen. The sets cover both skipped branches (test run, no wind speed), blanks around a name and
// the anemometer type without a label.
TEST_F(SetupDialog, AnswersFromAFileAreTakenAndShownAsTyped) {
  const std::vector<Answers> cases = {
      Answers{},
      Answers{.testRun = "j"},
      Answers{.port = "2", .minutes = "0.5", .windSpeed = "n", .height = "300", .dataFile = " x.dat ", .link = "k"},
      Answers{.minutes = "1", .balance = "n", .anemometer = "3", .windDirection = "n", .ramDrive = "j"},
  };
  for (const Answers& c : cases) {
    const std::vector<std::string> lines = c.lines();
    SCOPED_TRACE(::testing::PrintToString(lines));
    test::FakePlatform typed;
    const RunRecord want = runAlone(typed, c);
    FileDialog f(lines);
    ASSERT_EQ(f.run(), "");
    // Nothing may be left over: this is the file's counterpart to the empty keyboard script.
    EXPECT_FALSE(f.file.more());
    EXPECT_EQ(f.keyboard.polls, 0);  // no key was needed

    expectSameAnswers(f.record, want);
    EXPECT_EQ(f.tones.played, typed.tones.played);

    // Every cell and the cursor as after typing: the answers echoed behind their prompts.
    for (int row = 1; row <= f.console.rows(); ++row) {
      EXPECT_EQ(f.console.rowText(row), typed.console.rowText(row)) << "row " << row;
      for (int column = 1; column <= Console::kColumns; ++column) {
        const TextCell& a = f.console.cell(row, column);
        const TextCell& b = typed.console.cell(row, column);
        // The characters were compared by rowText above, so only the colours and the blinking are
        // left for each cell.
        EXPECT_TRUE(a.fg == b.fg && a.bg == b.bg && a.blink == b.blink) << "row " << row << " column " << column;
      }
    }
    EXPECT_EQ(f.console.cursorRow(), typed.console.cursorRow());
    EXPECT_EQ(f.console.cursorColumn(), typed.console.cursorColumn());
  }
}

// Typed, only "j" is yes; from a file, where a slip would go unseen, the usual
// words for yes and no in any case, shown as the j or n they mean.
TEST_F(SetupDialog, YesAndNoFromAFileInAnyOfTheirForms) {
  struct Case {
    std::string written;
    bool yes;
  };
  for (const Case& c : std::vector<Case>{{"j", true}, {"J", true}, {"ja", true}, {"y", true}, {" Yes ", true},
                                         {"YES", true}, {"n", false}, {"N", false}, {"nein", false}, {"No", false}}) {
    SCOPED_TRACE(c.written);
    FileDialog f(Answers{.balance = c.written, .windDirection = c.written, .ramDrive = c.written}.lines());
    ASSERT_EQ(f.run(), "");
    const SessionSettings& got = f.record.settings;
    EXPECT_EQ(got.showBalance, c.yes);
    EXPECT_EQ(got.measureWindDirection, c.yes);
    EXPECT_EQ(got.useRamDrive, c.yes);
    // Columns 2 to 41 are the 39 characters of the prompt and one letter, so " Yes " must show as
    // "j" and "nein" as "n".
    EXPECT_EQ(f.console.rowText(9).substr(1, 40), "Bilanz darstellen?           j/n (j)  :" + std::string(c.yes ? "j" : "n"));
  }
}

// "y" for yes used to read as no without a word; any other answer to a yes/no
// question now ends the dialog at its own line, not at a later one it put out of step.
TEST_F(SetupDialog, AnythingElseToAYesNoQuestionInAFileIsRefusedAtItsLine) {
  struct Case {
    std::vector<std::string> lines;  // up to the refused one
    std::string message;
  };
  const std::string takes = ": a yes/no question takes yes or no (also j, n, ja, nein, y; in any case) or an empty line";
  // The messages contain quotes, hence the raw strings. Such a string ends at a closing bracket
  // followed directly by a quote, which does not occur here because a colon ends each prompt.
  const std::vector<Case> cases = {
      {{"x"}, R"(answers.txt: line 1: "Testlauf mit generierten Daten(n):" refused "x")" + takes},
      {{"", "", "", "", "1"}, R"(answers.txt: line 5: "Bilanz darstellen?           j/n (j)  :" refused "1")" + takes},
      {{"", "", "", "", "", "jein"},
       R"(answers.txt: line 6: "Windgeschwindigkeit messen?  j/n (j)  :" refused "jein")" + takes},
      {{"", "", "", "", "", "", "", "t"}, R"(answers.txt: line 8: "Windrichtung        messen?  j/n (j)  :" refused "t")" + takes},
      {{"", "", "", "", "", "", "", "", "", "", "yes please"},
       R"(answers.txt: line 11: "bei N Sicherheitsspeicherung     (j)  :" refused "yes please")" + takes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> lines = c.lines;
    // With one more line to read, a dialog that tried again would get further and end with another
    // message.
    lines.push_back("");
    FileDialog f(lines);
    EXPECT_EQ(f.run(), c.message);
  }
}

// --settings: each question answered by its key, as if the answer were typed.
TEST_F(SetupDialog, SettingsAnswerTheQuestionsAsIfTyped) {
  struct Case {
    std::string settings;
    Answers typed;
  };
  const std::vector<Case> cases = {
      {"", Answers{}},
      {"test_run = yes\ncom_port = 3\nconfig = x\n", Answers{.testRun = "j"}},
      {"test_run = no\ncom_port = 2\nconfig = 1.cfg\nperiod_minutes = 0.5\nbalance = NO\nwind_speed = yes\n"
       "anemometer = 1\nwind_direction = Nein\nheight_m = 300\ndata_file = x.dat\nram_drive = n\nlink = cable\n",
       Answers{.testRun = "n", .port = "2", .configFile = "1", .minutes = "0.5", .balance = "n", .windSpeed = "j",
               .anemometer = "1", .windDirection = "n", .height = "300", .dataFile = "x.dat", .ramDrive = "n",
               .link = "k"}},
      // Without wind speed the anemometer is not asked, and its key does nothing.
      {"wind_speed = no\nanemometer = 2\nlink = Radio\n", Answers{.windSpeed = "n", .link = "t"}},
  };
  const ProgramInfo info{"wx42", "records", true, setupQuestions()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    test::FakePlatform typed;
    const RunRecord want = runAlone(typed, c.typed);
    const SettingsFile file = parseSettings("garden.conf", c.settings, info);
    SettingsAnswers answers(file, setupQuestions());
    test::FakePlatform f;
    Platform withSettings{f.console, f.keyboard, f.tones, f.clock, f.random, f.serial, answers};
    RunRecord got;
    runSetupDialog(withSettings, got);
    // Even an empty settings file must answer each question with its default and not fall back on
    // the keyboard.
    EXPECT_EQ(f.keyboard.polls, 0);
    expectSameAnswers(got, want);
    for (int row = 1; row <= f.console.rows(); ++row) {
      // The rows must match the typed run, so the echo has the short form: "yes" shows as "j" and
      // "cable" as "k".
      EXPECT_EQ(f.console.rowText(row), typed.console.rowText(row)) << "row " << row;
    }
  }
}

// The values each question takes from a settings file; the rest are refused
// with what it takes, before anything is asked.
TEST_F(SetupDialog, SettingsValuesEachQuestionRefuses) {
  const ProgramInfo info{"wx42", "records", true, setupQuestions()};
  for (const char* line : {"com_port = 4", "com_port = COM1", "config = a,b", "config = .cfg", "period_minutes = 0",
                           "period_minutes = -4", "period_minutes = 4 Minuten", "period_minutes = 1441",
                           "anemometer = 3", "height_m = 0", "height_m = hoch", "data_file = a,b.dat",
                           "link = funk", "balance = x", "test_run = 1"}) {
    SCOPED_TRACE(line);
    EXPECT_THROW(parseSettings("garden.conf", line, info), SettingsError);
  }
  try {
    parseSettings("garden.conf", "\nperiod_minutes = vier\n", info);
  } catch (const SettingsError& e) {
    EXPECT_STREQ(e.what(),
                 "garden.conf: line 2: period_minutes: \"vier\" is not a number of minutes above 0 and up to 1440, "
                 "e.g. 4 or 0.5");
  }
}

// Twelve empty lines answer the full set of questions. The clock is left as the fake sets it, and
// the file name 05011212.dat shows that as 12 January 2005, hour 12.
TEST_F(SetupDialog, EmptyLinesInTheFileTakeTheDefaults) {
  FileDialog f(std::vector<std::string>(12, ""));
  ASSERT_EQ(f.run(), "");
  const SessionSettings& d = f.record.settings;
  EXPECT_FALSE(d.testRun);
  EXPECT_EQ(d.portNumber, "1");
  EXPECT_EQ(d.configFileName, "1.cfg");
  EXPECT_EQ(d.averagingCount, 480);
  EXPECT_TRUE(d.showBalance && d.measureWindSpeed && d.measureWindDirection && d.useRamDrive);
  EXPECT_EQ(d.anemometerType, 0);
  EXPECT_EQ(d.stationHeight, 460);
  EXPECT_EQ(d.dataFileName, "05011212.dat");
  EXPECT_FALSE(d.cableLink);
  EXPECT_FALSE(f.file.more());
}

// A person is asked again; a file would answer the question with the next
// line, and every later one out of step, so the dialog ends at the first refusal.
TEST_F(SetupDialog, ARefusedAnswerInTheFileEndsTheDialogNamingLineAndQuestion) {
  struct Case {
    std::vector<std::string> lines;  // up to the refused one
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"", "4"}, R"(answers.txt: line 2: "Dateneingang COMn: n=1,2,3    (1):" refused "4")"},
      {{"", "", "a,b"}, R"(answers.txt: line 3: "Konfigurationsdatei *.cfg   (*=1):" refused "a,b")"},
      {{"", "", "", "4 Minuten"}, R"(answers.txt: line 4: "Mittelzeit in Minuten    (4 Minuten)  :" refused "4 Minuten")"},
      {{"", "", "", "", "", "", "Thies"}, R"(answers.txt: line 7: "Anemometer 0,1,2 (0)    :" refused "Thies")"},
      {{"", "", "", "", "", "", "", "", "nan"},
       "answers.txt: line 9: \"H\xC3\xB6he \xC3\xBC" "ber NN zur Druckreduktion (460m):\" refused \"nan\""},
      {{"j", "", "", "", "", "", "", "a,b.dat"},
       R"(answers.txt: line 8: "Datei Speicherung (JJMMTTSS.dat)n=nein:" refused "a,b.dat")"},
      {{"", "", "", "", "", "", "", "", "", "", "", "t,k"},
       R"(answers.txt: line 12: "Telemetrie (t) oder Kabel (k)    (t)  :" refused "t,k")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> lines = c.lines;
    lines.push_back("");  // what a second try would read
    FileDialog f(lines);
    EXPECT_EQ(f.run(), c.message);
    EXPECT_TRUE(f.file.more());  // not read: no second try
    bool shown = false;
    // The whole message is found even after a refused port, unlike in the typed test, because the
    // dialog ends before question 3 can write over it.
    for (int row = 1; row <= f.console.rows(); ++row) shown |= f.console.rowText(row).starts_with("Korrigieren Sie die Eingabe");
    EXPECT_TRUE(shown) << "the refusal is on the screen as after typing";
  }
}

// The question named is the next one that would be asked, so it depends on the answers before: "j"
// leads from the fourth line to the anemometer, and "n" for wind speed leads past it to the wind
// direction. An empty file names the first question.
TEST_F(SetupDialog, AFileThatEndsEarlyEndsTheDialogNamingTheQuestion) {
  struct Case {
    std::vector<std::string> lines;
    std::string question;
  };
  const std::vector<Case> cases = {
      {{}, "Testlauf mit generierten Daten(n):"},
      {{"", ""}, "Konfigurationsdatei *.cfg   (*=1):"},
      {{"", "", ""}, "Mittelzeit in Minuten    (4 Minuten)  :"},
      {{"j", "1", "", ""}, "Anemometer 0,1,2 (0)    :"},
      // Without wind speed there is no anemometer question to answer.
      {{"", "", "", "", "", "n"}, "Windrichtung        messen?  j/n (j)  :"},
      {std::vector<std::string>(11, ""), "Telemetrie (t) oder Kabel (k)    (t)  :"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    FileDialog f(c.lines);
    EXPECT_EQ(f.run(), "answers.txt: ends before the question \"" + c.question + "\"");
  }
}

// Tone k is 100 plus the random number times 50 * k, rounded to a whole number. With 0.25, tone 1
// is 112.5 and becomes 112, while tone 3 is 137.5 and becomes 138.
TEST(SignalTone, TenTonesOfRisingRange) {
  test::FakeTones tones;
  test::FakeRandom random;
  random.values = {0.25f};  // 12.5 k Hz above 100: halves go to the even neighbour
  signalTone(tones, random);
  const std::vector<float> expected = {112, 125, 138, 150, 162, 175, 188, 200, 212, 225};
  ASSERT_EQ(tones.played.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(tones.played[k].first, expected[k]) << k + 1;
    EXPECT_EQ(tones.played[k].second, 0.5f);
  }
  // One random number is drawn for each tone; more draws would shift the numbers for whatever uses
  // the same source afterwards.
  EXPECT_EQ(random.next_, 10u);
}

// The fixed seed repeats the same 2000 tones in every run, so a failure can be reproduced.
TEST(SignalTone, EveryToneInItsRange) {
  SeededRandom random(42);
  test::FakeTones tones;
  for (int run = 0; run < 200; ++run) signalTone(tones, random);
  ASSERT_EQ(tones.played.size(), 2000u);
  for (std::size_t i = 0; i < tones.played.size(); ++i) {
    // Each call plays ten tones, so the index modulo 10 gives the place within its call: index 0
    // is tone 1 and index 19 is tone 10.
    const float k = static_cast<float>(i % 10 + 1);
    EXPECT_GE(tones.played[i].first, 100);
    EXPECT_LE(tones.played[i].first, 100 + 50 * k);
    // A value equal to its own rounding is a whole number.
    EXPECT_EQ(tones.played[i].first, std::nearbyint(tones.played[i].first));
  }
  test::FakeRandom highest;
  // This is the largest float below 1. Rounding carries it to the upper end of the range, which is
  // therefore included: 150 for the first tone and 600 for the tenth.
  highest.values = {0.99999994f};
  test::FakeTones top;
  signalTone(top, highest);
  EXPECT_EQ(top.played.front().first, 150);
  EXPECT_EQ(top.played.back().first, 600);
}

}  // namespace
}  // namespace wx
