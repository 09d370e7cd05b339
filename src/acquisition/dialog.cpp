// The set-up dialog: eleven questions on the text screen, each at its fixed row
// and column, with the station files read between the first three and the rest.
#include "acquisition/dialog.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "acquisition/setup_questions.h"
#include "app/program.h"  // PlatformError
#include "config/calibration.h"
#include "config/station.h"
#include "display/geometry.h"
#include "os/files.h"
#include "recording/ram_drive.h"

namespace wx {
namespace {

constexpr std::string_view kVersionDate = "12.01.05";

constexpr float kBlack = 0;
constexpr float kBlue = 1;
constexpr float kDarkGrey = 8;
constexpr float kLightRed = 12;
constexpr float kYellow = 14;
constexpr float kWhite = 15;
constexpr float kBlinkingYellow = 30;

// Yes/no answers count only as the exact lower-case letter; an empty one takes
// the default shown in the prompt.
std::string withDefault(std::string answer, std::string_view fallback) {
  return answer.empty() ? std::string(fallback) : answer;
}

std::string askAt(Platform& p, float row, float column, std::string_view prompt, bool questionMark = false) {
  p.console.locate(row, column);
  return askText(p.console, p.answers, prompt, questionMark);
}

float askNumberAt(Platform& p, float row, float column, std::string_view prompt) {
  p.console.locate(row, column);
  return askNumber(p.console, p.answers, prompt, false);
}

void printLine(Console& console, std::string_view text) {
  console.print(text);
  console.newLine();
}

// The port question refuses anything but empty, "1", "2" or "3" like a malformed
// answer: a port that does not exist would only fail later, with the dialog gone.
std::string askPort(Platform& p) {
  std::string port;
  p.console.locate(4, 20);
  ask(p.console, p.answers, kPromptPort, true, [&](const std::string& line) {
    const auto answer = parseTextAnswer(line);
    if (!answer || !(answer->empty() || *answer == "1" || *answer == "2" || *answer == "3")) return false;
    port = withDefault(*answer, "1");
    return true;
  });
  return port;
}

// A station file that is not there at all: most likely wx42 was started
// outside a station directory, and the message says what one is. files: those
// read, each named first in the message of its own failure.
template <typename Read>
auto readStationFiles(std::initializer_list<std::string_view> files, Read read) {
  try {
    return read();
  } catch (const PlatformError& e) {
    const std::string message = e.what();
    for (std::string_view file : files) {
      if (message.rfind(std::string(file) + ":", 0) != 0 || pathExists(std::string(file))) continue;
      throw PlatformError(message + " in " + currentDirectory() +
                          "; wx42 runs in a station directory, which holds the configuration (*.cfg) and the tables "
                          "kty.tab, baro.tab, hyg.tab and lux.tab, such as a copy of the example station/ "
                          "(installed in share/wx42/station); see --station-dir");
    }
    throw;
  }
}

// Year, month, day and hour of the start: 12-31-2005 at 23:59:59 -> 05123123.dat.
std::string dataFileNameFor(const std::string& date, const std::string& time) {
  auto part = [](const std::string& s, std::size_t from, std::size_t count) {
    return from < s.size() ? s.substr(from, count) : std::string();
  };
  const std::string year = date.size() >= 2 ? date.substr(date.size() - 2) : date;
  return year + part(date, 0, 2) + part(date, 3, 2) + part(time, 0, 2) + ".dat";
}

}  // namespace

void fillDirectionNames(SessionSettings& settings) {
  static constexpr std::array<std::string_view, 16> kNames{
      " N ", "NNE", " NE", "ENE", " E ", "ESE", " SE", "SSE",
      " S ", "SSW", " SW", "WSW", " W ", "WNW", " NW", "NNW"};
  settings.directionNames[0].clear();
  for (std::size_t i = 0; i < kNames.size(); ++i) settings.directionNames[i + 1] = kNames[i];
}

void setFixedValues(SessionSettings& s) {
  s.hourMarkSign = 1;
  s.chartCapacity = kChartColumns;
  s.chartScrollStep = kChartScrollColumns;
  s.windCentreX = 610;
  s.windCentreY = 444;
  s.windRadius = 29;
  s.piValue = 3.14f;
  s.valueLineColour = 2;
  s.pressureCompensationFactor = 0.1667f;
  s.balanceColour = 9;
  s.rejectMarkColour = 8;
  s.windSpeedColour = 12;
}

void signalTone(Tones& tones, Random& random) {
  for (int k = 1; k <= 10; ++k) {
    const float r = random.next();
    tones.play(static_cast<float>(roundHalfEven(r * static_cast<float>(k) * 50.0f + 100.0f)), 0.5f);
  }
}

void runSetupDialog(Platform& p, RunRecord& run) {
  SessionSettings& s = run.settings;
  Console& console = p.console;
  s.versionDate = kVersionDate;

  console.clear();
  console.setColour(kLightRed);
  printLine(console, "           Erfassung von Meteodaten f\x81r CONRAD-Telemetriestation     ");
  printLine(console, "          Standard-Werte in Klammern   /   Version Datum:" + s.versionDate);
  console.setColour(kWhite);

  s.testRun = askAt(p, 3, 20, kPromptTestRun, true) == "j";
  if (s.testRun) {
    s.configFileName = "t.cfg";
  } else {
    s.portNumber = askPort(p);
    // The ending is added to whatever was typed, so "abc.cfg" reads abc.cfg.cfg.
    s.configFileName = askAt(p, 5, 20, kPromptConfig, true) + ".cfg";
    if (s.configFileName == ".cfg") s.configFileName = "1.cfg";
  }

  StationConfiguration config =
      readStationFiles({s.configFileName}, [&] { return readStationConfiguration(s.configFileName); });
  run.channels = std::move(config.channels);
  run.parameters = config.parameters;
  run.tables = readStationFiles({"kty.tab", "baro.tab", "hyg.tab", "lux.tab"}, [] { return readCalibrationTables(); });
  fillDirectionNames(s);
  setFixedValues(s);
  signalTone(p.tones, p.random);

  console.setColour(kDarkGrey);
  printLine(console, "MIRKOlanz");
  console.locate(5, 20);
  console.setColour(kBlack, kWhite);
  printLine(console, "  BRISOL Konfiguration eingelesen  ");

  console.setColour(kWhite, kBlack);
  const float minutes = askNumberAt(p, 8, 2, kPromptMinutes);
  s.averagingCount = minutes == 0 ? 480 : minutes * 120;
  // The main cycle runs its start-up value set with a count of 1 and then
  // restores this one.
  run.savedAveragingCount = s.averagingCount;

  s.showBalance = withDefault(askAt(p, 9, 2, kPromptBalance), "j") == "j";

  s.measureWindSpeed = withDefault(askAt(p, 10, 2, kPromptWindSpeed), "j") == "j";
  if (s.measureWindSpeed) {
    console.setColour(kYellow, kBlue);
    console.locate(11, 53);
    printLine(console, "0=Conrad-Anemometer U/min ");
    console.locate(12, 53);
    printLine(console, "1=Conrad-Anemometer m/s   ");
    console.locate(13, 53);
    printLine(console, "2=Thies-Anemometer  m/s   ");
    console.locate(10, 53);
    console.setColour(kBlinkingYellow, kBlue);
    s.anemometerType = askNumber(console, p.answers, kPromptAnemometer, false);
    console.setColour(kYellow, kBlue);
    // An unknown type writes no label: the blinking prompt and the answer stay.
    const char* label = nullptr;
    if (s.anemometerType == 1) label = "  C   O   N   R   A   D   ";
    if (s.anemometerType == 2) label = "   T    H    I    E   S   ";
    if (s.anemometerType == 0) label = "  C O N R A D   in U/min  ";
    if (label) {
      console.locate(10, 53);
      printLine(console, label);
    }
  }

  console.locate(11, 2);
  console.setColour(kWhite, kBlack);
  s.measureWindDirection = withDefault(askText(console, p.answers, kPromptWindDirection, false),
                                       "j") == "j";

  // A height of exactly 0 cannot be entered: 0 is the empty answer.
  const float height = askNumberAt(p, 12, 2, kPromptHeight);
  s.stationHeight = height == 0 ? 460 : height;

  console.setColour(kYellow);
  const std::string dataAnswer = askAt(p, 13, 2, kPromptDataFile);
  const std::string time = p.clock.timeOfDay();
  const std::string date = p.clock.date();
  s.dataFileName = dataAnswer.empty() ? dataFileNameFor(date, time) : dataAnswer;

  console.locate(15, 2);
  printLine(console, "Ramdrive-Zwischenspeicherung j/n    ");
  s.useRamDrive = withDefault(askAt(p, 16, 2, kPromptRamDrive), "j") == "j";
  // How soon a line is safe on the disk, beside the answer: with the RAM drive
  // a power cut loses what waited for the next copy.
  if (recordingOn(s)) {
    std::string when = "jede Zeile sofort auf Platte";
    if (s.useRamDrive) {
      std::string interval = copyIntervalText(s.averagingCount);
      for (char& c : interval) c = c == '.' ? ',' : c;
      when = "auf Platte alle " + std::to_string(static_cast<int>(kSafetyCopyInterval)) + " Perioden" +
             (interval.empty() ? "" : " (" + interval + ")");
    }
    // Behind the answer, within the row.
    const std::size_t answerEnd = console.rowText(16).find_last_not_of(' ') + 1;
    const std::size_t column = std::max<std::size_t>(44, answerEnd + 2);
    if (column <= Console::kColumns) {
      console.locate(16, static_cast<float>(column));
      console.print(when.substr(0, Console::kColumns + 1 - column));
    }
  }

  console.locate(17, 2);
  console.setColour(kWhite);
  s.cableLink = askText(console, p.answers, kPromptLink, false) == "k";
  const float tolerance = s.cableLink ? 100 : 20;
  run.tolerance.current = tolerance;
  run.tolerance.restoreValue = tolerance;
}

}  // namespace wx
