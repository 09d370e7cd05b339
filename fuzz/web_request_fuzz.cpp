// Any bytes as one request to the web server, taken apart as the library hands
// it over: the method, the path, the query parameters decoded (one "name=value"
// a line; a line without "=" is a name without a value, which the library
// reports as absent) and an If-None-Match header (a line "If-None-Match: ...").
// The server's answer is made without a socket from an archive with two
// runs, the autumn's repeated hour among their periods. Every answer must be
// one of the statuses the routes give, its body JSON of ours, and the periods'
// text must end, whatever the parameters ask for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "archive/sqlite.h"
#include "checks.h"
#include "net/history_api.h"
#include "net/web_routes.h"
#include "support/local_time.h"

namespace {

using fuzz::check;

struct Fixture {
  std::string dir;
  std::unique_ptr<wx::HistoryApi> history;

  Fixture() {
    // Central European time, written out so that no zone database is needed.
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    char pattern[] = "/tmp/wx42-web-fuzz-XXXXXX";
    check(::mkdtemp(pattern) != nullptr);
    dir = pattern;
    const std::string path = dir + "/archive.sqlite";
    {
      wx::Archive archive(path, wx::Database::Access::ReadWrite);
      addRun(archive, wx::test::localSeconds(2025, 12, 31, 20, 0, 0), 24);  // across a year's end
      const std::int64_t started = wx::test::localSeconds(2026, 10, 24, 12, 0, 0);
      addRun(archive, started, 36);  // through the repeated hour of 25 October
      history = std::make_unique<wx::HistoryApi>(path);
      history->startRun({"home", started, kChannels, "m/s", {"Luft [°C]", "Druck [hPa]"}});
    }
  }
  ~Fixture() { std::filesystem::remove_all(dir); }

  inline static const std::vector<wx::RunChannel> kChannels = {{"Luft", "°C", "t"}, {"Druck", "hPa", "d"}};

  // hours hourly periods from start, one of them without a temperature.
  void addRun(wx::Archive& archive, std::int64_t start, int hours) {
    wx::RunInfo r;
    r.station = "home";
    r.live = true;
    r.dataFile = dir + "/" + std::to_string(start) + ".dat";
    r.channels = kChannels;
    r.windUnit = "m/s";
    r.started = start;
    const int run = archive.addRun(r);
    std::vector<wx::ArchivedPeriod> periods;
    for (int h = 0; h < hours; ++h) {
      wx::ArchivedPeriod p;
      p.instant = start + 3600LL * h;
      std::tm tm{};
      const std::time_t t = static_cast<std::time_t>(p.instant);
      ::localtime_r(&t, &tm);
      p.utcOffset = static_cast<int>(tm.tm_gmtoff);
      if (h != 5) p.channels[0] = 100 + h;
      p.channels[1] = 9870 - h;
      p.windSpeed = h % 7;
      periods.push_back(p);
    }
    wx::Transaction t(archive.db());
    archive.store(run, periods);
    t.commit();
  }
};

bool isStatusOfOurs(unsigned status) {
  return status == 200 || status == 400 || status == 404 || status == 503;
}

// A body of ours: one JSON object or array, with no raw control characters
// but the line ends between elements.
void checkJsonBody(const std::string& body) {
  check(!body.empty());
  check(body.front() == '{' || body.front() == '[');
  for (unsigned char c : body) check(c >= 0x20 || c == '\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines;
  for (std::size_t pos = 0; pos <= input.size();) {
    const std::size_t end = std::min(input.find('\n', pos), input.size());
    std::string_view line = input.substr(pos, end - pos);
    line = line.substr(0, line.find('\0'));  // the library hands over C strings
    lines.push_back(line);
    pos = end + 1;
  }
  if (lines.size() < 2) return 0;
  const std::string method(lines[0]);
  const std::string path(lines[1]);
  std::map<std::string, std::optional<std::string>> query;
  std::optional<std::string> ifNoneMatch;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.rfind("If-None-Match: ", 0) == 0) {
      ifNoneMatch = std::string(line.substr(15));
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      query.emplace(std::string(line), std::nullopt);
    } else {
      query.emplace(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    }
  }

  // The tags the server gives are quoted; a list holding one matches it.
  const std::string etag = "\"12345-p7\"";
  if (ifNoneMatch) {
    const bool matched = wx::matchesTag(ifNoneMatch->c_str(), etag);
    check(wx::matchesTag((*ifNoneMatch + "," + etag).c_str(), etag));
    if (ifNoneMatch->find(etag) == std::string::npos && ifNoneMatch->find('*') == std::string::npos) check(!matched);
  }

  if (!wx::readOnlyMethod(method)) return 0;  // refused before any route is looked at
  const wx::HistoryApi::Arguments arguments = [&](const char* name) -> std::optional<std::string> {
    const auto it = query.find(name);
    return it == query.end() ? std::nullopt : it->second;
  };
  wx::WebReply reply = wx::routeRequest(path, arguments, *fixture.history);
  switch (reply.kind) {
    case wx::WebReply::Kind::Page:
      check(path == "/");
      break;
    case wx::WebReply::Kind::Current:
      check(path == "/api/current.json");
      break;
    case wx::WebReply::Kind::Screen:
      check(path == "/screen.png");
      break;
    case wx::WebReply::Kind::Json:
      check(isStatusOfOurs(reply.status));
      checkJsonBody(reply.body);
      if (reply.status != 200) check(reply.body.rfind("{\"error\":", 0) == 0);
      break;
    case wx::WebReply::Kind::Periods: {
      check(path == "/api/periods.json" || path == "/data.csv");
      // Read in odd piece sizes, as the library's buffer varies.
      std::string text;
      char buffer[4096];
      std::size_t piece = 1 + size % sizeof buffer;
      for (;;) {
        const std::size_t n = reply.periods->read(buffer, piece);
        if (n == 0) break;
        check(n <= piece);
        text.append(buffer, n);
        check(text.size() < (64u << 20));  // two short runs: never this much
        piece = 1 + (piece * 7 + 3) % sizeof buffer;
      }
      if (reply.csv) {
        check(text.rfind("time,", 0) == 0);
      } else {
        check(text.front() == '[');
        check(text.size() >= 3 && text.substr(text.size() - 2) == "]\n");
      }
      break;
    }
  }
  return 0;
}
