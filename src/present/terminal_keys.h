// Turns the bytes a terminal sends for typed keys into code page 437 keys.
// Escape sequences of special keys (arrows, function keys) are swallowed; a lone
// ESC is told apart from their start by time, which the caller measures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wx {

class KeyDecoder {
 public:
  // Decodes bytes as they were read. The start of a sequence cut off at the end
  // is held back for the next call.
  std::vector<std::uint8_t> feed(std::string_view bytes);
  // Whether bytes are held back. The caller then waits a short time for more
  // and calls timeout() when none come.
  bool pending() const { return !held_.empty(); }
  // Nothing followed: a held ESC is the Escape key, other held bytes count as typed.
  std::vector<std::uint8_t> timeout();

 private:
  std::vector<std::uint8_t> decode(std::string_view bytes, bool final);

  std::string held_;
  bool afterCr_ = false;  // CR LF is one Enter
};

}  // namespace wx
