#include "present/terminal_keys.h"

#include "screen/cp437.h"
#include "screen/keyboard.h"

namespace wx {
namespace {

std::uint8_t toCp437(char32_t cp) {
  if (cp < 0x20) return static_cast<std::uint8_t>(cp);  // control keys as they are
  auto b = unicodeToCp437(cp);
  return b ? *b : static_cast<std::uint8_t>('?');
}

}  // namespace

std::vector<std::uint8_t> KeyDecoder::feed(std::string_view bytes) {
  std::string buf = std::move(held_);
  held_.clear();
  buf.append(bytes);
  return decode(buf, false);
}

std::vector<std::uint8_t> KeyDecoder::timeout() {
  std::string buf = std::move(held_);
  held_.clear();
  return decode(buf, true);
}

// Sequences of special keys:
//   ESC [ <parameters 0x30-0x3F> <intermediates 0x20-0x2F> <final 0x40-0x7E>
//   ESC [ [ <letter>      (F1-F5 on the Linux console)
//   ESC O <letter>        (arrows and F1-F4 in application mode)
std::vector<std::uint8_t> KeyDecoder::decode(std::string_view buf, bool final) {
  std::vector<std::uint8_t> keys;
  const std::size_t n = buf.size();
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(buf[k]); };
  std::size_t i = 0;
  auto holdRest = [&] { held_.assign(buf.substr(i)); };
  while (i < n) {
    const unsigned char b = at(i);
    const bool cr = b == '\r';
    if (b == kKeyEscape) {
      std::size_t end = 0;  // one past the sequence; 0: not (yet) a sequence
      bool incomplete = false;
      if (i + 1 >= n) {
        incomplete = true;
      } else if (at(i + 1) == '[') {
        std::size_t j = i + 2;
        if (j < n && at(j) == '[') {
          if (j + 1 < n) end = j + 2;
          else incomplete = true;
        } else {
          while (j < n && at(j) >= 0x20 && at(j) <= 0x3F) ++j;
          if (j >= n) incomplete = true;
          else if (at(j) >= 0x40 && at(j) <= 0x7E) end = j + 1;
          else end = j;  // broken off by a control byte: drop what came so far
        }
      } else if (at(i + 1) == 'O') {
        if (i + 2 < n) end = i + 3;
        else incomplete = true;
      }
      if (incomplete && !final) {
        holdRest();
        break;
      }
      if (end) {
        i = end;
      } else {
        keys.push_back(kKeyEscape);
        ++i;
      }
    } else if (b == '\r') {
      keys.push_back(kKeyEnter);
      ++i;
    } else if (b == '\n') {
      if (!afterCr_) keys.push_back(kKeyEnter);
      ++i;
    } else if (b == 127 || b == 8) {
      keys.push_back(kKeyBackspace);
      ++i;
    } else if (b < 0x80) {
      keys.push_back(b);
      ++i;
    } else {
      const Utf8Char c = decodeUtf8(buf.substr(i));
      if (c.kind == Utf8Char::Kind::CutOff && !final) {
        holdRest();
        break;
      }
      if (c.kind == Utf8Char::Kind::Whole) {
        keys.push_back(toCp437(c.codePoint));
        i += c.length;
      } else {
        // Not UTF-8: a terminal in Latin-1 sends the code point itself.
        keys.push_back(toCp437(b));
        ++i;
      }
    }
    afterCr_ = cr;
  }
  return keys;
}

}  // namespace wx
