// The reception test. With no start marker on the line, the only way to find
// the start of a value set is to compare consecutive sets and, when they
// disagree, to re-open the port so that the next byte to arrive is position 1.
#include "acquisition/reception_test.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "acquisition/serial_link.h"
#include "app/program.h"
#include "display/status_row.h"

namespace wx {
namespace {

constexpr float kAgreement = 10;  // fixed; not the acquisition's tolerance
constexpr float kGiveUpAt = 30;

}  // namespace

float runReceptionTest(Platform& platform, RunRecord& run) {
  Console& console = platform.console;
  SerialPort& port = platform.serial;
  ValueSet& set = run.measurement.currentSet;

  showReceptionTestScreen(console);

  float attempt = 0;
  std::array<float, 9> previous{};
  std::optional<std::uint8_t> held;
  for (;;) {
    bool mismatch = false;
    openPort(port, run.settings);
    do {
      attempt += 1;
      showReceptionAttempt(console, attempt);

      for (int i = 1; i <= 14; ++i) {
        readPortByte(port, run.settings, held);
        set[static_cast<std::size_t>(i)] = *held;
      }

      // Only the channels count; positions 9-14 are read but not compared.
      showReceptionSet(console, set);
      for (std::size_t i = 1; i <= 8; ++i) {
        if (attempt >= 2 && std::fabs(set[i] - previous[i]) > kAgreement) mismatch = true;
        previous[i] = set[i];
      }
    } while (attempt == 1);  // the second set follows without a re-open

    if (attempt == kGiveUpAt) {
      showBadReception(console);
      alarmSiren(console, platform.keyboard, platform.tones, platform.clock, run.tolerance);
      // Reception failed: the program ends without acquiring, with a failure status
      // (so that a service manager starts it again) and a reason for whoever
      // reads the log of a recorder that did not start.
      throw ProgramEnd{1, "no two agreeing value sets from the station in 30 tries; check the receiver and the link"};
    }
    if (!mismatch) return attempt;
    // The previous positions stay: the next set is compared with this one.
    closePort(port);
  }
}

}  // namespace wx
