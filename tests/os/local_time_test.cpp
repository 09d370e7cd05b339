// Local times and their instants, in a zone with summer time written out, so
// that no zone database is needed: both nights of a change, and a sequence of
// data lines through the autumn hour that repeats.
#include "os/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace wx {
namespace {

class LocalTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    if (old) old_ = old;
    hadOld_ = old != nullptr;
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
  }
  void TearDown() override {
    if (hadOld_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::string old_;
  bool hadOld_ = false;
};

TEST_F(LocalTimeTest, InstantsOfSingleTimesAndTheSpringGap) {
  EXPECT_EQ(fromLocalTime({2026, 6, 1, 11, 59, 30})->epochSeconds, 1780307970);
  EXPECT_EQ(fromLocalTime({2026, 6, 1, 11, 59, 30})->utcOffsetSeconds, 7200);
  EXPECT_TRUE(existsLocally({2026, 3, 29, 1, 59, 59}));
  EXPECT_FALSE(existsLocally({2026, 3, 29, 2, 30, 0}));  // skipped in spring
  EXPECT_TRUE(existsLocally({2026, 3, 29, 3, 0, 0}));
  int offset = 0;
  EXPECT_EQ(localTimeOf(1780307970, &offset), (LocalDateTime{2026, 6, 1, 11, 59, 30}));
  EXPECT_EQ(offset, 7200);

  LocalTimeLine line;
  EXPECT_EQ(line.instant({2026, 6, 1, 11, 59, 30})->epochSeconds, 1780307970);
  EXPECT_FALSE(line.instant({2026, 3, 29, 2, 30, 0}));
  const auto after = line.instant({2026, 3, 29, 3, 0, 0});
  EXPECT_EQ(after->epochSeconds, secondsAsUtc({2026, 3, 29, 1, 0, 0}));
  EXPECT_EQ(after->utcOffsetSeconds, 7200);
}

// The autumn night as a data file has it: 02:59:57 is followed by 02:00:51.
TEST_F(LocalTimeTest, TheRepeatedHourIsResolvedByTheOrderOfTheLines) {
  struct Step {
    LocalDateTime local;
    LocalDateTime utc;
    int offset;
  };
  const std::vector<Step> steps = {
      {{2026, 10, 25, 1, 59, 0}, {2026, 10, 24, 23, 59, 0}, 7200},
      {{2026, 10, 25, 2, 10, 0}, {2026, 10, 25, 0, 10, 0}, 7200},   // first pass
      {{2026, 10, 25, 2, 59, 57}, {2026, 10, 25, 0, 59, 57}, 7200},
      {{2026, 10, 25, 2, 0, 51}, {2026, 10, 25, 1, 0, 51}, 3600},   // a step back: the second pass
      {{2026, 10, 25, 2, 10, 0}, {2026, 10, 25, 1, 10, 0}, 3600},
      {{2026, 10, 25, 3, 0, 0}, {2026, 10, 25, 2, 0, 0}, 3600},
  };
  LocalTimeLine line;
  for (const Step& s : steps) {
    SCOPED_TRACE(isoText(s.local));
    const std::optional<ZonedInstant> i = line.instant(s.local);
    ASSERT_TRUE(i);
    EXPECT_EQ(i->epochSeconds, secondsAsUtc(s.utc));
    EXPECT_EQ(i->utcOffsetSeconds, s.offset);
  }
  // A new sequence that begins in the repeated hour takes the first pass.
  line.restart();
  EXPECT_EQ(line.instant({2026, 10, 25, 2, 10, 0})->utcOffsetSeconds, 7200);
}

// A line every 4 minutes through both nights: instants always move on, and
// the days are 23 and 25 hours long.
TEST_F(LocalTimeTest, ASequenceThroughBothNightsNeverGoesBack) {
  for (const auto& [month, day] : {std::pair{3, 29}, std::pair{10, 25}}) {
    SCOPED_TRACE(month);
    LocalTimeLine line;
    std::int64_t previous = 0;
    int lines = 0;
    // What the clock shows every 4 minutes over the day of the change.
    for (std::int64_t u = secondsAsUtc({2026, month, day - 1, 22, 0, 0}); u < secondsAsUtc({2026, month, day, 22, 0, 0});
         u += 240) {
      const LocalDateTime shown = localTimeOf(u);
      const std::optional<ZonedInstant> i = line.instant(shown);
      ASSERT_TRUE(i) << isoText(shown);
      EXPECT_EQ(i->epochSeconds, u) << isoText(shown);
      EXPECT_GT(i->epochSeconds, previous);
      previous = i->epochSeconds;
      ++lines;
    }
    EXPECT_EQ(lines, 360);
  }
  // From local midnight to local midnight.
  LocalTimeLine line;
  const auto length = [&](int month, int day) {
    const std::int64_t start = line.instant({2026, month, day, 0, 0, 0})->epochSeconds;
    return line.instant({2026, month, day + 1, 0, 0, 0})->epochSeconds - start;
  };
  EXPECT_EQ(length(3, 29), 23 * 3600);
  EXPECT_EQ(length(10, 25), 25 * 3600);
}

}  // namespace
}  // namespace wx
