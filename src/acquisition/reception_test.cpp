// The reception test. With no start marker on the line, the only way to find
// the start of a value set is to compare consecutive sets and, when they
// disagree, to re-open the port so that the next byte to arrive is position 1.
#include "acquisition/reception_test.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "acquisition/serial_link.h"
#include "base/errors.h"
#include "text/number_format.h"

namespace wx {
namespace {

constexpr float kAgreement = 10;  // fixed; not the acquisition's tolerance
constexpr float kGiveUpAt = 30;

}  // namespace

float runReceptionTest(Platform& platform, RunRecord& run) {
  Console& console = platform.console;
  SerialPort& port = platform.serial;
  ValueSet& set = run.measurement.currentSet;

  console.clear();
  console.locate(10, 20);
  console.print("Synchronisation der Schnittstelle");
  console.locate(10, 10);
  console.print("             Empfangstest und Synchronisation der Eingangsdaten");
  console.locate(13, 10);
  console.setColour(0, 12);
  console.print("kein Empfangssignal vorhanden, wenn nichts kommt, muss Prog. abgebrochen werden!");
  console.setColour(15, 0);

  float attempt = 0;
  std::array<float, 9> previous{};
  std::optional<std::uint8_t> held;
  for (;;) {
    bool mismatch = false;
    openPort(port, run.settings);
    do {
      attempt += 1;
      console.locate(11, 20);
      console.print(formatFree(attempt) + ". Wertesatz ");
      console.newLine();

      for (int i = 1; i <= 14; ++i) {
        readPortByte(port, run.settings, held);
        set[static_cast<std::size_t>(i)] = *held;
      }

      // Only the channels count; positions 9-14 are read but not compared.
      console.locate(13, 20);
      for (std::size_t i = 1; i <= 8; ++i) {
        console.print(formatFree(set[i]));
        if (attempt >= 2 && std::fabs(set[i] - previous[i]) > kAgreement) mismatch = true;
        previous[i] = set[i];
      }
    } while (attempt == 1);  // the second set follows without a re-open

    if (attempt == kGiveUpAt) {
      console.locate(11, 20);
      console.setColour(0, 12);
      console.print("         Schlechter Empfang, Abbruch bel. Taste");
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
