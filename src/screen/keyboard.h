// Operator input: single keys during acquisition, whole lines in the dialog.
#pragma once

#include <cstdint>
#include <optional>

namespace wx {

inline constexpr std::uint8_t kKeyEnter = 13;
inline constexpr std::uint8_t kKeyBackspace = 8;
inline constexpr std::uint8_t kKeyEscape = 27;

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next pending key (code page 437 byte), or none, without waiting.
  virtual std::optional<std::uint8_t> pollKey() = 0;
  // A key the keyboard already knows to be waiting, without a fresh look at
  // the input. For a poll that drops most keys: a keyboard that looks for new
  // keys only now and then must not do that look where the key would be lost.
  virtual std::optional<std::uint8_t> pollWaitingKey() { return pollKey(); }
  // Waits for the next key. Throws EndOfInput when scripted input has run out.
  virtual std::uint8_t waitKey() = 0;
  // Whether a person may press a key. When nobody can, a wait for "any key"
  // has to end by itself.
  virtual bool attended() { return true; }
};

}  // namespace wx
