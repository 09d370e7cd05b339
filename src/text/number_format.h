// Number pictures as the station's screens and data files print them.
//
// A picture such as "#####.#" is a field as wide as the picture: each "#" a digit
// position, the point where the decimal point goes. The value is rounded to the
// picture's decimals (an exact half on the float's binary value away from zero),
// right-aligned, a minus sign taking a digit position, a 0 before the point for
// magnitudes below 1. A value too wide for the field is printed in full (every
// digit, never an exponent) after a "%".
#pragma once

#include <string>
#include <string_view>

namespace wx {

std::string formatPicture(float value, std::string_view picture);

// The free format: a blank (a minus sign for a negative value), the shortest
// decimal form with at most seven significant digits, and one blank: " 20 ",
// "-4 ", " 1000 ".
std::string formatFree(float value);

}  // namespace wx
