/*
 * Turns SDL keycodes and typed UTF-8 into the key bytes that line input reads, by two separate
 * paths.
 */
#include "present/window_keys.h"

#include <SDL_keycode.h>

#include "screen/cp437.h"
#include "screen/keyboard.h"

namespace wx {

std::optional<std::uint8_t> windowSpecialKey(std::int32_t keycode) {
  switch (keycode) {
    case SDLK_ESCAPE: return kKeyEscape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_RETURN2: return kKeyEnter;
    case SDLK_BACKSPACE: return kKeyBackspace;
    default: return std::nullopt;
  }
}

std::vector<std::uint8_t> windowTextKeys(std::string_view utf8) {
  std::vector<std::uint8_t> keys;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const Utf8Char c = decodeUtf8(utf8.substr(i));
    // Advances before the checks, so skipped characters are passed over too; the loop relies on a
    // length above 0.
    i += c.length;
    if (c.kind != Utf8Char::Kind::Whole) continue;
    const std::optional<std::uint8_t> key = unicodeToCp437(c.codePoint);
    if (!key) continue;  // not in the code page
    // Control keys come through windowSpecialKey, so none are taken from text.
    if (*key < 32 || *key == 127) continue;
    keys.push_back(*key);
  }
  return keys;
}

}  // namespace wx
