// The one reader of dates and times: every layout refuses the same impossible
// dates, and the zones of "since" read as offsets.
#include "text/date_time_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace wx {
namespace {

// Each row pairs a text with the layout it is read by. Fields the layout does not name stay 0, so
// a bare time gives year, month and day 0 without being refused as an impossible date. The
// leap-year rows cover the century rule: 2000 is divisible by 400 and has a 29 February, 1900 is
// not and has none.
TEST(DateTimeText, ReadsEveryLayoutAndRefusesWhatTheCalendarHasNot) {
  struct Case {
    std::string text;
    std::string_view pattern;
    std::optional<LocalDateTime> value;
  };
  const std::vector<Case> cases = {
      {"2026-06-01T11:59:30", kIsoPattern, LocalDateTime{2026, 6, 1, 11, 59, 30}},
      {"06-01-2026  11:59:30", kDataLinePattern, LocalDateTime{2026, 6, 1, 11, 59, 30}},
      {"23:59:59", "hh:mm:ss", LocalDateTime{0, 0, 0, 23, 59, 59}},
      {"2024-02-29T00:00:00", kIsoPattern, LocalDateTime{2024, 2, 29, 0, 0, 0}},
      {"2000-02-29T00:00:00", kIsoPattern, LocalDateTime{2000, 2, 29, 0, 0, 0}},
      {"1900-02-29T00:00:00", kIsoPattern, std::nullopt},  // not a leap year
      {"2026-02-29T00:00:00", kIsoPattern, std::nullopt},
      {"2026-04-31T00:00:00", kIsoPattern, std::nullopt},
      {"2026-13-01T00:00:00", kIsoPattern, std::nullopt},
      {"2026-00-01T00:00:00", kIsoPattern, std::nullopt},
      {"2026-06-00T00:00:00", kIsoPattern, std::nullopt},
      {"2026-06-01T24:00:00", kIsoPattern, std::nullopt},
      {"2026-06-01T12:60:00", kIsoPattern, std::nullopt},
      {"2026-06-01T12:00:60", kIsoPattern, std::nullopt},
      {"2026-06-01 12:00:00", kIsoPattern, std::nullopt},
      {"2026-06-01T12:00:0", kIsoPattern, std::nullopt},
      {"2026-06-01T12:00:000", kIsoPattern, std::nullopt},
      {"2026-6-01T12:00:00", kIsoPattern, std::nullopt},
      {"2026-06-0xT12:00:00", kIsoPattern, std::nullopt},
      {"13-01-2026  11:59:30", kDataLinePattern, std::nullopt},
      {"06-01-2026 11:59:30 ", kDataLinePattern, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readDateTime(c.text, c.pattern), c.value);
  }
  EXPECT_TRUE(hasLayout("2026-02-30T12:00:00", kIsoPattern));  // the form is right, the date is not
  EXPECT_FALSE(hasLayout("2026-02-30 12:00:00", kIsoPattern));
}

TEST(DateTimeText, ZonesReadAsOffsetsAndInstantsCountFrom1970) {
  struct Case {
    std::string text;
    bool valid;
    // Only meaningful where valid is true; in the refused rows nothing compares it.
    std::optional<int> offset;  // seconds; none: local time
  };
  // An offset is its hours and minutes in seconds with the sign applied to both: -03:30 gives -(3
  // * 3600 + 30 * 60) = -12600. The colon, both digit pairs and a capital Z are required.
  const std::vector<Case> cases = {
      {"2026-06-01T11:59:30", true, std::nullopt},
      {"2026-06-01T11:59:30Z", true, 0},
      {"2026-06-01T11:59:30+02:00", true, 7200},
      {"2026-06-01T11:59:30 02:00", true, 7200},  // an unencoded "+" in a query
      {"2026-06-01T11:59:30-03:30", true, -12600},
      {"2026-06-01T11:59:30+24:00", false, std::nullopt},
      {"2026-06-01T11:59:30+02:60", false, std::nullopt},
      {"2026-06-01T11:59:30+0200", false, std::nullopt},
      {"2026-06-01T11:59:30z", false, std::nullopt},
      {"2026-06-01T11:59:30+02:00x", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<ZonedDateTime> t = readZonedDateTime(c.text);
    ASSERT_EQ(t.has_value(), c.valid);
    if (t) {
      EXPECT_EQ(t->utcOffsetSeconds, c.offset);
    }
  }
  EXPECT_EQ(secondsAsUtc({1970, 1, 1, 0, 0, 0}), 0);
  // 20605 days after 1970 began, plus 35970 seconds for 09:59:30. It is the same instant as
  // 11:59:30 at +02:00.
  EXPECT_EQ(secondsAsUtc({2026, 6, 1, 9, 59, 30}), 1780307970);
  // Times before 1970 count downwards, so the last second of 1969 is -1.
  EXPECT_EQ(secondsAsUtc({1969, 12, 31, 23, 59, 59}), -1);
  EXPECT_EQ(secondsAsUtc({2400, 3, 1, 0, 0, 0}), 13574649600);
  // The time is written as given and the offset only appended; nothing is shifted.
  EXPECT_EQ(isoText({2026, 6, 1, 11, 59, 30}, 7200), "2026-06-01T11:59:30+02:00");
  EXPECT_EQ(isoText({2026, 6, 1, 11, 59, 30}, -12600), "2026-06-01T11:59:30-03:30");
}

// The ISO text digit by digit, against printf's, for the corners of every
// field and the offsets of the world's zones.
TEST(DateTimeText, IsoTextAsPrintfWritesIt) {
  // The last two years do not fit four digits. As with %04d, four is a least width that includes
  // the sign, giving "10000" and "-001".
  const std::vector<LocalDateTime> times = {
      {2026, 6, 1, 11, 59, 30}, {0, 1, 1, 0, 0, 0}, {9999, 12, 31, 23, 59, 59}, {1970, 1, 1, 0, 0, 0},
      {10000, 1, 1, 0, 0, 0},  {-1, 1, 1, 0, 0, 0},
  };
  for (const LocalDateTime& t : times) {
    for (const int offset : {0, 3600, 7200, -12600, 20700, -1800, 50400, -43200}) {
      char want[64];
      // Split without the sign, which is taken from the offset itself. For -1800 the hours are 0
      // and could not carry it; the result must read "-00:30".
      const int minutes = std::abs(offset) / 60;
      std::snprintf(want, sizeof want, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month, t.day, t.hour,
                    t.minute, t.second, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
      // Text already in the string shows that appendIsoText adds to it and does not overwrite it.
      std::string out = "x";
      appendIsoText(out, t, offset);
      EXPECT_EQ(out, "x" + std::string(want));
      EXPECT_EQ(isoText(t, offset), want);
    }
  }
}

// utcDateTime undoes secondsAsUtc, at the ends of days, months, leap days,
// centuries and before 1970, checked against gmtime.
TEST(DateTimeTextTest, UtcDateTimeIsTheInverse) {
  // Several values sit on an edge: 86399 and 86400 are either side of the first midnight after the
  // epoch, and -2208988801 is the last second of 1899.
  for (std::int64_t s : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{86399}, std::int64_t{86400},
                         std::int64_t{951782400} /* 2000-02-29 */, std::int64_t{4107542399} /* 2100-02-28T23:59:59 */,
                         std::int64_t{1780307970}, std::int64_t{-2208988801}, std::int64_t{13574649600}}) {
    const LocalDateTime t = utcDateTime(s);
    EXPECT_EQ(secondsAsUtc(t), s) << s;
    const std::time_t tt = static_cast<std::time_t>(s);
    std::tm tm{};
    ::gmtime_r(&tt, &tm);
    // std::tm counts years from 1900 and months from 0, so both are shifted before comparing.
    EXPECT_EQ(t, (LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec})) << s;
  }
  // Every day of four centuries, one by one.
  for (std::int64_t day = -146097; day < 146097 * 3; day += 1) {
    // Noon of the day. For day -1 this is -43200, which division rounding towards zero would put
    // on day 0; the conversion has to round down.
    const std::int64_t s = day * 86400 + 43200;
    // ASSERT stops at the first wrong day instead of reporting hundreds of thousands.
    ASSERT_EQ(secondsAsUtc(utcDateTime(s)), s) << day;
  }
}

}  // namespace
}  // namespace wx
