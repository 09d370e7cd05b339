// The web's history answers, asked directly: the resolution a range and a
// number of points get, the days of the last month by default, records
// without the wind direction, and the reason for every bad request.
#include "net/history_api.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "archive/archive_fixture.h"
#include "text/quoting.h"

namespace wx {
namespace {

class HistoryApiTest : public test::ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    const std::int64_t run = archive->addRun(test::ArchiveTest::run());
    // Two days of hourly periods in November, and one in June.
    std::vector<ArchivedPeriod> periods;
    for (int h = 0; h < 48; ++h) {
      periods.push_back(period(at(2026, 11, 2 + h / 24, h % 24, 0), {h, 800, 9650, 2700}, 10));
    }
    periods.push_back(period(at(2026, 6, 1, 12, 0), {250, 600, 9600, 900}, 30));
    store(run, periods);
    api = std::make_unique<HistoryApi>("archive.sqlite");
    api->startRun({"home", std::nullopt, {}, "m/s", {}});
  }

  HistoryApi::Answer ask(const std::string& path, std::map<std::string, std::string> args = {}) {
    const std::optional<HistoryApi::Answer> a =
        api->answer(path, [&](const char* name) -> std::optional<std::string> {
          const auto it = args.find(name);
          if (it == args.end()) return std::nullopt;
          return it->second;
        });
    EXPECT_TRUE(a.has_value()) << path;
    return a.value_or(HistoryApi::Answer{});
  }
  static bool has(const HistoryApi::Answer& a, const std::string& text) {
    return a.body.find(text) != std::string::npos;
  }

  std::unique_ptr<HistoryApi> api;
};

TEST_F(HistoryApiTest, TheRangeAndPointsChooseTheResolution) {
  // Two days in 96 points: half-hourly buckets of the periods themselves.
  HistoryApi::Answer a = ask("/api/history", {{"series", "1"}, {"from", "2026-11-02"}, {"to", "2026-11-03"}, {"points", "96"}});
  EXPECT_EQ(a.status, 200u);
  EXPECT_TRUE(has(a, R"("resolution":"periods","bucket_seconds":1800)")) << a.body;
  EXPECT_TRUE(has(a, R"({"time":"2026-11-02T23:00:00+01:00","count":1,"mean":2.30,"min":2.3,"max":2.3})")) << a.body;
  // In 24 points: buckets of two hours from the hourly figures.
  a = ask("/api/history", {{"series", "1"}, {"from", "2026-11-02"}, {"to", "2026-11-03"}, {"points", "24"}});
  EXPECT_TRUE(has(a, R"("resolution":"hours","bucket_seconds":7200)")) << a.body;
  EXPECT_TRUE(has(a, R"({"time":"2026-11-02T02:00:00+01:00","count":2,"mean":0.25,"min":0.2,"max":0.3})")) << a.body;
  // The year in 12 points: from the days.
  a = ask("/api/history", {{"series", "1,4"}, {"from", "2026"}, {"to", "2026"}, {"points", "12"}});
  EXPECT_TRUE(has(a, R"("resolution":"days","bucket_days":31)")) << a.body;
  EXPECT_TRUE(has(a, R"({"time":"2026-05-05T00:00:00+02:00","count":1,"mean":25.00)")) << a.body;
  // The direction's mean is its vector mean: west.
  EXPECT_TRUE(has(a, R"("mean":270.00)")) << a.body;
}

TEST_F(HistoryApiTest, DaysOfTheLastMonthRecordsAndSeries) {
  HistoryApi::Answer a = ask("/api/days", {{"series", "1"}});
  EXPECT_TRUE(has(a, R"("days":[{"day":"2026-11-02","count":24,"mean":1.15,"min":0.0,"min_time":"2026-11-02T00:00:00+01:00","max":2.3,"max_time":"2026-11-02T23:00:00+01:00"},{"day":"2026-11-03")"))
      << a.body;
  EXPECT_FALSE(has(a, "2026-06-01")) << a.body;
  a = ask("/api/months", {{"series", "1"}, {"from", "2026-06"}, {"to", "2026-11"}});
  EXPECT_TRUE(has(a, R"({"month":"2026-06","days":1,"count":1)")) << a.body;
  EXPECT_TRUE(has(a, R"({"month":"2026-11","days":2,"count":48)")) << a.body;
  a = ask("/api/years", {{"series", "1"}});
  EXPECT_TRUE(has(a, R"({"year":"2026","days":3,"count":49,)")) << a.body;
  a = ask("/api/records");
  EXPECT_TRUE(has(a, R"("all_time":{"max":25.0,"max_time":"2026-06-01T12:00:00+02:00","min":0.0,)")) << a.body;
  EXPECT_TRUE(has(a, R"("months":[{"month":6,"max":25.0)")) << a.body;
  EXPECT_FALSE(has(a, R"("name":"Wind")")) << a.body;  // no records of a direction
  EXPECT_TRUE(has(ask("/api/records", {{"series", "4"}}), R"("name":"Wind")"));
  a = ask("/api/series");
  EXPECT_TRUE(has(a, R"({"id":1,"name":"Luft","unit":"°C","type":"t","column":"Luft [°C]","first_day":"2026-06-01","last_day":"2026-11-03"})"))
      << a.body;
}

// At the set-up questions no run has started: the archive's only station is
// answered, so the page shows the history while the recorder waits.
TEST_F(HistoryApiTest, BeforeTheFirstRunTheOnlyStationIsMeant) {
  api->startRun({});
  HistoryApi::Answer a = ask("/api/years", {{"series", "1"}});
  EXPECT_EQ(a.status, 200u) << a.body;
  EXPECT_TRUE(has(a, R"("station":"home")")) << a.body;
}

TEST_F(HistoryApiTest, BadRequestsAreRefusedWithTheirReason) {
  struct Case {
    std::string path;
    std::map<std::string, std::string> args;
    unsigned status;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"/api/history", {{"points", "0"}}, 400, "points: \"0\" is not a whole number from 1 to 2000"},
      {"/api/history", {{"points", "2001"}}, 400, "points: \"2001\" is not a whole number from 1 to 2000"},
      {"/api/history", {{"from", "2026-11-03"}, {"to", "2026-11-02"}}, 400, "from: not before to"},
      {"/api/days", {{"from", "2026-11-31"}}, 400, "from: \"2026-11-31\" is not YYYY, YYYY-MM"},
      {"/api/days", {{"to", "now"}}, 400, "to: \"now\" is not"},
      {"/api/months", {{"series", "99"}}, 400, "series: \"99\" is not a series of station home"},
      {"/api/records", {{"series", "1,,2"}}, 400, "series: \"\" is not a series"},
      {"/api/years", {{"station", "elsewhere"}}, 404, "the archive has no periods of station \"elsewhere\" yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.reason);
    const HistoryApi::Answer a = ask(c.path, c.args);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.body.rfind("{\"error\":\"", 0), 0u) << a.body;
    const std::string escaped = jsonString(c.reason);
    EXPECT_NE(a.body.find(escaped.substr(1, escaped.size() - 2)), std::string::npos) << a.body;
  }
  EXPECT_FALSE(api->answer("/api/other", [](const char*) { return std::nullopt; }));
}

}  // namespace
}  // namespace wx
