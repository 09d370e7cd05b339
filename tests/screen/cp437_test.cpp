/*
 * Pins down how single UTF-8 characters are decoded and how code page 437 bytes map to Unicode. A
 * table of short byte strings fixes the kind and length decodeUtf8 reports for whole, cut-off and
 * broken input. A second test feeds it what appendUtf8 wrote, so the two have to agree on every
 * code point. The code page checks convert each byte there and back, then a short string to UTF-8.
 */
#include "screen/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wx {
namespace {

using Kind = Utf8Char::Kind;

TEST(DecodeUtf8, TakesTheFirstCharacterOrSaysWhyNot) {
  struct Case {
    std::string bytes;
    Kind kind;
    std::size_t length;
    char32_t codePoint;  // of a whole character
  };
  const std::vector<Case> cases = {
      {"A", Kind::Whole, 1, U'A'},
      {std::string(1, '\0'), Kind::Whole, 1, 0},
      {"\x7F", Kind::Whole, 1, 0x7F},
      {"\xC3\xA4x", Kind::Whole, 2, 0xE4},
      {"\xC2\x80", Kind::Whole, 2, 0x80},
      {"\xE2\x82\xAC\xE2", Kind::Whole, 3, 0x20AC},
      {"\xF0\x9F\x98\x80", Kind::Whole, 4, 0x1F600},
      {"\xF4\x8F\xBF\xBF", Kind::Whole, 4, 0x10FFFF},
      // Cut off: the rest may still come.
      {"", Kind::CutOff, 0, 0},
      {"\xC3", Kind::CutOff, 1, 0},
      {"\xE4", Kind::CutOff, 1, 0},  // Latin-1 "ä" alone looks like a start
      {"\xE2\x82", Kind::CutOff, 2, 0},
      {"\xF0\x9F\x98", Kind::CutOff, 3, 0},
      // Broken: the sequence so far is no character, whatever follows.
      {"\xC3x", Kind::Broken, 1, 0},
      {"\xE4x", Kind::Broken, 1, 0},
      {"\xE2\x82x", Kind::Broken, 2, 0},
      {"\xF0\x9F\x98\xC3\xA4", Kind::Broken, 3, 0},
      {"\x80", Kind::Broken, 1, 0},      // a continuation byte alone
      {"\xBF\x80", Kind::Broken, 1, 0},
      {"\xC0\x80", Kind::Broken, 1, 0},  // no lead byte of an overlong two-byte form
      {"\xC1\xBF", Kind::Broken, 1, 0},
      {"\xF5\x80\x80\x80", Kind::Broken, 1, 0},  // beyond U+10FFFF
      {"\xF8\x88\x80\x80\x80", Kind::Broken, 1, 0},
      {"\xFE", Kind::Broken, 1, 0},
      {"\xFF", Kind::Broken, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    const Utf8Char got = decodeUtf8(c.bytes);
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.length, c.length);
    // The code point counts only for a whole character; the zeros in the cut-off and broken rows
    // are fillers that nothing compares.
    if (c.kind == Kind::Whole) {
      EXPECT_EQ(static_cast<std::uint32_t>(got.codePoint), static_cast<std::uint32_t>(c.codePoint));
    }
  }
}

TEST(DecodeUtf8, ReadsBackEveryCodePointAppendUtf8Writes) {
  // The range includes U+D800 to U+DFFF, so both functions must carry surrogates through instead
  // of refusing them.
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    std::string bytes;
    appendUtf8(bytes, cp);
    const Utf8Char got = decodeUtf8(bytes + "\xC3");  // what follows is not read
    const auto want = static_cast<std::uint32_t>(cp);
    ASSERT_EQ(got.kind, Kind::Whole) << std::hex << want;
    ASSERT_EQ(static_cast<std::uint32_t>(got.codePoint), want);
    ASSERT_EQ(got.length, bytes.size()) << std::hex << want;
  }
}

TEST(Cp437, EveryByteGoesToUnicodeAndBack) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(byte)), byte) << b;
  }
  // The length 6 is passed because the text starts with a NUL byte, which would otherwise end it
  // at once. That byte comes out as a blank.
  EXPECT_EQ(cp437ToUtf8(std::string("\0\x01 \x84\xF8\xFF", 6)), " \u263A \u00E4\u00B0\u00A0");
}

}  // namespace
}  // namespace wx
