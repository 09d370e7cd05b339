// The archive: storing one period as the writer's thread does (one short
// transaction), and the questions the web asks of a ten-year archive of
// 4-minute periods (1.3 million), which the benchmark makes itself once, in a
// temporary directory, before the first question (about a minute).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/history.h"
#include "os/local_time.h"

namespace {

constexpr std::int64_t kStart = 1577833200;  // 2020-01-01T00:00:00+01:00
constexpr std::int64_t kPeriod = 240;
constexpr int kYears = 10;

wx::RunInfo stationRun() {
  wx::RunInfo r;
  r.station = "bench";
  r.live = true;
  r.dataFile = "/bench/20010100.dat";
  r.configuration = "1.cfg";
  r.channels = {{"Luft", "°C", "t"},   {"Feucht", "%", "f"}, {"Boden", "°C", "t"}, {"Windr.", "°", "w"},
                {"Licht", "%", "h"},   {"Frei", "", "0"},    {"Akku", "V", "u"},   {"Druck", "hPa", "d"}};
  r.windUnit = "m/s";
  r.height = 460;
  r.temperatureChannel = 1;
  r.pressureChannel = 8;
  return r;
}

// A period of plausible numbers: a yearly and a daily swing of the
// temperature, weather in the pressure, the wind turning.
wx::ArchivedPeriod periodAt(std::int64_t i) {
  const std::int64_t instant = kStart + i * kPeriod;
  int offset = 0;
  wx::localTimeOf(instant, &offset);
  const double day = static_cast<double>(i) * kPeriod / 86400;
  wx::ArchivedPeriod p;
  p.instant = instant;
  p.utcOffset = offset;
  const double t = 100 - 90 * std::cos(day / 365.25 * 2 * M_PI) - 50 * std::cos(day * 2 * M_PI) + (i * 7919 % 23) - 11;
  p.channels = {std::llround(t), 700 + (i * 31 % 250), std::llround(t * 0.6) + 40, (i * 37) % 3600,
                (i * 13) % 1000, 0, 128 + (i % 5), 9600 + std::llround(80 * std::sin(day / 5))};
  p.windSpeed = (i * 11) % 150;
  p.valueSets = 480;
  p.rejected = i % 4;
  p.periodSets = 480;
  return p;
}

// The ten-year archive, made on first use and removed at the end.
struct TenYears {
  std::filesystem::path dir;
  std::unique_ptr<wx::Archive> archive;
  int station = 0;
  std::vector<wx::SeriesInfo> series;
  std::int64_t periods = 0;

  TenYears() {
    std::string d = (std::filesystem::temp_directory_path() / "wx42-archive-bench-XXXXXX").string();
    if (::mkdtemp(d.data()) == nullptr) std::abort();
    dir = d;
    archive = std::make_unique<wx::Archive>((dir / "archive.sqlite").string(), wx::Database::Access::ReadWrite);
    const std::int64_t run = archive->addRun(stationRun());
    periods = kYears * 365 * 86400 / kPeriod;
    std::vector<wx::ArchivedPeriod> batch;
    for (std::int64_t i = 0; i < periods; ++i) {
      batch.push_back(periodAt(i));
      if (batch.size() == 20000 || i + 1 == periods) {
        wx::Transaction t(archive->db());
        archive->store(run, batch);
        t.commit();
        batch.clear();
      }
    }
    archive->db().execute("PRAGMA wal_checkpoint(TRUNCATE)");
    station = archive->station("bench");
    series = wx::stationSeries(*archive, station);
  }
  ~TenYears() {
    archive.reset();
    std::filesystem::remove_all(dir);
  }
  const wx::SeriesInfo& named(const std::string& name) const {
    for (const wx::SeriesInfo& s : series) {
      if (s.name == name) return s;
    }
    std::abort();
  }
};

TenYears& tenYears() {
  static TenYears archive;
  return archive;
}

// One period into an archive that holds a year already, in its own
// transaction: what the writer's thread does for every period.
void BM_StoreOnePeriod(benchmark::State& state) {
  std::string d = (std::filesystem::temp_directory_path() / "wx42-archive-bench-XXXXXX").string();
  if (::mkdtemp(d.data()) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  std::int64_t i = 0;
  {
    wx::Archive archive(d + "/archive.sqlite", wx::Database::Access::ReadWrite);
    const std::int64_t run = archive.addRun(stationRun());
    std::vector<wx::ArchivedPeriod> year;
    for (; i < 365 * 360; ++i) year.push_back(periodAt(i));
    {
      wx::Transaction t(archive.db());
      archive.store(run, year);
      t.commit();
    }
    for (auto _ : state) {
      const wx::ArchivedPeriod p = periodAt(i++);
      wx::Transaction t(archive.db());
      archive.store(run, {&p, 1});
      t.commit();
    }
  }
  std::filesystem::remove_all(d);
}
BENCHMARK(BM_StoreOnePeriod)->Unit(benchmark::kMillisecond);

// A year of 4-minute periods (131 400) in 500 buckets, one series.
void BM_HistoryYear500Points(benchmark::State& state) {
  TenYears& a = tenYears();
  const std::vector<wx::SeriesInfo> asked = {a.named("Luft")};
  const std::int64_t to = kStart + a.periods * kPeriod;
  for (auto _ : state) {
    benchmark::DoNotOptimize(wx::history(*a.archive, a.station, asked, to - 365 * 86400, to, 500));
  }
  state.counters["periods"] = 365 * 360;
}
BENCHMARK(BM_HistoryYear500Points)->Unit(benchmark::kMillisecond);

// Ten years of days of one series.
void BM_DaysTenYears(benchmark::State& state) {
  TenYears& a = tenYears();
  const std::int64_t id = a.named("Luft").id;
  for (auto _ : state) benchmark::DoNotOptimize(wx::daySummaries(*a.archive, a.station, id, 20200101, 20291231));
}
BENCHMARK(BM_DaysTenYears)->Unit(benchmark::kMillisecond);

// The records of every series of ten years.
void BM_RecordsTenYears(benchmark::State& state) {
  TenYears& a = tenYears();
  std::vector<std::int64_t> ids;
  for (const wx::SeriesInfo& s : a.series) ids.push_back(s.id);
  for (auto _ : state) benchmark::DoNotOptimize(wx::seriesRecords(*a.archive, a.station, ids));
}
BENCHMARK(BM_RecordsTenYears)->Unit(benchmark::kMillisecond);

// Size of the ten-year archive per period (a counter, not a time).
void BM_ArchiveBytesPerPeriod(benchmark::State& state) {
  TenYears& a = tenYears();
  for (auto _ : state) benchmark::DoNotOptimize(a.periods);
  const auto bytes = std::filesystem::file_size(a.dir / "archive.sqlite");
  state.counters["bytes_per_period"] = static_cast<double>(bytes) / static_cast<double>(a.periods);
  state.counters["periods"] = static_cast<double>(a.periods);
}
BENCHMARK(BM_ArchiveBytesPerPeriod)->Iterations(1);

}  // namespace
