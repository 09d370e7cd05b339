// What one terminal frame and one snapshot cost, so presenting stays far below
// the acquisition's pace.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/console.h"
#include "platform/snapshot.h"
#include "platform/terminal_screen.h"

namespace {

void fillText(wx::Console& c) {
  for (int row = 1; row <= 25; ++row) {
    c.locate(row, 1);
    c.setColour(row % 16, (row + 3) % 8);
    c.print(std::string(80, static_cast<char>('A' + row)));
  }
}

void BM_TerminalFrameOneCellChanged(benchmark::State& state) {
  wx::Console console;
  fillText(console);
  wx::TerminalScreen screen;
  screen.update(wx::terminalFrame(console));
  int i = 0;
  for (auto _ : state) {
    console.locate(12, 40);
    console.print(++i % 2 ? "x" : "y");
    benchmark::DoNotOptimize(screen.update(wx::terminalFrame(console)));
  }
}
BENCHMARK(BM_TerminalFrameOneCellChanged);

void BM_TerminalFrameFullRepaint(benchmark::State& state) {
  wx::Console console;
  fillText(console);
  wx::TerminalScreen screen;
  for (auto _ : state) {
    screen.invalidate();
    benchmark::DoNotOptimize(screen.update(wx::terminalFrame(console)));
  }
}
BENCHMARK(BM_TerminalFrameFullRepaint);

void BM_GraphicsSnapshotPng(benchmark::State& state) {
  wx::Console console;
  console.graphicsScreen();
  for (int x = 0; x < 640; x += 4) console.line(static_cast<float>(x), 0, 639 - static_cast<float>(x), 479, static_cast<float>(x % 16));
  const std::string path = (std::filesystem::temp_directory_path() / "wx_bench_snapshot.png").string();
  for (auto _ : state) wx::writeSnapshot(console, path);
  std::filesystem::remove(path);
}
BENCHMARK(BM_GraphicsSnapshotPng)->Unit(benchmark::kMillisecond);

}  // namespace
