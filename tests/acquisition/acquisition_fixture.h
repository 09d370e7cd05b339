// A run on scripted platform fakes, with operations that only record their calls.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "acquisition/acquisition_cycle.h"
#include "acquisition/operations.h"
#include "acquisition/run_record.h"
#include "support/fake_platform.h"

namespace wx::test {

// A test adjusts run, queues bytes with send and keys on the keyboard, then calls acquire and
// checks run, calls and the fakes.
struct AcquisitionFixture : FakePlatform {
  RunRecord run;
  std::vector<std::string> calls;
  AcquisitionOperations acquisitionOps;
  PeriodOperations periodOps;

  AcquisitionFixture() {
    SessionSettings& s = run.settings;
    s.portNumber = "1";
    // Four minutes at 120 sets a minute; tests lower it so that a few queued sets fill a period.
    s.averagingCount = 480;
    s.showBalance = true;
    s.measureWindSpeed = true;
    s.measureWindDirection = true;
    s.stationHeight = 460;
    s.dataFileName = "test.dat";
    s.useRamDrive = true;
    s.chartCapacity = 544;
    s.chartScrollStep = 144;
    s.piValue = 3.14f;
    s.valueLineColour = 2;
    s.rejectMarkColour = 8;
    s.pressureCompensationFactor = 0.1667f;
    // Current tolerance, the value an accepted set restores, and the alarm flag: a jump of 20
    // passes, 21 is rejected.
    run.tolerance = {20, 20, 0};
    // Eight channels without conversion; channel 4 is the wind direction, which
    // is left out of the plausibility test.
    run.channels.channelCount = 8;
    // Channels count from 1; element 0 is left as it is.
    for (int i = 1; i <= 8; ++i) {
      run.channels.channels[i] = {static_cast<float>(i), '0', &channelKindOf('0'), "ch", "u", 7};
    }
    run.channels.channels[4].setType('w');
    run.channels.windDirectionChannel = 4;
    serial.open("COM1:2400,N,8,1,RS,CS,DS,CD");
    // Forgets this first opening, so that opened lists only the re-openings, such as the one after
    // a rejection.
    serial.opened.clear();

    // The operations hold this fixture's address: in a copy they would still write to the calls of
    // the original.
    auto record = [this](const char* name) { return [this, name](RunRecord&) { calls.emplace_back(name); }; };
    acquisitionOps.drawWindNeedle = record("needle");
    acquisitionOps.clearWindDisplay = record("clearWind");
    acquisitionOps.redrawCharts = record("redraw");
    acquisitionOps.safetyCopy = record("copy");
    acquisitionOps.transferAndExit = record("exit");
    periodOps.initChartScales = record("initScales");
    periodOps.drawScreenLayout = record("layout");
    // The hour becomes part of the entry, so count needs the whole text, such as "hour 12".
    periodOps.addHourMarker = [this](RunRecord&, const std::string& h) { calls.push_back("hour " + h); };
    periodOps.plotPeriod = record("plot");
    periodOps.endOfPeriodOutput = record("output");
    periodOps.updatePressureTendency = record("tendency");
    periodOps.scrollCharts = record("scroll");
  }

  // Queues one value set on the line; positions 1-14.
  void send(const std::array<int, 14>& set) {
    for (int v : set) serial.bytes({v});
  }
  void sendSame(int value, int count) {
    for (int i = 0; i < count; ++i) send(uniform(value));
  }
  static std::array<int, 14> uniform(int value) {
    std::array<int, 14> a;
    a.fill(value);
    return a;
  }

  // False once the period is complete, true when the restart key breaks it off.
  bool acquire() { return acquirePeriod(run, platform, acquisitionOps); }

  int count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }
};

}  // namespace wx::test
