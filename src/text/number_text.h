// The one number syntax of files and typed answers: an optional sign, digits
// with an optional point and decimals, an optional exponent. Shared by the item
// reader and line input so both refuse the same texts, and read leniently from
// the start of a text by the configuration's columns and the clock's hour.
#pragma once

#include <optional>
#include <string_view>

namespace wx {

// The whole text as a single-precision number; nullopt for anything else:
// other characters, "nan", "inf", hexadecimal, or a magnitude beyond the float
// range. A magnitude below the smallest float reads as 0.
std::optional<float> parseNumberText(std::string_view text);

// The numeric value of a text, the lenient way: leading blanks skipped, an
// optionally signed decimal number without exponent, up to the first character
// that cannot continue it. A text without digits reads 0 (with its sign), one
// beyond the float range infinity.
float numericValue(std::string_view text);

}  // namespace wx
