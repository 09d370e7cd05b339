// Reading the lines of wx42's data file back: the fixed-width layout that
// data_file.cpp beside it writes, split by position.
#pragma once

#include <cstddef>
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

// No line wx42 writes comes near this (eight channels and the wind speed,
// each overflowing with every digit of a float, stay under 450 characters):
// a longer one is no data line, and a reader need hold no more of it.
inline constexpr std::size_t kLongestDataLine = 1024;

// Splits one line, without its CR LF. channelCount is the number of channel
// fields the line must have; -1 takes as many as the line holds (up to 8),
// the last field being the wind speed. Returns false with why set for a line
// that is not one wx42 writes.
bool parseDataLine(std::string_view text, int channelCount, DataLine& line, std::string& why);

}  // namespace wx
