// What the main cycle publishes for the network threads: the last period, the
// run's periods in blocks that never move, the screen; a new run forgets the
// old one's periods but not what a reader already holds.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "net/live_data.h"
#include "net/network.h"

namespace wx {
namespace {

StoredPeriod period(int n) { return {n, {"time " + std::to_string(n), {}, {}}}; }

TEST(LiveData, KeepsEveryPeriodOfTheRunAcrossBlocks) {
  LiveData data;
  EXPECT_FALSE(data.current().json);
  data.startRun({.channels = {}, .columns = {"Luft [°C]"}, .windSpeedUnit = "U/min", .directionNames = {}});
  const std::size_t n = 2 * LiveData::kBlockSize + 3;
  for (std::size_t i = 0; i < n; ++i) data.addPeriod(period(static_cast<int>(i)), "{\"n\":" + std::to_string(i) + "}");
  const LiveData::Periods p = data.periods();
  ASSERT_EQ(p.count, n);
  for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(p[i].row.time, "time " + std::to_string(i));
  EXPECT_EQ(p.channels->columns.front(), "Luft [°C]");
  EXPECT_EQ(*data.current().json, "{\"n\":" + std::to_string(n - 1) + "}");
}

TEST(LiveData, AReadersCopyStaysAsItWasWhileTheRunGoesOnAndRestarts) {
  LiveData data;
  data.startRun({});
  data.addPeriod(period(1), "{}");
  const LiveData::Periods held = data.periods();
  const std::uint64_t version = data.current().version;
  data.addPeriod(period(2), "{}");
  EXPECT_NE(data.current().version, version);
  data.startRun({});
  EXPECT_EQ(held.count, 1u);
  EXPECT_EQ(held[0].row.time, "time 1");
  EXPECT_EQ(data.periods().count, 0u);
  EXPECT_FALSE(data.current().json);  // no period of the new run yet
}

// Readers on other threads while the main cycle appends: each copy is whole.
// (Run under ThreadSanitizer or AddressSanitizer, this is what shows a race.)
TEST(LiveData, ReadersOnOtherThreadsSeeWholePeriods) {
  LiveData data;
  data.startRun({});
  std::thread reader([&] {
    for (int round = 0; round < 2000; ++round) {
      const LiveData::Periods p = data.periods();
      for (std::size_t i = 0; i < p.count; ++i) ASSERT_EQ(p[i].row.time, "time " + std::to_string(i));
    }
  });
  for (int i = 0; i < 3000; ++i) data.addPeriod(period(i), "{}");
  reader.join();
}

TEST(LiveData, TheScreenVersionChangesWithEveryPicture) {
  LiveData data;
  EXPECT_FALSE(data.screen().image);
  auto image = std::make_shared<const ScreenImage>(ScreenImage{.width = 1, .height = 1, .pixels = {3}});
  data.setScreen(image);
  const LiveData::Screen first = data.screen();
  data.setScreen(image);
  EXPECT_EQ(first.image, image);
  EXPECT_NE(data.screen().version, first.version);
}

TEST(DefaultMqttTopic, IsTheConfigurationsNameWithoutItsEnding) {
  const std::pair<const char*, const char*> cases[] = {
      {"t.cfg", "wx42/t"},
      {"STATION.CFG", "wx42/STATION"},
      {"/etc/wx42/garden.cfg", "wx42/garden"},
      {"a+b#c.cfg", "wx42/a_b_c"},
      {".cfg", "wx42/.cfg"},
      {"", "wx42/station"},
  };
  for (auto [file, topic] : cases) EXPECT_EQ(defaultMqttTopic(file), topic) << file;
}

}  // namespace
}  // namespace wx
