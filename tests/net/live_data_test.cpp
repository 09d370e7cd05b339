// What the main cycle publishes for the network threads: the last period and
// the screen; a new run forgets the old one's period but not what a reader
// already holds.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "net/live_data.h"
#include "net/network.h"

namespace wx {
namespace {

TEST(LiveData, ANewRunHasNoPeriodUntilItsFirstEnds) {
  LiveData data;
  EXPECT_FALSE(data.current().json);
  data.setPeriod("{\"n\":1}");
  const LiveData::Current first = data.current();
  ASSERT_TRUE(first.json);
  EXPECT_EQ(*first.json, "{\"n\":1}");
  data.startRun();
  EXPECT_FALSE(data.current().json);
  EXPECT_NE(data.current().version, first.version);
  EXPECT_EQ(*first.json, "{\"n\":1}");  // a reader's copy stays as it was
}

TEST(LiveData, ReadersOnOtherThreadsSeeWholePeriods) {
  LiveData data;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done) {
      const LiveData::Current c = data.current();
      if (c.json) {
        ASSERT_EQ(c.json->front(), '{');
      }
    }
  });
  for (int i = 0; i < 3000; ++i) data.setPeriod("{\"n\":" + std::to_string(i) + "}");
  done = true;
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
