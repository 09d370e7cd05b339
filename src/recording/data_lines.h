// Reading the lines of wx42's data file back: the fixed-width layout that
// data_file.cpp beside it writes, split by position.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wx {

// One data line, each field as the text it was written with, blanks and an
// overflow's "%" taken off: "987.6", "-123453.2", "-99.9".
struct DataLine {
  std::string date;  // MM-DD-YYYY
  std::string time;  // HH:MM:SS
  std::vector<std::string> channels;
  std::string windSpeed;
};

// What the field for "no value" holds.
inline constexpr std::string_view kNoValueText = "-99.9";

// Splits one line, without its CR LF. channelCount is the number of channel
// fields the line must have; -1 takes as many as the line holds (up to 8),
// the last field being the wind speed. Returns false with why set for a line
// that is not one wx42 writes.
bool parseDataLine(std::string_view text, int channelCount, DataLine& line, std::string& why);

}  // namespace wx
