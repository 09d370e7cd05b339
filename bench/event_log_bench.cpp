// What a line of the event log costs the program's thread: handed to the log's
// own thread, as wx42 writes it (argument 0), against written there at once
// with write(2) on a non-blocking descriptor, the other way to keep a reader
// from holding the program up (argument 1). 100 lines of an ordinary length
// to a file per iteration; the log's thread catches up outside the timing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "os/event_log.h"

namespace {

constexpr int kLines = 100;

void BM_EventLogLine(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "wx42-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string event = "copied 360 lines to /var/lib/wx42/home/26121319.dat";
  const std::string path = dir + "/wx42.log";
  if (state.range(0) == 0) {
    const wx::EventLog log = wx::EventLog::toFile(path);
    for (auto _ : state) {
      for (int i = 0; i < kLines; ++i) log.write(event);
      state.PauseTiming();
      log.settle(wx::Deadline(10000));
      state.ResumeTiming();
    }
  } else {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
    for (auto _ : state) {
      for (int i = 0; i < kLines; ++i) {
        const std::string line = wx::EventLog::timestamp(std::time(nullptr)) + " " + event + "\n";
        benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
      }
    }
    ::close(fd);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EventLogLine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
