#include "present/window_keys.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <string>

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
    // One character: its lead byte tells its length.
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = 1;
    if ((lead & 0xE0) == 0xC0) length = 2;
    else if ((lead & 0xF0) == 0xE0) length = 3;
    else if ((lead & 0xF8) == 0xF0) length = 4;
    length = std::min(length, utf8.size() - i);
    const std::string_view character = utf8.substr(i, length);
    i += length;
    const std::string cp437 = utf8ToCp437(character);
    if (cp437.size() != 1) continue;
    const auto key = static_cast<std::uint8_t>(cp437[0]);
    if (key == '?' && character != "?") continue;  // not in the code page
    if (key < 32 || key == 127) continue;
    keys.push_back(key);
  }
  return keys;
}

}  // namespace wx
