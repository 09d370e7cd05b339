// Any bytes as a serial device text: settings the port can be opened with, or
// refused with an error naming the text.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "checks.h"
#include "text/device_text.h"

namespace {

using fuzz::check;

constexpr std::array<int, 9> kSpeeds{75, 110, 150, 300, 600, 1200, 2400, 4800, 9600};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  wx::DeviceSettings d;
  try {
    d = wx::parseDeviceText(text);
  } catch (const wx::PlatformError& e) {
    check(std::string(e.what()).rfind("device text \"", 0) == 0);
    return 0;
  }
  check(d.port >= 1 && d.port <= 3);
  check(std::find(kSpeeds.begin(), kSpeeds.end(), d.baud) != kSpeeds.end());
  check(std::string_view("NEOSM").find(d.parity) != std::string_view::npos);
  check(d.dataBits >= 5 && d.dataBits <= 8);
  check(d.stopBits >= 1 && d.stopBits <= 2);
  check(d.ctsTimeoutMs >= 0 && d.dsrTimeoutMs >= 0 && d.cdTimeoutMs >= 0);
  return 0;
}
