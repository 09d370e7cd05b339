// Keys of the window for the Keyboard interface: the special keys line input
// needs, and typed text in code page 437, so a German keyboard's "ä" is 0x84.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace wx {

// The key for a pressed key that types no text (an SDL keycode): ESC, Enter
// (either one) and Backspace; none for every other key.
std::optional<std::uint8_t> windowSpecialKey(std::int32_t keycode);

// The keys for a piece of typed text (UTF-8), one code page 437 byte per
// character; characters the code page lacks, control characters and bytes that
// are no UTF-8 give none.
std::vector<std::uint8_t> windowTextKeys(std::string_view utf8);

}  // namespace wx
