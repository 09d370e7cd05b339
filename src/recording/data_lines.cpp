// A line is "MM-DD-YYYY  HH:MM:SS", then one "#####.#" field per channel and the
// wind speed in "####.#". A number too wide for its field is written as "%" and
// every digit, so such a field is wider than its picture and the later fields
// move right; since every number has one decimal, it ends one character after
// its point.
#include "recording/data_lines.h"

#include "text/date_time_text.h"

namespace wx {
namespace {

constexpr std::size_t kChannelWidth = 7;  // "#####.#"
constexpr std::size_t kWindWidth = 6;     // "####.#"
constexpr std::size_t kFieldsStart = 20;
constexpr int kMostChannels = 8;

bool digit(char c) { return c >= '0' && c <= '9'; }

// The numbers the pictures print: an optional minus, digits without a leading
// zero (but "0"), the point and one decimal; also what an overflow of a value
// that is not finite prints.
bool numberText(std::string_view s) {
  if (s == "nan" || s == "inf" || s == "-inf") return true;
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  const std::size_t first = i;
  while (i < s.size() && digit(s[i])) ++i;
  const std::size_t intDigits = i - first;
  if (intDigits == 0 || (intDigits > 1 && s[first] == '0')) return false;
  return s.size() == i + 2 && s[i] == '.' && digit(s[i + 1]);
}

bool validDate(std::string_view d) { return readDateTime(d, "MM-DD-YYYY").has_value(); }

bool validTime(std::string_view t) { return readDateTime(t, "hh:mm:ss").has_value(); }

// The field at pos: an overflowed one ("%" and the number) or one of the
// picture's width, blanks and a number. Moves pos past it.
bool readField(std::string_view text, std::size_t& pos, std::size_t width, std::string& value, bool& overflowed,
               std::string& why) {
  overflowed = text[pos] == '%';
  const std::size_t at = pos + 1;  // the column, counted from 1 as a reader of the file counts
  if (overflowed) {
    std::size_t end = std::string_view::npos;
    for (std::string_view special : {"nan", "inf", "-inf"}) {
      if (text.substr(pos + 1, special.size()) == special) end = pos + 1 + special.size();
    }
    if (end == std::string_view::npos) {
      const std::size_t point = text.find('.', pos + 1);
      if (point == std::string_view::npos || point + 2 > text.size()) {
        why = "column " + std::to_string(at) + ": an overflowed field without its decimal";
        return false;
      }
      end = point + 2;
    }
    value = std::string(text.substr(pos + 1, end - pos - 1));
    if (!numberText(value)) {
      why = "column " + std::to_string(at) + ": \"" + std::string(text.substr(pos, end - pos)) + "\" is not a number";
      return false;
    }
    pos = end;
    return true;
  }
  if (pos + width > text.size()) {
    why = "column " + std::to_string(at) + ": the line ends within a field";
    return false;
  }
  const std::string_view field = text.substr(pos, width);
  const std::size_t first = field.find_first_not_of(' ');
  value = first == std::string_view::npos ? std::string() : std::string(field.substr(first));
  if (!numberText(value)) {
    why = "column " + std::to_string(at) + ": \"" + std::string(field) + "\" is not a number";
    return false;
  }
  pos += width;
  return true;
}

}  // namespace

bool parseDataLine(std::string_view text, int channelCount, DataLine& line, std::string& why) {
  // Emptied field by field, so that a reader of many lines keeps their room.
  line.date.clear();
  line.time.clear();
  line.channels.clear();
  line.windSpeed.clear();
  if (text.size() < kFieldsStart + kWindWidth) {
    why = "too short (" + std::to_string(text.size()) + " characters)";
    return false;
  }
  line.date.assign(text.substr(0, 10));
  line.time.assign(text.substr(12, 8));
  if (!validDate(line.date)) {
    why = "\"" + line.date + "\" is not a date MM-DD-YYYY";
    return false;
  }
  if (text.substr(10, 2) != "  " || !validTime(line.time)) {
    why = "\"" + std::string(text.substr(10, 10)) + "\" is not two blanks and a time HH:MM:SS";
    return false;
  }

  std::size_t pos = kFieldsStart;
  const bool countKnown = channelCount >= 0;
  for (;;) {
    if (pos >= text.size()) {
      why = "the line ends before the wind speed";
      return false;
    }
    // Without a count, the wind speed is the field that ends the line.
    const int index = static_cast<int>(line.channels.size());
    bool wind = countKnown ? index == channelCount : text.size() - pos == kWindWidth;
    std::string value;
    bool overflowed = false;
    if (!readField(text, pos, wind ? kWindWidth : kChannelWidth, value, overflowed, why)) return false;
    if (!countKnown && overflowed && pos == text.size()) wind = true;
    if (wind) {
      line.windSpeed = std::move(value);
      break;
    }
    if (!countKnown && index == kMostChannels) {
      why = "more than " + std::to_string(kMostChannels) + " channels";
      return false;
    }
    line.channels.push_back(std::move(value));
  }
  if (pos != text.size()) {
    why = std::to_string(text.size() - pos) + " characters after the wind speed (the line should have " +
          std::to_string(channelCount) + " channels)";
    return false;
  }
  return true;
}

}  // namespace wx
