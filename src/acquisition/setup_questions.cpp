#include "acquisition/setup_questions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>


namespace wx {
namespace {

std::string lowerCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// One of a few words, as they are written.
template <std::size_t N>
std::optional<std::string> oneOf(std::string_view value, const std::array<std::string_view, N>& words) {
  for (std::string_view w : words) {
    if (value == w) return std::string(value);
  }
  return std::nullopt;
}

std::optional<std::string> port(std::string_view v) { return oneOf<3>(v, {"1", "2", "3"}); }
std::optional<std::string> anemometer(std::string_view v) { return oneOf<3>(v, {"0", "1", "2"}); }

// A comma or a double quote would make the dialog refuse or unquote the answer.
bool plainText(std::string_view v) { return v.find_first_of(",\"") == std::string_view::npos; }

// The dialog adds ".cfg" to what it is given: "garden.cfg" and "garden" both
// name garden.cfg here.
std::optional<std::string> config(std::string_view v) {
  if (v.size() > 4 && v.substr(v.size() - 4) == ".cfg") v.remove_suffix(4);
  if (v.empty() || v == ".cfg" || !plainText(v)) return std::nullopt;
  return std::string(v);
}

// Up to a day: a longer period would end after the user has given up on it.
std::optional<std::string> minutes(std::string_view v) {
  const std::optional<float> n = numberAnswer(v);
  if (!n || !(*n > 0 && *n <= 1440)) return std::nullopt;
  return std::string(v);
}

// 0 is the dialog's empty answer, the default 460.
std::optional<std::string> height(std::string_view v) {
  const std::optional<float> n = numberAnswer(v);
  if (!n || *n == 0) return std::nullopt;
  return std::string(v);
}

std::optional<std::string> dataFile(std::string_view v) {
  if (!plainText(v)) return std::nullopt;
  return std::string(v);
}

std::optional<std::string> link(std::string_view v) {
  const std::string word = lowerCase(v);
  if (word == "radio" || word == "t") return std::string("t");
  if (word == "cable" || word == "k") return std::string("k");
  return std::nullopt;
}

const SetupQuestion kQuestions[] = {
    {"test_run", kPromptTestRun, true, yesNoAnswer, kYesNoAllowed},
    {"com_port", kPromptPort, false, port, "1, 2 or 3 (COM1 to COM3)"},
    {"config", kPromptConfig, false, config, "a configuration file such as 1.cfg (without comma or double quote)"},
    {"period_minutes", kPromptMinutes, false, minutes, "a number of minutes above 0 and up to 1440, e.g. 4 or 0.5"},
    {"balance", kPromptBalance, true, yesNoAnswer, kYesNoAllowed},
    {"wind_speed", kPromptWindSpeed, true, yesNoAnswer, kYesNoAllowed},
    {"anemometer", kPromptAnemometer, false, anemometer,
     "0 (CONRAD, revolutions per minute), 1 (CONRAD, m/s) or 2 (Thies, m/s)"},
    {"wind_direction", kPromptWindDirection, true, yesNoAnswer, kYesNoAllowed},
    {"height_m", kPromptHeight, false, height, "the height above sea level in metres, a number other than 0"},
    {"data_file", kPromptDataFile, false, dataFile, "a file name without comma or double quote, or n for none"},
    {"ram_drive", kPromptRamDrive, true, yesNoAnswer, kYesNoAllowed},
    {"link", kPromptLink, false, link, "radio or cable (also t or k)"},
};

}  // namespace

std::span<const SetupQuestion> setupQuestions() { return kQuestions; }

}  // namespace wx
