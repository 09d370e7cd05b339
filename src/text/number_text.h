// The number readers of every text the programs take in: the one number syntax
// of files, typed answers and options (an optional sign, digits with an
// optional point and decimals, an optional exponent), whole numbers (counts,
// ports, process ids, the digits of a date), and the lenient reading from the
// start of a text that the configuration's columns and the clock's hour use.
#pragma once

#include <cstdint>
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

// The whole text as a whole number from lo to hi: decimal digits, with a minus
// in front only where lo is negative; nullopt for anything else (blanks, a
// plus, a point, an empty text, a number outside the range).
std::optional<std::int64_t> parseWholeNumber(std::string_view text, std::int64_t lo, std::int64_t hi);

}  // namespace wx
