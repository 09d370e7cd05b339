// Code page 437, the character set of the station's console texts and files.
// Text is kept as bytes in this code page everywhere; only presenters and the
// font generator translate to and from Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wx {

// Unicode code point shown for a code page 437 byte.
char32_t cp437ToUnicode(std::uint8_t byte);

// The code page 437 byte for a code point, if the code page has one.
std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t codePoint);

// UTF-8 form of a code page 437 text (for terminals and messages).
std::string cp437ToUtf8(std::string_view text);

// Code page 437 form of a UTF-8 text; characters the code page lacks become '?'.
std::string utf8ToCp437(std::string_view text);

}  // namespace wx
