// The one number syntax of files and typed answers: an optional sign, digits
// with an optional point and decimals, an optional exponent. Shared by the item
// reader and line input so both refuse the same texts.
#pragma once

#include <optional>
#include <string_view>

namespace wx {

// The whole text as a single-precision number; nullopt for anything else:
// other characters, "nan", "inf", hexadecimal, or a magnitude beyond the float
// range. A magnitude below the smallest float reads as 0.
std::optional<float> parseNumberText(std::string_view text);

}  // namespace wx
