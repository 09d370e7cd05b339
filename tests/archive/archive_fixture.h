// A scratch station directory with an archive in it, in Central European time
// written out (so no zone database is needed): summer time from the last
// Sunday of March, 02:00, to the last Sunday of October, 03:00.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "os/local_time.h"
#include "recording/temp_dir.h"
#include "support/environment.h"
#include "text/number_format.h"

namespace wx::test {

class ArchiveTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    env_.emplace();
    env_->set("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    ::tzset();
    archive = std::make_unique<Archive>("archive.sqlite", Database::Access::ReadWrite);
  }
  void TearDown() override {
    archive.reset();
    TempDirTest::TearDown();
    env_.reset();
    ::tzset();
  }

  // A run of the example's kind: temperature, humidity, pressure, wind direction.
  static RunInfo run(const std::string& station = "home") {
    RunInfo r;
    r.station = station;
    r.live = true;
    r.dataFile = "/data/26110100.dat";
    r.configuration = "1.cfg";
    r.channels = {{"Luft", "°C", "t"}, {"Feuchte", "%", "f"}, {"Druck", "hPa", "d"}, {"Wind", "Grad", "w"}};
    r.windUnit = "m/s";
    r.height = 460;
    r.temperatureChannel = 1;
    r.pressureChannel = 3;
    return r;
  }

  // The instant of a local time of the test's zone; the first of two in the
  // autumn hour that repeats unless second is set.
  static ZonedInstant at(int y, int mo, int d, int h, int mi, int s = 0, bool second = false) {
    LocalTimeLine line;
    if (second) line.instant({y, mo, d, h + 1, 0, 0});  // the sequence went past the hour once
    return *line.instant({y, mo, d, h, mi, s});
  }

  static ArchivedPeriod period(const ZonedInstant& when, std::vector<Tenths> channels, Tenths wind = {}) {
    ArchivedPeriod p;
    p.instant = when.epochSeconds;
    p.utcOffset = when.utcOffsetSeconds;
    for (std::size_t i = 0; i < channels.size(); ++i) p.channels[i] = channels[i];
    p.windSpeed = wind;
    return p;
  }

  StoreCount store(std::int64_t run, const std::vector<ArchivedPeriod>& periods) {
    Transaction t(archive->db());
    const StoreCount n = archive->store(run, periods);
    t.commit();
    return n;
  }

  std::unique_ptr<Archive> archive;

 private:
  std::optional<Environment> env_;
};

}  // namespace wx::test
