// The archive's consumer of periods: everything handed over is stored on its
// thread; a busy archive is logged once and caught up; the data files of the
// station directory are imported at the start; a damaged archive is moved
// aside and made anew from them.
#include "archive/archive_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "archive_fixture.h"
#include "os/deadline.h"
#include "os/event_log.h"
#include "recording/data_file.h"

namespace wx {
namespace {

using namespace std::chrono_literals;

class ArchiveWriterTest : public test::ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    archive.reset();  // the writer makes its own
    settings.configFileName = "1.cfg";
    settings.dataFileName = "26110314.dat";
    settings.anemometerType = 1;
    settings.stationHeight = 460;
    settings.measureWindSpeed = true;
    channels.channelCount = 2;
    channels.channels[1].name = "Luft  ";
    channels.channels[1].unit = "\xF8" "C";
    channels.channels[1].setType('t');
    channels.channels[2].name = "Druck";
    channels.channels[2].unit = "hPa";
    channels.channels[2].setType('d');
    channels.pressureChannel = 2;
    parameters.temperatureChannel = 1;
    log = EventLog::toFile("wx42.log");
  }

  RunStart runStart() const { return {settings, channels, parameters, std::int64_t{1793750000}}; }

  // A period closed at a local time of 3 November 2026 (CET).
  static PeriodResult period(int hour, int minute, float temperature) {
    PeriodResult r;
    const ZonedInstant when = at(2026, 11, 3, hour, minute);
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:00", hour, minute);
    r.time = {"11-03-2026", time, when.epochSeconds, when.utcOffsetSeconds};
    r.channelCount = 2;
    r.channelMean[1] = temperature;
    r.channelMean[2] = 965.1f;
    r.windSpeedMeasured = true;
    r.windSpeed = 2.5f;
    r.humidityChannel = 0;
    r.averagingMinutes = 4;
    r.valueSets = 480;
    return r;
  }

  std::int64_t count(const std::string& sql) {
    Archive a("archive.sqlite", Database::Access::ReadOnly);
    return a.db().queryInteger(sql).value_or(-1);
  }
  // The writer's thread may tell the log just after the store that a test
  // waited for, and the log has a thread of its own: the lines are looked for
  // until they come, for a while.
  std::vector<std::string> logLines(const std::string& containing) {
    std::vector<std::string> found;
    for (const auto giveUp = std::chrono::steady_clock::now() + 5s;
         found.empty() && std::chrono::steady_clock::now() < giveUp; std::this_thread::sleep_for(10ms)) {
      log.settle(Deadline(1000));
      std::istringstream in(contentOf("wx42.log"));
      for (std::string l; std::getline(in, l);) {
        if (l.find(containing) != std::string::npos) found.push_back(l);
      }
    }
    return found;
  }

  SessionSettings settings;
  ChannelTable channels;
  StationParameters parameters;
  EventLog log;
};

TEST_F(ArchiveWriterTest, EveryPeriodIsStoredWithItsRun) {
  {
    ArchiveWriter writer({}, log);
    writer.runStarted(runStart());
    for (int i = 0; i < 5; ++i) writer.periodClosed(period(10, 4 * i, 5.0f + static_cast<float>(i)));
    ASSERT_TRUE(writer.waitStored(10s));
    EXPECT_EQ(count("SELECT count(*) FROM period"), 5);
    // A run that records no data file keeps no history.
    settings.dataFileName = "n";
    writer.runStarted(runStart());
    writer.periodClosed(period(11, 0, 1.0f));
    ASSERT_TRUE(writer.waitStored(10s));
  }
  EXPECT_EQ(count("SELECT count(*) FROM period"), 5);
  EXPECT_EQ(count("SELECT count(*) FROM run"), 1);
  EXPECT_EQ(count("SELECT sum FROM day d JOIN series s ON s.id = d.series WHERE s.name = 'Luft'"),
            50 + 60 + 70 + 80 + 90);
  EXPECT_EQ(count("SELECT value_sets FROM period LIMIT 1"), 480);
  EXPECT_EQ(count("SELECT count(*) FROM series WHERE name = 'Luft' AND unit = '°C' AND type = 't'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM station WHERE name = '1'"), 1);
  EXPECT_EQ(logLines("its periods are not archived").size(), 1u);
}

TEST_F(ArchiveWriterTest, TheStationDirectoryIsCaughtUpAtTheStartButNotTheRunsOwnFile) {
  put("26110200.dat", "11-02-2026  00:00:00    3.0  965.0   1.0\r\n11-02-2026  00:04:00    3.5  965.5   1.0\r\n");
  put("26110314.dat", "11-03-2026  14:00:00    9.9  999.9   9.9\r\n");  // the run's own, as it is being written
  {
    ArchiveWriter writer({}, log);
    writer.runStarted(runStart());
    ASSERT_TRUE(writer.waitStored(10s));
    // The catch-up follows the run's start.
    for (int i = 0; i < 100 && count("SELECT count(*) FROM period") < 2; ++i) std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(count("SELECT count(*) FROM period"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM period WHERE c1 = 99"), 0);
  const std::vector<std::string> told = logLines("26110200.dat: 2 lines imported; channels from 1.cfg");
  EXPECT_EQ(told.size(), 1u) << contentOf("wx42.log");
  // The file was imported with the run's channels and height.
  EXPECT_EQ(count("SELECT count(*) FROM period WHERE sea_level IS NOT NULL"), 2);
}

TEST_F(ArchiveWriterTest, ABusyArchiveIsLoggedOnceAndCaughtUp) {
  ArchiveWriter writer({}, log);
  writer.runStarted(runStart());
  writer.periodClosed(period(10, 0, 1.0f));
  ASSERT_TRUE(writer.waitStored(10s));
  {
    // Another writer holds the archive longer than the writer waits.
    Database other("archive.sqlite", Database::Access::ReadWrite);
    other.execute("BEGIN IMMEDIATE");
    for (int i = 1; i <= 4; ++i) writer.periodClosed(period(10, 4 * i, 1.0f));
    EXPECT_FALSE(writer.waitStored(3500ms));
    other.execute("ROLLBACK");
  }
  ASSERT_TRUE(writer.waitStored(20s));
  EXPECT_EQ(count("SELECT count(*) FROM period"), 5);
  EXPECT_EQ(logLines("archive: not stored").size(), 1u) << contentOf("wx42.log");
  EXPECT_EQ(logLines("stores again; 4 periods that waited are stored").size(), 1u) << contentOf("wx42.log");
}

TEST_F(ArchiveWriterTest, WhatTheQueueCannotHoldIsLeftToTheDataFiles) {
  ArchiveSettings small;
  small.backlog = 3;
  ArchiveWriter writer(small, log);
  writer.runStarted(runStart());
  ASSERT_TRUE(writer.waitStored(10s));
  {
    Database other("archive.sqlite", Database::Access::ReadWrite);
    other.execute("BEGIN IMMEDIATE");
    // The first is being stored (the writer waits for the lock) when the
    // others come: it stays, the oldest of the others go.
    writer.periodClosed(period(10, 0, 0.0f));
    std::this_thread::sleep_for(300ms);
    for (int i = 1; i < 6; ++i) writer.periodClosed(period(10, 4 * i, static_cast<float>(i)));
    other.execute("ROLLBACK");
  }
  ASSERT_TRUE(writer.waitStored(20s));
  Archive a("archive.sqlite", Database::Access::ReadOnly);
  Statement s(a.db(), "SELECT c1 FROM period ORDER BY instant");
  std::vector<std::int64_t> kept;
  while (s.step()) kept.push_back(s.integer(0));
  EXPECT_EQ(kept, (std::vector<std::int64_t>{0, 40, 50}));
  EXPECT_EQ(logLines("the oldest are left to the data files").size(), 1u) << contentOf("wx42.log");
}

TEST_F(ArchiveWriterTest, ADamagedArchiveIsMovedAsideAndMadeAnewFromTheDataFiles) {
  put("archive.sqlite", std::string(10000, 'x'));
  put("26110200.dat", "11-02-2026  00:00:00    3.0  965.0   1.0\r\n");
  {
    ArchiveWriter writer({}, log);
    writer.runStarted(runStart());
    writer.periodClosed(period(10, 0, 1.0f));
    ASSERT_TRUE(writer.waitStored(10s));
    for (int i = 0; i < 100 && count("SELECT count(*) FROM period") < 2; ++i) std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(contentOf("archive-1.sqlite"), std::string(10000, 'x'));
  EXPECT_EQ(count("SELECT count(*) FROM period"), 2);
  EXPECT_EQ(logLines("moved to archive-1.sqlite, a new archive is made from the data files").size(), 1u)
      << contentOf("wx42.log");
}

}  // namespace
}  // namespace wx
