// Code page 437, the character set of the station's console texts and files.
// Text is kept as bytes in this code page everywhere; only presenters and the
// font generator translate to and from Unicode.
#pragma once

#include <cstddef>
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

// Code page 437 form of a UTF-8 text (a file name or a message, for the
// screen); a character the code page lacks, or bytes that are no UTF-8,
// become "?".
std::string utf8ToCp437(std::string_view text);

// The character at the start of some UTF-8 bytes. A sequence counts by its lead
// byte (0xC2-0xDF, 0xE0-0xEF, 0xF0-0xF4 for two, three, four bytes) and its
// continuation bytes; what to make of bytes that are not one is the caller's
// choice, since a terminal may be speaking Latin-1.
struct Utf8Char {
  enum class Kind {
    Whole,   // codePoint, in length bytes
    Broken,  // the first byte starts no character, or another byte comes where
             // a continuation byte belongs; length counts the lead byte and the
             // continuation bytes before that
    CutOff,  // the bytes (length of them, maybe none) end within a character
             // that more bytes may complete
  };
  Kind kind = Kind::CutOff;
  char32_t codePoint = 0;
  std::size_t length = 0;
};
Utf8Char decodeUtf8(std::string_view bytes);

}  // namespace wx
