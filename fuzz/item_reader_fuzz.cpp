// Any bytes as a station file, read item by item in an order the first byte
// picks. Every read either returns an item and moves on, or throws a one-line
// error naming the file; a number item is always finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/errors.h"
#include "checks.h"
#include "text/item_reader.h"

namespace {

using fuzz::check;

void checkMessage(const wx::PlatformError& e) { fuzz::checkFileError(e, "fuzz.cfg"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t order = data[0];  // bit k: read k (mod 8) is a text
  const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
  wx::ItemReader reader("fuzz.cfg", content);

  // A read that succeeds takes at least one byte, so more successes than bytes
  // would mean the reader stands still. Reads go on after a refused item, as a
  // caller that ignored the error would, until eight in a row are refused (a
  // refused number may stay where it is, so more would only repeat). A few
  // hundred items are as many as a station file has.
  std::size_t successes = 0;
  int refusedInARow = 0;
  for (std::size_t k = 0; k <= content.size() + 1 && k < 600 && refusedInARow < 8; ++k) {
    const bool text = (order >> (k % 8)) & 1;
    const bool atEnd = !text && reader.atEnd();
    try {
      if (text) {
        const std::string item = reader.readText("an item");
        check(item.find_first_of("\r\n,") == std::string::npos);
        check(item.empty() || (item.front() != ' ' && item.front() != '\t'));
      } else {
        const float value = reader.readNumber("an item");
        check(!atEnd);
        check(std::isfinite(value));
      }
      ++successes;
      refusedInARow = 0;
    } catch (const wx::PlatformError& e) {
      ++refusedInARow;
      checkMessage(e);
      // A number is missing exactly when only blanks and line ends are left.
      if (!text) check(atEnd == (std::string(e.what()).find(": ends before ") != std::string::npos));
    }
  }
  check(successes <= content.size());
  return 0;
}
