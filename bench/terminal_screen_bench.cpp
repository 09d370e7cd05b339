// What one terminal frame and one snapshot cost, so presenting stays far below
// the acquisition's pace.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "present/snapshot.h"
#include "present/terminal_screen.h"
#include "screen/console.h"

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

// A screen like wx42's after a full chart: frame, grid, eight traces across 544
// columns, hour marks, scale labels, wind dial and the value table.
void fillChartScreen(wx::Console& c) {
  c.graphicsScreen();
  c.box(48, 0, 592, 396, 7);
  for (int y = 16; y < 396; y += 32) c.line(49, static_cast<float>(y), 591, static_cast<float>(y), 8);
  for (int x = 68; x < 592; x += 36) c.line(static_cast<float>(x), 396, static_cast<float>(x), 1, 7);
  for (int k = 1; k <= 8; ++k) {
    float lastY = 0;
    for (int p = 1; p <= 544; ++p) {
      const float y = 200 + 150 * std::sin(static_cast<float>(p) / (10.0f + 3 * static_cast<float>(k)) + static_cast<float>(k));
      if (p > 1) c.line(static_cast<float>(p + 48), lastY, static_cast<float>(p + 49), y, static_cast<float>(k + 1));
      lastY = y;
    }
  }
  c.setColour(14);
  for (int row = 1; row <= 50; row += 4) {
    c.locate(static_cast<float>(row), 1);
    c.print(" 20 ");
    c.locate(static_cast<float>(row), 76);
    c.print("972");
  }
  for (float y : {412.0f, 428.0f, 444.0f, 460.0f, 479.0f}) c.line(1, y, 579, y, 7);
  for (int x = 49; x < 580; x += 56) c.line(static_cast<float>(x), 412, static_cast<float>(x), 480, 7);
  c.circle(610, 444, 29, 15);
  c.line(610, 444, 630, 430, 12);
  for (int row = 53; row <= 59; row += 2) {
    c.locate(static_cast<float>(row), 1);
    c.setColour(static_cast<float>(row % 16));
    c.print("   1.1    27.7     2.6   258.1    36.7     0.0    13.8   963.0  14:50:50  F   0");
  }
}

// The worst there can be: lines of many colours through every pixel row of
// every cell.
void fillBusiestScreen(wx::Console& c) {
  c.graphicsScreen();
  for (int x = 0; x < 640; x += 3) c.line(static_cast<float>(x), 0, 639 - static_cast<float>(x), 479, static_cast<float>(1 + x % 15));
  for (int y = 0; y < 480; ++y) c.line(0, static_cast<float>(y), 639, static_cast<float>(y), static_cast<float>(1 + y % 15));
  for (int x = 0; x < 640; x += 2) c.line(static_cast<float>(x), 0, static_cast<float>(x), 479, static_cast<float>(1 + x % 7));
}

// Argument: 0 the chart screen, 1 the busiest screen.
void fillScreen(wx::Console& c, const benchmark::State& state) {
  if (state.range(0) == 0) {
    fillChartScreen(c);
  } else {
    fillBusiestScreen(c);
  }
}

// Building the frame alone, of 60 rows and folded to 30.
void BM_GraphicsFrameBuild(benchmark::State& state) {
  wx::Console console;
  fillScreen(console, state);
  const bool folded = state.range(1) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(wx::graphicsFrame(console, folded));
}
BENCHMARK(BM_GraphicsFrameBuild)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// Frame and escape sequences for the whole screen, as after a resize.
void BM_GraphicsFrameFullRepaint(benchmark::State& state) {
  wx::Console console;
  fillScreen(console, state);
  wx::TerminalScreen screen;
  std::size_t bytes = 0;
  for (auto _ : state) {
    screen.invalidate();
    const std::string out = screen.update(wx::terminalFrame(console, {60, 80}));
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GraphicsFrameFullRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The usual frame during a run: one point of a chart added.
void BM_GraphicsFrameOneCellChanged(benchmark::State& state) {
  wx::Console console;
  fillScreen(console, state);
  wx::TerminalScreen screen;
  screen.update(wx::terminalFrame(console, {60, 80}));
  int i = 0;
  for (auto _ : state) {
    console.point(300, 200, static_cast<float>(++i % 2 ? 0 : 12));
    benchmark::DoNotOptimize(screen.update(wx::terminalFrame(console, {60, 80})));
  }
}
BENCHMARK(BM_GraphicsFrameOneCellChanged)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
