/*
 * Starts real servers on loopback sockets and checks what a client gets back, byte for byte where
 * it matters. The fixture's methods put periods into an archive file and into live data, a server
 * is started on both, and the socket helpers send raw HTTP text and parse the reply into status,
 * headers and body. Working with raw text lets the tests send unfinished, slow or malformed
 * requests that an HTTP library would not produce. The fixture fixes the time zone first, because
 * the expected texts contain local times with their offset. A run has to be started before periods
 * can be stored, and a server has to end before the history it was given is replaced.
 */
#include "net/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive.h"
#include "base/errors.h"
#include "net/web_page.h"
#include "support/environment.h"
#include "support/local_time.h"

namespace wx {
namespace {

using namespace std::chrono_literals;

// The eight bytes that open a PNG file. The hex escape ends after 89 because P is not a hex digit.
const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

// One answer as the client saw it; status 0 when the server closed without one.
struct Answer {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  // Takes the name in lower case, as parseAnswer stores it. A missing header gives an empty
  // string, so a comparison with a non-empty value fails cleanly when the header is absent.
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// source: the IPv4 address to connect from (any of 127.0.0.0/8 is ours).
int connectTo(int port, int family = AF_INET, const char* source = nullptr) {
  const int fd = ::socket(family, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  int ok = -1;
  if (family == AF_INET) {
    if (source) {
      sockaddr_in from{};
      from.sin_family = AF_INET;
      ::inet_pton(AF_INET, source, &from.sin_addr);
      // Binding before connecting fixes the address the server sees as the peer. The port in from
      // stays 0, so the system picks a free one and many connections can share one source address.
      if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        ::close(fd);
        return -1;
      }
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  } else {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(static_cast<std::uint16_t>(port));
    a.sin6_addr = in6addr_loopback;
    ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  if (ok != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends all of text; false when the server stopped taking it.
bool sendAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Everything until the server closes, or until limit passes.
std::string readAll(int fd, std::chrono::milliseconds limit = 5000ms) {
  std::string out;
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The remaining time is worked out afresh in each round, so a server that sends a little at a
    // time cannot stretch the total beyond limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    // A timeout, an error and a close all end the loop with whatever has arrived so far. A caller
    // that must tell them apart has to look at the text or the time taken.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[65536];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

// Whether the server closes fd (without an answer) within limit.
bool closedWithin(int fd, std::chrono::milliseconds limit) {
  pollfd p{fd, POLLIN, 0};
  // poll reports a socket readable both for data and for a close, so the recv decides: 0 or an
  // error means closed, one byte means the server has sent something. That byte is then lost to
  // later reads, and running into the limit counts as not closed.
  if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
  char c;
  return ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
}

const std::string kPagePolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
    "img-src 'self' blob: data:; connect-src 'self'; frame-ancestors 'none'";
// For answers other than the page itself, errors included: data needs no scripts, styles or
// images.
const std::string kDataPolicy = "default-src 'none'; frame-ancestors 'none'";

// What every answer carries, whatever its route or status: not sniffed, no
// referrer, not framed, asked again each time.
void expectCommonHeaders(const Answer& a, const std::string& policy) {
  EXPECT_EQ(a.header("x-content-type-options"), "nosniff");
  EXPECT_EQ(a.header("referrer-policy"), "no-referrer");
  EXPECT_EQ(a.header("content-security-policy"), policy);
  EXPECT_EQ(a.header("cache-control"), "no-cache");
}

// Joins the pieces of a chunked body, whose sizes are in hex. For "5\r\nhello\r\n0\r\n\r\n" the
// first line end is at 1 and the size is 5, so "hello" is taken from 3 and pos becomes 1 + 2 + 5 +
// 2 = 10, where the size 0 ends it.
std::string dechunk(const std::string& body) {
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t end = body.find("\r\n", pos);
    // An answer that stops before its closing zero chunk gets a visible mark, so it cannot pass
    // for a complete body in a comparison.
    if (end == std::string::npos) return out + "<cut off>";
    const std::size_t size = std::stoul(body.substr(pos, end - pos), nullptr, 16);
    if (size == 0) return out;
    out += body.substr(end + 2, size);
    pos = end + 2 + size + 2;
  }
}

// Turns the raw text into an Answer. Without an HTTP/1.1 start and a complete header block the
// status stays 0, which is how a closed or silent connection shows up in the tests.
Answer parseAnswer(const std::string& raw) {
  Answer a;
  const std::size_t headEnd = raw.find("\r\n\r\n");
  if (raw.compare(0, 9, "HTTP/1.1 ") != 0 || headEnd == std::string::npos) return a;
  // The number starts after the nine characters of "HTTP/1.1 " and atoi stops at the next space,
  // so "HTTP/1.1 404 Not Found" gives 404.
  a.status = std::atoi(raw.c_str() + 9);
  std::istringstream head(raw.substr(0, headEnd));
  std::string line;
  // Drops the status line, so that the loop sees header lines alone.
  std::getline(head, line);
  while (std::getline(head, line)) {
    // getline splits at the line feed and leaves the carriage return, which would otherwise end up
    // in the header's value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    a.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
  }
  a.body = raw.substr(headEnd + 4);
  // Has to follow the header loop, since the headers say whether the body is in chunks.
  if (a.header("transfer-encoding") == "chunked") a.body = dechunk(a.body);
  return a;
}

// One request on a connection of its own. extraHeaders must end each line with \r\n, because the
// blank line that ends the headers follows directly. A failed connection gives status 0.
Answer request(int port, const std::string& method, const std::string& target,
               const std::string& extraHeaders = "", int family = AF_INET, const std::string& body = "") {
  const int fd = connectTo(port, family);
  if (fd < 0) return {};
  // Connection: close makes the server end the connection after its answer, which is what lets
  // readAll return before its limit. The result of sendAll is not needed: a refusal may come
  // before all is sent, and the answer is judged either way.
  sendAll(fd, method + " " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n" + extraHeaders +
                  "\r\n" + body);
  const std::string raw = readAll(fd);
  ::close(fd);
  return parseAnswer(raw);
}

Answer get(int port, const std::string& target, const std::string& extraHeaders = "") {
  return request(port, "GET", target, extraHeaders);
}

class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Central European time, written out so that no zone database is needed.
    env_.emplace();
    // In this notation the sign is reversed: -1 means one hour east of UTC. Summer time runs from
    // the last Sunday of March to the last Sunday of October, so the June times in the tests are
    // at +02:00.
    env_->set("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    ::tzset();
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/wx42-http-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    log_ = EventLog::toFile(dir_ + "/events.log");
    // The archive the recorder writes, which the server reads.
    archive_ = std::make_unique<Archive>(dir_ + "/archive.sqlite", Database::Access::ReadWrite);
    history_ = std::make_unique<HistoryApi>(dir_ + "/archive.sqlite");
  }
  void TearDown() override {
    // Both users of the archive file are closed before its directory is removed. The servers are
    // local to the tests and so are already gone by now.
    history_.reset();
    archive_.reset();
    std::filesystem::remove_all(dir_);
    env_.reset();
    ::tzset();
  }

  // Tests ask the returned server for its port. It works on the fixture's own data_, so what a
  // test publishes after this call shows up in later answers.
  std::unique_ptr<HttpServer> start(int timeoutSeconds = 10) {
    HttpSettings settings;
    settings.timeoutSeconds = timeoutSeconds;
    return std::make_unique<HttpServer>(settings, data_, *history_, log_);
  }

  // A run with two channels, started at 11:00 summer time unless said.
  void startRun(std::int64_t started = test::localSeconds(2026, 6, 1, 11, 0, 0)) {
    RunInfo r;
    r.station = "home";
    r.live = true;
    r.dataFile = dir_ + "/26060111.dat";
    r.channels = {{"Luft", "°C", "t"}, {"Druck", "hPa", "d"}};
    r.windUnit = "m/s";
    // Three places learn of the run: the archive, whose id for it store() needs, the history,
    // which gets the start and the column names, and the live data, which forgets the previous
    // period. A second call moves all three on, so later periods belong to the new run.
    run_ = archive_->addRun(r);
    history_->startRun({"home", started, r.channels, r.windUnit, {"Luft [°C]", "Druck [hPa]"}});
    data_.startRun();
  }

  static ArchivedPeriod periodAt(std::int64_t instant, double luft, double druck, double wind) {
    // -99.9 stands for not measured and becomes an empty value, which the answers show as null in
    // JSON and as an empty field in CSV. Other values are rounded to whole tenths, 12.3 to 123,
    // since cutting off could lose a tenth to binary fractions.
    auto tenths = [](double v) { return v == -99.9 ? Tenths() : Tenths(std::llround(v * 10)); };
    ArchivedPeriod p;
    p.instant = instant;
    // Two hours, right for summer time only: an instant in winter would be given the wrong offset.
    p.utcOffset = 7200;
    p.channels[0] = tenths(luft);
    p.channels[1] = tenths(druck);
    p.windSpeed = tenths(wind);
    return p;
  }

  // Needs a run from startRun(). The whole batch goes into one transaction, which keeps storing
  // thousands of periods quick.
  void store(const std::vector<ArchivedPeriod>& periods) {
    Transaction t(archive_->db());
    archive_->store(run_, periods);
    t.commit();
  }

  // A period of the run, stored as the archive's writer stores it, and its
  // JSON published as the main cycle publishes it.
  void addPeriod(int minute, int second, double luft, double druck, double wind, const std::string& json) {
    // Minutes from 60 on fall into the next hour: 59 is 11:59, 63 is 12:03 and 71 is 12:11. Values
    // from 120 on would not work. The JSON is published as given and need not match the
    // measurements.
    store({periodAt(test::localSeconds(2026, 6, 1, minute < 60 ? 11 : 12, minute % 60, second), luft, druck, wind)});
    data_.setPeriod(json);
  }

  // Three periods, at 11:59:30, 12:03:30 and 12:07:30 summer time, one with
  // the temperature and one with the wind speed not measured.
  void fill() {
    startRun();
    addPeriod(59, 30, 12.3, 987.6, 3.4, R"({"period":1})");
    addPeriod(63, 30, -99.9, 987.4, 2.6, R"({"period":2})");
    addPeriod(67, 30, 12.5, 987.2, -99.9, R"({"time":"2026-06-01T12:07:30+02:00","period":3,"x":"°"})");
    setScreen(3);
  }

  void setScreen(std::uint8_t colour) {
    auto image = std::make_shared<ScreenImage>();
    image->width = 8;
    image->height = 4;
    // One entry per pixel, 8 x 4 = 32, so it must change along with the width and height.
    image->pixels.assign(32, colour);
    data_.setScreen(image);
  }

  std::string logText() const {
    log_.settle(Deadline(10000));  // the log is written on a thread of its own
    std::ifstream in(dir_ + "/events.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::optional<Environment> env_;
  std::string dir_;
  EventLog log_;
  LiveData data_;
  std::unique_ptr<Archive> archive_;
  std::unique_ptr<HistoryApi> history_;
  // The archive's id of the latest run, set by startRun() and used by store().
  std::int64_t run_ = 0;
};

// What fill() stores, as the server writes it; the two must be changed together. The nulls are the
// values passed as -99.9.
const std::vector<std::string> kRows = {
    R"({"time":"2026-06-01T11:59:30+02:00","Luft [°C]":12.3,"Druck [hPa]":987.6,"wind_speed":3.4})",
    R"({"time":"2026-06-01T12:03:30+02:00","Luft [°C]":null,"Druck [hPa]":987.4,"wind_speed":2.6})",
    R"({"time":"2026-06-01T12:07:30+02:00","Luft [°C]":12.5,"Druck [hPa]":987.2,"wind_speed":null})",
};

// The server's layout of a list: rows parted by a comma and a line feed, so rows a and b give
// "[a,\nb]\n" and no rows give "[]\n".
std::string jsonArray(const std::vector<std::string>& rows) {
  std::string out = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) out += (i ? ",\n" : "") + rows[i];
  return out + "]\n";
}

TEST_F(HttpServerTest, EachRouteAnswersWithItsTypeAndBody) {
  fill();
  auto server = start();
  struct Case {
    std::string target;
    std::string type;
    std::string body;  // empty: checked below
  };
  const std::vector<Case> cases = {
      {"/", "text/html; charset=utf-8", std::string(webPage())},
      {"/api/current.json", "application/json; charset=utf-8",
       R"({"time":"2026-06-01T12:07:30+02:00","period":3,"x":"°"})"},
      {"/api/periods.json", "application/json; charset=utf-8", jsonArray(kRows)},
      {"/data.csv", "text/csv; charset=utf-8",
       "time,Luft [°C],Druck [hPa],wind_speed\n"
       "2026-06-01T11:59:30+02:00,12.3,987.6,3.4\n"
       "2026-06-01T12:03:30+02:00,,987.4,2.6\n"
       "2026-06-01T12:07:30+02:00,12.5,987.2,\n"},
      {"/screen.png", "image/png", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const Answer a = get(server->port(), c.target);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.header("content-type"), c.type);
    expectCommonHeaders(a, c.target == "/" ? kPagePolicy : kDataPolicy);
    if (!c.body.empty()) {
      EXPECT_EQ(a.body, c.body);
    }
    // HEAD must give the same status and type without a body. It must not announce chunks either:
    // parseAnswer would then look for a first chunk and return the cut-off mark instead of an
    // empty body.
    const Answer head = request(server->port(), "HEAD", c.target);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("content-type"), c.type);
    EXPECT_EQ(head.body, "");
  }
  const Answer png = get(server->port(), "/screen.png");
  EXPECT_EQ(png.body.substr(0, kPngSignature.size()), kPngSignature);
}

TEST_F(HttpServerTest, BeforeTheFirstPeriodAndScreen) {
  auto server = start();
  struct Case {
    std::string target;
    int status;
    std::string body;
  };
  // Without a run, the two routes that show one current thing answer 503, while the lists are
  // valid but empty and the CSV has no channel columns.
  const std::vector<Case> before = {
      {"/api/current.json", 503, R"({"error":"no period yet"})"},
      {"/screen.png", 503, R"({"error":"no screen yet"})"},
      {"/api/periods.json", 200, "[]\n"},
      {"/data.csv", 200, "time,wind_speed\n"},
      {"/", 200, std::string(webPage())},
  };
  for (const Case& c : before) {
    SCOPED_TRACE(c.target);
    const Answer a = get(server->port(), c.target);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.body, c.body);
  }
  // A new run has no period until its first one ends.
  fill();
  EXPECT_EQ(get(server->port(), "/api/current.json").status, 200);
  startRun(test::localSeconds(2026, 6, 1, 12, 10, 0));
  EXPECT_EQ(get(server->port(), "/api/current.json").status, 503);
  // The three periods of fill() belong to the earlier run, so the new one shows its column names
  // and no rows.
  EXPECT_EQ(get(server->port(), "/data.csv").body, "time,Luft [°C],Druck [hPa],wind_speed\n");
}

TEST_F(HttpServerTest, PeriodsSinceATime) {
  fill();
  auto server = start();
  struct Case {
    std::string since;
    int status;
    std::vector<std::string> rows;
  };
  // A time without a zone is local, so 12:00:00 and 10:00:00Z are the same instant. 05:03:29-05:00
  // is 10:03:29Z, one second before the second row, which is therefore included; 15:33:30+05:30 is
  // 10:03:30Z, exactly that row, which is left out. A since that is present but empty is an error,
  // unlike a missing one.
  const std::vector<Case> cases = {
      {"", 200, kRows},
      {"?since=2026-06-01T12:00:00", 200, {kRows[1], kRows[2]}},
      {"?since=2026-06-01T12:03:30", 200, {kRows[2]}},  // strictly later
      {"?since=2026-06-01T12:03:29", 200, {kRows[1], kRows[2]}},
      {"?since=2026-06-01T12:07:30", 200, {}},
      {"?since=2020-01-01T00:00:00", 200, kRows},
      {"?since=2026-06-01T10:00:00Z", 200, {kRows[1], kRows[2]}},
      {"?since=2026-06-01T10:03:30Z", 200, {kRows[2]}},
      {"?since=2026-06-01T12:03:30%2B02:00", 200, {kRows[2]}},
      {"?since=2026-06-01T12:03:30+02:00", 200, {kRows[2]}},  // "+" unencoded
      {"?since=2026-06-01T05:03:29-05:00", 200, {kRows[1], kRows[2]}},
      {"?since=2026-06-01T15:33:30%2B05:30", 200, {kRows[2]}},
      {"?since=yesterday", 400, {}},
      {"?since=", 400, {}},
      {"?since=2026-06-01", 400, {}},
      {"?since=2026-06-01T12:00", 400, {}},
      {"?since=2026-06-01 12:00:00", 400, {}},
      {"?since=2026-13-01T12:00:00", 400, {}},
      {"?since=2026-02-30T12:00:00", 400, {}},
      {"?since=2026-06-01T24:00:00", 400, {}},
      {"?since=2026-06-01T12:00:00+2", 400, {}},
      {"?since=2026-06-01T12:00:00+02:60", 400, {}},
      {"?since=2026-06-01T12:00:00Zulu", 400, {}},
      {"?since=2026-06-0aT12:00:00", 400, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.since);
    const Answer a = get(server->port(), "/api/periods.json" + c.since);
    EXPECT_EQ(a.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(a.body, jsonArray(c.rows));
    } else {
      EXPECT_EQ(a.body.substr(0, 10), R"({"error":")");
    }
  }
}

TEST_F(HttpServerTest, ManyPeriodsComeWholeAndInOrder) {
  startRun(test::localSeconds(2026, 6, 1, 0, 0, 0));
  std::string csv = "time,Luft [°C],Druck [hPa],wind_speed\n";
  const int count = 3000;  // many pages of the archive and many pieces of the answer
  std::vector<ArchivedPeriod> periods;
  for (int i = 0; i < count; ++i) {
    // One period a minute from midnight on, with the temperature rising by a tenth each time, so a
    // row that is lost, doubled or out of place changes the text.
    periods.push_back(periodAt(test::localSeconds(2026, 6, 1, 0, 0, 0) + i * 60, i / 10.0, 1000.0, 1.0));
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:00", (i / 60) % 24, i % 60);
    char row[96];
    // The day follows from 1440 minutes a day: row 1440 is 00:00 on 2 June, and the last, 2999, is
    // 01:59 on 3 June with 299.9.
    std::snprintf(row, sizeof row, "2026-06-%02dT%s+02:00,%.1f,1000.0,1.0\n", 1 + i / 1440, time, i / 10.0);
    csv += row;
  }
  store(periods);
  auto server = start();
  EXPECT_EQ(get(server->port(), "/data.csv").body, csv);
  const Answer json = get(server->port(), "/api/periods.json");
  EXPECT_EQ(json.body.substr(0, 2), "[{");
  EXPECT_EQ(json.body.substr(json.body.size() - 3), "}]\n");
  std::size_t elements = 0;
  // Counts the elements by their first key; pos moves on by one after each hit, or the same one
  // would be found again. The CSV above has already shown order and values.
  for (std::size_t pos = 0; (pos = json.body.find("{\"time\"", pos)) != std::string::npos; ++pos) ++elements;
  EXPECT_EQ(elements, static_cast<std::size_t>(count));
}

// The periods of a range across runs, in the columns of the run in progress;
// the history's routes answer from the archive; without one, 404 saying so.
TEST_F(HttpServerTest, PeriodsOfARangeAndTheHistory) {
  startRun(test::localSeconds(2026, 5, 31, 0, 0, 0));
  // Must come before fill(), which starts the next run; after it this period would be stored
  // there.
  store({periodAt(test::localSeconds(2026, 5, 31, 12, 0, 0), 20.0, 990.0, 1.0)});
  fill();
  auto server = start();
  EXPECT_EQ(get(server->port(), "/data.csv").body.find("2026-05-31"), std::string::npos);
  // A bare date as the end takes in the whole day, so the period at noon is included.
  EXPECT_EQ(get(server->port(), "/data.csv?from=2026-05-31&to=2026-05-31").body,
            "time,Luft [°C],Druck [hPa],wind_speed\n2026-05-31T12:00:00+02:00,20.0,990.0,1.0\n");
  // Both ends of a range are inclusive, unlike since: the periods at exactly 12:00:00 and 11:59:30
  // are both returned.
  EXPECT_EQ(get(server->port(), "/api/periods.json?from=2026-05-31T12:00:00&to=2026-06-01T11:59:30").body,
            jsonArray({R"({"time":"2026-05-31T12:00:00+02:00","Luft [°C]":20.0,"Druck [hPa]":990.0,"wind_speed":1.0})",
                       kRows[0]}));
  const Answer bad = get(server->port(), "/data.csv?from=May");
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(bad.body.substr(0, 24), R"({"error":"from: \"May\" )");
  for (const char* route : {"/api/series", "/api/history", "/api/days", "/api/months", "/api/years", "/api/records"}) {
    SCOPED_TRACE(route);
    const Answer a = get(server->port(), route);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(a.body.substr(0, 18), R"({"station":"home",)") << a.body;
    expectCommonHeaders(a, kDataPolicy);
    const Answer refused = get(server->port(), std::string(route) + "?series=x");
    EXPECT_EQ(refused.status, 400);
    expectCommonHeaders(refused, kDataPolicy);
  }
  // The server was given the old history, so it has to end before that object is replaced.
  server.reset();
  history_ = std::make_unique<HistoryApi>("");
  auto off = std::make_unique<HttpServer>(HttpSettings{}, data_, *history_, log_);
  for (const char* route : {"/api/periods.json", "/data.csv", "/api/history", "/api/records"}) {
    SCOPED_TRACE(route);
    const Answer a = get(off->port(), route);
    EXPECT_EQ(a.status, 404);
    EXPECT_EQ(a.body, R"({"error":"the archive is off (--no-archive): no history"})");
  }
  // The current period comes from the live data and does not depend on the archive.
  EXPECT_EQ(get(off->port(), "/api/current.json").status, 200);
}

TEST_F(HttpServerTest, EntityTagsSpareUnchangedAnswers) {
  fill();
  auto server = start();
  struct Case {
    std::string target;
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"/api/current.json", [&] { addPeriod(71, 30, 1, 2, 3, R"({"period":4})"); }},
      {"/screen.png", [&] { setScreen(5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const Answer first = get(server->port(), c.target);
    const std::string tag = first.header("etag");
    ASSERT_FALSE(tag.empty());
    EXPECT_EQ(get(server->port(), c.target).header("etag"), tag);  // the same version, the same tag
    // All four forms must count as a match: the tag itself, its weak form, a list that contains
    // it, and the star for any version.
    for (const std::string& match : {tag, "W/" + tag, std::string("\"other\", ") + tag, std::string("*")}) {
      SCOPED_TRACE(match);
      const Answer same = get(server->port(), c.target, "If-None-Match: " + match + "\r\n");
      EXPECT_EQ(same.status, 304);
      expectCommonHeaders(same, kDataPolicy);
      EXPECT_EQ(same.body, "");
      EXPECT_EQ(same.header("etag"), tag);
    }
    EXPECT_EQ(get(server->port(), c.target, "If-None-Match: \"other\"\r\n").status, 200);

    c.change();
    // The tag from before the change must no longer match, so the client gets the new body and a
    // new tag.
    const Answer changed = get(server->port(), c.target, "If-None-Match: " + tag + "\r\n");
    EXPECT_EQ(changed.status, 200);
    EXPECT_NE(changed.header("etag"), tag);
    EXPECT_NE(changed.body, first.body);
  }
  EXPECT_EQ(get(server->port(), "/api/current.json").body, R"({"period":4})");
}

// A crowd from one address that opens connections and never finishes a
// request gets at most 256 of them, the rest closed at once; another address
// is answered at once meanwhile.
TEST_F(HttpServerTest, OneAddressCannotTakeEverySlot) {
  fill();
  auto server = start();
  std::vector<int> crowd;
  for (int i = 0; i < 300; ++i) {
    const int fd = connectTo(server->port());
    ASSERT_GE(fd, 0);
    // The blank line is missing, so the server keeps waiting for the rest and the connection keeps
    // its slot.
    sendAll(fd, "GET /api/current.json HTTP/1.1\r\nHost: x\r\n");  // never finished
    crowd.push_back(fd);
  }
  const auto asked = std::chrono::steady_clock::now();
  const int other = connectTo(server->port(), AF_INET, "127.0.0.2");
  ASSERT_GE(other, 0);
  sendAll(other, "GET /api/current.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const Answer a = parseAnswer(readAll(other, 2000ms));
  EXPECT_EQ(a.status, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
  ::close(other);
  int closed = 0;
  for (int fd : crowd) {
    // Each connection still open costs the full 10 ms, about 2.6 s for 256. That stays well below
    // the server's 10 s timeout, which would otherwise close them too and spoil the count.
    if (closedWithin(fd, 10ms)) ++closed;
  }
  EXPECT_EQ(closed, 300 - 256);
  for (int fd : crowd) ::close(fd);
}

TEST_F(HttpServerTest, UnknownPathsAndMethods) {
  fill();
  auto server = start();
  // Paths must match exactly: a trailing slash or a longer ending is a different path.
  for (const char* target : {"/nothing", "/api/current.json/", "/api/", "/screen.png.bak", "/index.html", "//"}) {
    SCOPED_TRACE(target);
    const Answer a = get(server->port(), target);
    EXPECT_EQ(a.status, 404);
    expectCommonHeaders(a, kDataPolicy);
  }
  // The method is judged before the path, so even an unknown path gives 405 here and not 404. The
  // refusal for the page's own path carries the data policy.
  for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
    for (const char* target : {"/", "/api/current.json", "/nothing"}) {
      SCOPED_TRACE(std::string(method) + " " + target);
      const Answer a = request(server->port(), method, target, "Content-Length: 4\r\n", AF_INET, "body");
      EXPECT_EQ(a.status, 405);
      EXPECT_EQ(a.header("allow"), "GET, HEAD");
      expectCommonHeaders(a, kDataPolicy);
    }
  }
  EXPECT_EQ(get(server->port(), "/").status, 200);
}

TEST_F(HttpServerTest, SilentClientsAreDropped) {
  fill();
  auto server = start(1);
  // Nothing at all, half a request line, headers that never end.
  const std::vector<std::string> sent = {"", "GET /api/cur", "GET / HTTP/1.1\r\nHost: x\r\n"};
  for (const std::string& text : sent) {
    SCOPED_TRACE(text);
    const int fd = connectTo(server->port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sendAll(fd, text));
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(closedWithin(fd, 5000ms));
    // The lower bound shows that the server waited for the client and did not close at once; it is
    // half the timeout to leave room for inexact timing.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 500ms);
    ::close(fd);
    EXPECT_EQ(get(server->port(), "/api/current.json").status, 200);
  }
}

TEST_F(HttpServerTest, EachRequestMustArriveWithinTheTimeout) {
  fill();
  auto server = start(1);
  // 161 characters, which at 200 ms each would take about 32 s. A server that timed just the gaps
  // between bytes would accept it all, so the cut within 4 s shows that the whole request is
  // timed.
  const std::string text = "GET /api/current.json HTTP/1.1\r\nHost: localhost\r\nX-Slow: " +
                           std::string(100, 'a') + "\r\n\r\n";
  const int fd = connectTo(server->port());
  ASSERT_GE(fd, 0);
  // A byte every 200 ms never leaves the connection idle for the timeout.
  const auto begin = std::chrono::steady_clock::now();
  bool cut = false;
  for (char c : text) {
    // closedWithin also sets the pace: while the connection stays open and silent it waits the
    // full 200 ms before the next byte.
    if (!sendAll(fd, std::string(1, c)) || closedWithin(fd, 200ms)) {
      cut = true;
      break;
    }
  }
  EXPECT_TRUE(cut);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 4s);
  ::close(fd);
  EXPECT_EQ(get(server->port(), "/api/current.json").status, 200);

  // Requests on one kept connection each get the full time again.
  auto slower = start(2);
  const int kept = connectTo(slower->port());
  ASSERT_GE(kept, 0);
  // Three pauses of 1.2 s add up to 3.6 s, more than the 2 s timeout, though each is shorter. A
  // limit on the whole connection would end it during the second pause.
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(1200ms);
    ASSERT_TRUE(sendAll(kept, "GET /api/current.json HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    pollfd p{kept, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    char buffer[4096];
    // readAll would not do here: the connection stays open, so it would wait until its limit each
    // time.
    const ssize_t n = ::recv(kept, buffer, sizeof buffer, 0);
    ASSERT_GT(n, 0) << i;
    EXPECT_EQ(parseAnswer(std::string(buffer, static_cast<std::size_t>(n))).status, 200);
  }
  ::close(kept);
}

TEST_F(HttpServerTest, AHugeHeaderIsRefused) {
  fill();
  auto server = start(2);
  const int fd = connectTo(server->port());
  ASSERT_GE(fd, 0);
  sendAll(fd, "GET / HTTP/1.1\r\nHost: localhost\r\nX-Filler: " + std::string(1 << 20, 'a') + "\r\n\r\n");
  const Answer a = parseAnswer(readAll(fd));
  ::close(fd);
  // Either an error status or a close without an answer will do; the latter gives 0. The server
  // may stop reading in the middle of the header.
  EXPECT_NE(a.status, 200);
  EXPECT_EQ(get(server->port(), "/api/current.json").status, 200);
}

TEST_F(HttpServerTest, ConnectionsBeyondTheLimitWaitUntilOthersEnd) {
  // The server's 512 connections and the test's own are open in this process.
  rlimit files{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  // Raises the soft limit towards 4096 but not beyond the hard one, and does not lower a higher
  // limit. Both ends of 512 connections need 1024 descriptors, and the rest up to 1200 is for the
  // log, the archive and other files.
  files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
  ::setrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur < 1200) GTEST_SKIP() << "fewer than 1200 open files allowed";
  fill();
  // Long enough that the silent connections are not dropped for their silence while the test still
  // needs them to fill the slots.
  auto server = start(30);
  std::vector<int> held;
  // All the slots, half from each of two addresses (each may take half).
  for (const char* from : {"127.0.0.2", "127.0.0.3"}) {
    for (int i = 0; i < 256; ++i) {
      const int fd = connectTo(server->port(), AF_INET, from);
      ASSERT_GE(fd, 0);
      held.push_back(fd);
    }
  }
  // No room while all are held: a request gets no answer.
  const int waiting = connectTo(server->port());
  ASSERT_GE(waiting, 0);
  sendAll(waiting, "GET /api/current.json HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(readAll(waiting, 1000ms), "");

  for (int fd : held) ::close(fd);
  // The waiting one is taken up as soon as there is room again, and so is a new one.
  EXPECT_EQ(parseAnswer(readAll(waiting)).status, 200);
  ::close(waiting);
  EXPECT_EQ(get(server->port(), "/api/current.json").status, 200);
}

TEST_F(HttpServerTest, BadRequestsAreLoggedButNotEachOne) {
  auto server = start();
  for (int i = 0; i < 40; ++i) {
    const Answer a = get(server->port(), "/", "A header without a colon\r\n");
    EXPECT_EQ(a.status, 400);
  }
  std::size_t lines = 0;
  const std::string log = logText();
  // The colon keeps the line "web server listening on" out of the count.
  for (std::size_t pos = 0; (pos = log.find("web server: ", pos)) != std::string::npos; ++pos) ++lines;
  EXPECT_GE(lines, 1u) << log;
  EXPECT_LT(lines, 10u) << log;
  EXPECT_EQ(get(server->port(), "/").status, 200);
}

TEST_F(HttpServerTest, ListeningIsLogged) {
  auto server = start();
  EXPECT_NE(logText().find("web server listening on http://127.0.0.1:" + std::to_string(server->port()) + "/\n"),
            std::string::npos)
      << logText();
}

TEST_F(HttpServerTest, AnAddressThatCannotBeTakenThrows) {
  auto first = start();
  struct Case {
    std::string address;
    int port;
    std::string message;  // the whole message, or how it begins
  };
  const std::string taken = std::to_string(first->port());
  // The first port is held by the running server; the others fail on the address or the number
  // itself. An IPv6 address is put in brackets in the message, so its own colons are not mistaken
  // for the one before the port.
  const std::vector<Case> cases = {
      {"127.0.0.1", first->port(), "127.0.0.1:" + taken + ": Address already in use"},
      {"localhost", 8080, "localhost:8080: not a numeric IPv4 or IPv6 address"},
      {"127.0.0.1", 70000, "127.0.0.1:70000: port out of range"},
      // An address this machine does not have.
      {"192.0.2.1", 0, "192.0.2.1:0: Cannot assign requested address"},
      {"2001:db8::1", 0, "[2001:db8::1]:0: "},  // the reason depends on IPv6 being there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    HttpSettings settings;
    settings.address = c.address;
    settings.port = c.port;
    try {
      HttpServer second(settings, data_, *history_, log_);
      ADD_FAILURE() << "no exception";
    } catch (const PlatformError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
      // A message that ends in a space must be followed by a reason, so the text has to be longer;
      // for the others the full length is enough.
      EXPECT_GT(std::string(e.what()).size(), c.message.size() - (c.message.back() == ' ' ? 0 : 1));
    }
  }
  EXPECT_EQ(get(first->port(), "/").status, 200);
}

TEST_F(HttpServerTest, ListensOnIpv6) {
  fill();
  HttpSettings settings;
  settings.address = "::1";
  std::unique_ptr<HttpServer> server;
  // A machine without IPv6 cannot bind this address, which skips the test instead of failing it.
  try {
    server = std::make_unique<HttpServer>(settings, data_, *history_, log_);
  } catch (const PlatformError& e) {
    GTEST_SKIP() << "no IPv6 loopback: " << e.what();
  }
  EXPECT_EQ(request(server->port(), "GET", "/api/current.json", "", AF_INET6).status, 200);
  EXPECT_NE(logText().find("http://[::1]:" + std::to_string(server->port()) + "/"), std::string::npos);
}

}  // namespace
}  // namespace wx
