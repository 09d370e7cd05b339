// What the fuzz targets assert. A failed check aborts, which the fuzzer keeps
// as a crash with the input that caused it.
#pragma once

#include <cstdlib>
#include <string>

#include "base/errors.h"

namespace fuzz {

inline void check(bool ok) {
  if (!ok) std::abort();
}

// A file that is refused gives one line beginning with the file's name.
inline void checkFileError(const wx::PlatformError& e, const std::string& file) {
  const std::string message = e.what();
  check(message.rfind(file + ": ", 0) == 0);
  check(message.find_first_of("\r\n") == std::string::npos);
}

}  // namespace fuzz
