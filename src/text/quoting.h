// Texts quoted for the formats the programs write: a CSV cell and a JSON
// string. Both take UTF-8 and leave it as it is.
#pragma once

#include <string>
#include <string_view>

namespace wx {

// A CSV cell, in double quotes when it holds the separator, a quote or a line
// break.
std::string csvCell(std::string_view text, char separator = ',');
// A JSON string with its quotes.
std::string jsonString(std::string_view text);

}  // namespace wx
