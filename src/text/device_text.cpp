// Parser of the serial device text ("COM1:2400,N,8,1,RS,CS,DS,CD"). Every field
// keeps its usual meaning and default, so a text written for a serial port
// elsewhere says the same here.
#include "text/device_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

#include "base/errors.h"
#include "text/number_text.h"

namespace wx {
namespace {

// Turns a device text into DeviceSettings in one pass, or throws PlatformError at the first part
// it cannot accept. The text is upper-cased, the port name before the colon is checked, and the
// rest is cut at commas into trimmed fields. One index walks these fields: the first four are read
// by position, whatever follows by name. The name and the fields are views into the upper-cased
// copy, which must therefore outlive them and stay unmodified.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Accepts digits only, from 0 to 1,000,000, so the narrowing to int cannot overflow. On failure
// out keeps its old value.
bool readNumber(std::string_view s, int& out) {
  const std::optional<std::int64_t> n = parseWholeNumber(s, 0, 1'000'000);
  if (n) out = static_cast<int>(*n);
  return n.has_value();
}

constexpr std::array<int, 9> kSpeeds{75, 110, 150, 300, 600, 1200, 2400, 4800, 9600};

}  // namespace

DeviceSettings parseDeviceText(std::string_view text) {
  // Keeps the caller's spelling for error messages; the fields quoted in them come from the
  // upper-cased copy.
  const std::string whole(text);
  auto fail = [&](const std::string& what) -> DeviceSettings {
    throw PlatformError("device text \"" + whole + "\": " + what);
  };

  const std::string t = upper(text);
  const auto colon = t.find(':');
  if (colon == std::string::npos) return fail("no \"COMn:\"");
  const std::string_view name = trim(std::string_view(t).substr(0, colon));
  DeviceSettings d;
  // The length test comes first, so that name[3] exists when it is read.
  if (name.size() != 4 || name.substr(0, 3) != "COM" || name[3] < '1' || name[3] > '3')
    return fail("unknown port \"" + std::string(name) + "\" (COM1, COM2 or COM3)");
  d.port = name[3] - '0';

  std::vector<std::string_view> fields;
  std::string_view rest = std::string_view(t).substr(colon + 1);
  // Runs at least once: "COM1:" gives one empty field, and a trailing comma adds another.
  while (true) {
    const auto comma = rest.find(',');
    fields.push_back(trim(rest.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }

  // Speed, parity, data bits and stop bits stand in this order; an empty field
  // keeps the default.
  std::size_t i = 0;
  bool stopGiven = false;
  if (i < fields.size()) {
    if (!fields[i].empty()) {
      if (!readNumber(fields[i], d.baud) || std::find(kSpeeds.begin(), kSpeeds.end(), d.baud) == kSpeeds.end())
        return fail("unsupported speed \"" + std::string(fields[i]) + "\"");
    }
    ++i;
  }
  if (i < fields.size()) {
    const auto f = fields[i];
    if (!f.empty()) {
      if (f.size() != 1 || std::string_view("NEOSM").find(f[0]) == std::string_view::npos)
        return fail("unknown parity \"" + std::string(f) + "\"");
      d.parity = f[0];
    }
    ++i;
  }
  if (i < fields.size()) {
    if (!fields[i].empty()) {
      if (!readNumber(fields[i], d.dataBits) || d.dataBits < 5 || d.dataBits > 8)
        return fail("unsupported data bits \"" + std::string(fields[i]) + "\"");
    }
    ++i;
  }
  if (i < fields.size()) {
    if (!fields[i].empty()) {
      if (!readNumber(fields[i], d.stopBits) || d.stopBits < 1 || d.stopBits > 2)
        return fail("unsupported stop bits \"" + std::string(fields[i]) + "\"");
      stopGiven = true;
    }
    ++i;
  }
  // Decided after all four fields, since it needs the final speed and whether stop bits were
  // given: "COM1:110" gets 2, "COM1:110,,,1" keeps 1.
  if (!stopGiven && d.baud <= 110) d.stopBits = 2;

  for (; i < fields.size(); ++i) {
    const std::string_view f = fields[i];
    // Matches by prefix and stores the number after the key: "CS500" gives 500, while a bare "CS"
    // gives 0 in place of the default 1000. A bad number leaves by exception, not by returning
    // false.
    auto option = [&](std::string_view key, int& value) {
      if (f.substr(0, key.size()) != key) return false;
      const auto number = f.substr(key.size());
      value = 0;
      if (!number.empty() && (!readNumber(number, value) || value < 0))
        fail("bad number in option \"" + std::string(f) + "\"");
      return true;
    };
    int ignored = 0;
    // Compared whole, so "RS1" is refused. An empty field here matches nothing either:
    // "COM1:300,N,8,1," throws.
    if (f == "RS") {
      d.rtsOff = true;
    } else if (option("CS", d.ctsTimeoutMs) || option("DS", d.dsrTimeoutMs) || option("CD", d.cdTimeoutMs)) {
    } else if (f == "BIN" || f == "LF" || option("RB", ignored) || option("TB", ignored) || option("OP", ignored)) {
      // Binary input is the only mode; line feeds and the buffer sizes concern
      // output or the driver's own buffers.
    } else {
      return fail("unknown option \"" + std::string(f) + "\"");
    }
  }
  return d;
}

}  // namespace wx
