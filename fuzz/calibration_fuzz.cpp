// Any bytes as a calibration table: 256 finite numbers read, or refused with a
// one-line error naming the file. Byte 0 always converts to 0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/errors.h"
#include "checks.h"
#include "config/calibration.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  wx::CalibrationTable table;
  try {
    table = wx::parseCalibrationTable("fuzz.tab", content);
  } catch (const wx::PlatformError& e) {
    fuzz::checkFileError(e, "fuzz.tab");
    return 0;
  }
  check(table.entries[0] == 0);
  for (float v : table.entries) check(std::isfinite(v));
  for (int b = 0; b <= 255; ++b) {
    check(wx::lookup(table, static_cast<float>(b)) == table.entries[static_cast<std::size_t>(b)]);
  }
  return 0;
}
