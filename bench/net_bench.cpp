// The network outputs: what the screen share adds to every key poll, and how
// many requests a second the web server answers for the last period.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "net/http_server.h"
#include "net/screen_share.h"
#include "support/fake_platform.h"

namespace {

// A key poll through the screen share; with the argument 1 the screen changes
// before every poll, as in an unpaced test run.
void BM_ScreenSharePoll(benchmark::State& state) {
  wx::test::FakePlatform fake;
  fake.console.graphicsScreen();
  wx::LiveData data;
  wx::ScreenShare share(fake.keyboard, fake.console, data);
  for (auto _ : state) {
    if (state.range(0)) fake.console.point(1, 1, 3);
    benchmark::DoNotOptimize(share.pollKey());
  }
}
BENCHMARK(BM_ScreenSharePoll)->Arg(0)->Arg(1);

// One client on one kept-alive connection asks for /api/current.json again and
// again; items per second are requests answered.
void BM_HttpCurrentJson(benchmark::State& state) {
  wx::LiveData data;
  data.startRun();
  data.setPeriod(std::string(700, ' ') + "{}");  // about the size of a station's period
  const wx::EventLog log;
  wx::HistoryApi history("");
  wx::HttpServer server(wx::HttpSettings{.address = "127.0.0.1", .port = 0}, data, history, log);
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(server.port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    state.SkipWithError("cannot connect");
    return;
  }
  const std::string request = "GET /api/current.json HTTP/1.1\r\nHost: bench\r\n\r\n";
  std::string buffer;
  char chunk[4096];
  for (auto _ : state) {
    if (::send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) {
      state.SkipWithError("send failed");
      break;
    }
    // The whole answer: its header, then as many bytes as it says.
    std::size_t need = std::string::npos;
    while (need == std::string::npos || buffer.size() < need) {
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) {
        state.SkipWithError("connection closed");
        ::close(fd);
        return;
      }
      buffer.append(chunk, static_cast<std::size_t>(n));
      const std::size_t end = buffer.find("\r\n\r\n");
      if (need == std::string::npos && end != std::string::npos) {
        const std::size_t at = buffer.find("Content-Length: ");
        need = end + 4 + (at < end ? std::stoul(buffer.substr(at + 16)) : 0);
      }
    }
    buffer.erase(0, need);
  }
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HttpCurrentJson)->UseRealTime();

}  // namespace
