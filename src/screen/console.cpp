#include "screen/console.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "screen/glyphs.h"

namespace wx {

const std::array<Rgb, 16> kVgaPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

namespace {

// Far enough outside the screen that clipping there cannot change a visible pixel
// of a line, yet small enough that stepping through it stays cheap.
constexpr double kFar = 2048.0;

// One row of a glyph as eight bytes, 0xFF where a bit is set (the leftmost
// pixel is the top bit): a character is painted with whole rows at once, the
// live value line of a fast test run prints thousands of them a second.
constexpr std::array<std::array<std::uint8_t, 8>, 256> kBitMasks = [] {
  std::array<std::array<std::uint8_t, 8>, 256> masks{};
  for (int bits = 0; bits < 256; ++bits)
    for (int dx = 0; dx < 8; ++dx) masks[bits][dx] = (bits & (0x80 >> dx)) ? 0xFF : 0;
  return masks;
}();

std::uint8_t colourIndex(float colour) { return static_cast<std::uint8_t>(roundHalfEven(colour) & 15); }

bool finite(float a, float b, float c, float d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

struct Box {
  double loX, loY, hiX, hiY;
  bool holds(double x, double y) const { return x >= loX && x <= hiX && y >= loY && y <= hiY; }
};

// Cuts a segment down to the box; false when nothing is left. An end inside the
// box keeps its exact value, so ordinary lines round as drawn. A cut end comes
// from the line's implicit form a*x + b*y = c: the products of two floats are
// exact in double, so even ends at 1e30 give the right line near the screen,
// where the parametric form x1 + t*(x2 - x1) would lose every visible digit.
bool clip(float& x1, float& y1, float& x2, float& y2, const Box& box) {
  const bool keep1 = box.holds(x1, y1), keep2 = box.holds(x2, y2);
  if (keep1 && keep2) return true;
  const double ax = x1, ay = y1, bx = x2, by = y2;
  const double a = by - ay, b = ax - bx, c = ax * by - bx * ay;
  // The segment is the line within the bounding box of its ends.
  double loX = std::max(box.loX, std::min(ax, bx)), hiX = std::min(box.hiX, std::max(ax, bx));
  double loY = std::max(box.loY, std::min(ay, by)), hiY = std::min(box.hiY, std::max(ay, by));
  if (loX > hiX || loY > hiY) return false;
  double cx1, cy1, cx2, cy2;  // the cut segment, from the end nearer (x1, y1)
  if (std::fabs(b) >= std::fabs(a)) {  // mostly level: walk along x
    if (a != 0) {
      const double xa = (c - b * loY) / a, xb = (c - b * hiY) / a;
      loX = std::max(loX, std::min(xa, xb));
      hiX = std::min(hiX, std::max(xa, xb));
      if (loX > hiX) return false;
    }
    const bool forward = ax <= bx;
    cx1 = forward ? loX : hiX;
    cx2 = forward ? hiX : loX;
    cy1 = (c - a * cx1) / b;
    cy2 = (c - a * cx2) / b;
  } else {  // mostly steep: walk along y
    if (b != 0) {
      const double ya = (c - a * loX) / b, yb = (c - a * hiX) / b;
      loY = std::max(loY, std::min(ya, yb));
      hiY = std::min(hiY, std::max(ya, yb));
      if (loY > hiY) return false;
    }
    const bool forward = ay <= by;
    cy1 = forward ? loY : hiY;
    cy2 = forward ? hiY : loY;
    cx1 = (c - b * cy1) / a;
    cx2 = (c - b * cy2) / a;
  }
  if (!keep1) {
    x1 = static_cast<float>(cx1);
    y1 = static_cast<float>(cy1);
  }
  if (!keep2) {
    x2 = static_cast<float>(cx2);
    y2 = static_cast<float>(cy2);
  }
  return true;
}

// Pixels and their cells by plain pointers, kept in registers: through the
// vectors, every byte stored could alias their data pointers, which are then
// loaded again for each pixel of a circle or a slanted line.
struct Plotter {
  std::uint8_t* pixels;
  TextCell* cells;
  void operator()(int x, int y, std::uint8_t colour) const {
    if (x < 0 || y < 0 || x >= Console::kWidth || y >= Console::kHeight) return;
    pixels[static_cast<std::size_t>(y) * Console::kWidth + x] = colour;
    cells[static_cast<std::size_t>(y / 8) * Console::kColumns + x / 8].text = false;
  }
};

}  // namespace

Console::Console() { reset(ScreenMode::Text); }

void Console::reset(ScreenMode mode) {
  mode_ = mode;
  cells_.assign(static_cast<std::size_t>(kColumns) * rows(), TextCell{});
  if (mode_ == ScreenMode::Graphics) {
    pixels_.assign(static_cast<std::size_t>(kWidth) * kHeight, 0);
  } else {
    pixels_.clear();
  }
  row_ = 1;
  column_ = 1;
  ++revision_;
}

void Console::textScreen() {
  fg_ = 7;
  bg_ = 0;
  blink_ = false;
  reset(ScreenMode::Text);
}

void Console::graphicsScreen() {
  fg_ = 15;
  bg_ = 0;
  blink_ = false;
  reset(ScreenMode::Graphics);
}

void Console::clear() {
  TextCell blank;
  blank.bg = mode_ == ScreenMode::Text ? static_cast<std::uint8_t>(bg_) : 0;
  std::fill(cells_.begin(), cells_.end(), blank);
  std::fill(pixels_.begin(), pixels_.end(), 0);
  row_ = 1;
  column_ = 1;
  ++revision_;
}

void Console::locate(float row, float column) {
  row_ = std::clamp(roundHalfEven(row), 1, rows());
  column_ = std::clamp(roundHalfEven(column), 1, kColumns);
  ++revision_;
}

void Console::showCursor(bool on) {
  cursorShown_ = on;
  ++revision_;
}

void Console::setColour(float foreground) {
  int f = roundHalfEven(foreground);
  blink_ = f >= 16;
  fg_ = ((f % 16) + 16) % 16;
}

void Console::setColour(float foreground, float background) {
  setColour(foreground);
  bg_ = roundHalfEven(background) & 15;
}

TextCell& Console::cellAt(int row, int column) {
  return cells_[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)];
}

const TextCell& Console::cell(int row, int column) const {
  static const TextCell outside{};
  if (row < 1 || row > rows() || column < 1 || column > kColumns) return outside;
  return cells_[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)];
}

std::string Console::rowText(int row) const {
  std::string text;
  for (int c = 1; c <= kColumns; ++c) text += static_cast<char>(cell(row, c).ch);
  return text;
}

std::uint8_t Console::pixel(int x, int y) const {
  if (mode_ != ScreenMode::Graphics || x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
  return pixels_[static_cast<std::size_t>(y) * kWidth + x];
}

void Console::scrollUp() {
  const int n = rows();
  std::move(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  TextCell blank;
  blank.bg = mode_ == ScreenMode::Text ? static_cast<std::uint8_t>(bg_) : 0;
  std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(n - 1) * kColumns, cells_.end(), blank);
  if (mode_ == ScreenMode::Graphics) {
    std::move(pixels_.begin() + 8 * kWidth, pixels_.end(), pixels_.begin());
    std::fill(pixels_.end() - 8 * kWidth, pixels_.end(), 0);
  }
}

void Console::newLine() {
  column_ = 1;
  if (row_ >= rows()) {
    scrollUp();
    row_ = rows();
  } else {
    ++row_;
  }
  ++revision_;
}

void Console::paintCell(int row, int column, std::uint8_t ch) {
  TextCell& c = cellAt(row, column);
  c.ch = ch;
  c.fg = static_cast<std::uint8_t>(fg_);
  c.text = true;
  if (mode_ == ScreenMode::Text) {
    c.bg = static_cast<std::uint8_t>(bg_);
    c.blink = blink_;
    return;
  }
  c.bg = 0;
  c.blink = false;
  const int x0 = (column - 1) * 8, y0 = (row - 1) * 8;
  // The colour in each of eight bytes; a row is its mask and that, stored whole.
  const std::uint64_t fg = static_cast<std::uint64_t>(fg_) * 0x0101010101010101u;
  const std::uint8_t* glyph = kGlyphs8x8[ch];
  std::uint8_t* p = pixels_.data() + static_cast<std::size_t>(y0) * kWidth + x0;
  for (int dy = 0; dy < 8; ++dy, p += kWidth) {
    std::uint64_t row;
    std::memcpy(&row, kBitMasks[glyph[dy]].data(), sizeof row);
    row &= fg;
    std::memcpy(p, &row, sizeof row);
  }
}

void Console::print(std::string_view text) {
  for (unsigned char ch : text) {
    if (column_ > kColumns) newLine();
    paintCell(row_, column_, ch);
    ++column_;  // may stand at 81 until the next character wraps it
  }
  ++revision_;
}

void Console::setPixel(int x, int y, std::uint8_t colour) { Plotter{pixels_.data(), cells_.data()}(x, y, colour); }

void Console::rasterLine(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  // The bars, hour lines and grid: clamp once instead of stepping off-screen,
  // and mark each text cell crossed once rather than per pixel (a full chart
  // redraw is mostly such runs).
  if (x1 == x2) {
    if (x1 < 0 || x1 >= kWidth) return;
    const int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), kHeight - 1);
    if (top > bottom) return;
    std::uint8_t* p = &pixels_[static_cast<std::size_t>(top) * kWidth + x1];
    for (int y = top; y <= bottom; ++y, p += kWidth) *p = colour;
    for (int r = top / 8; r <= bottom / 8; ++r) cells_[static_cast<std::size_t>(r) * kColumns + x1 / 8].text = false;
    return;
  }
  if (y1 == y2) {
    if (y1 < 0 || y1 >= kHeight) return;
    const int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), kWidth - 1);
    if (left > right) return;
    std::uint8_t* row = &pixels_[static_cast<std::size_t>(y1) * kWidth];
    std::fill(row + left, row + right + 1, colour);
    for (int c = left / 8; c <= right / 8; ++c) cells_[static_cast<std::size_t>(y1 / 8) * kColumns + c].text = false;
    return;
  }
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  const Plotter plot{pixels_.data(), cells_.data()};
  for (;;) {
    plot(x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void Console::point(float x, float y, float colour) {
  if (mode_ != ScreenMode::Graphics || !std::isfinite(x) || !std::isfinite(y)) return;
  setPixel(roundHalfEven(x), roundHalfEven(y), colourIndex(colour));
  ++revision_;
}

void Console::line(float x1, float y1, float x2, float y2, float colour) {
  if (mode_ != ScreenMode::Graphics || !finite(x1, y1, x2, y2)) return;
  int ix1 = roundHalfEven(x1), iy1 = roundHalfEven(y1), ix2 = roundHalfEven(x2), iy2 = roundHalfEven(y2);
  if (ix1 != ix2 && iy1 != iy2) {
    if (!clip(x1, y1, x2, y2, {-kFar, -kFar, kWidth + kFar, kHeight + kFar})) return;
    ix1 = roundHalfEven(x1);
    iy1 = roundHalfEven(y1);
    ix2 = roundHalfEven(x2);
    iy2 = roundHalfEven(y2);
  }
  rasterLine(ix1, iy1, ix2, iy2, colourIndex(colour));
  ++revision_;
}

void Console::box(float x1, float y1, float x2, float y2, float colour) {
  if (mode_ != ScreenMode::Graphics) return;
  line(x1, y1, x2, y1, colour);
  line(x2, y1, x2, y2, colour);
  line(x2, y2, x1, y2, colour);
  line(x1, y2, x1, y1, colour);
}

void Console::fillBox(float x1, float y1, float x2, float y2, float colour) {
  if (mode_ != ScreenMode::Graphics || !finite(x1, y1, x2, y2)) return;
  int ax = roundHalfEven(x1), bx = roundHalfEven(x2), ay = roundHalfEven(y1), by = roundHalfEven(y2);
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  ax = std::max(ax, 0);
  ay = std::max(ay, 0);
  bx = std::min(bx, kWidth - 1);
  by = std::min(by, kHeight - 1);
  const std::uint8_t c = colourIndex(colour);
  const Plotter plot{pixels_.data(), cells_.data()};
  for (int y = ay; y <= by; ++y)
    for (int x = ax; x <= bx; ++x) plot(x, y, c);
  ++revision_;
}

void Console::circle(float cx, float cy, float radius, float colour) {
  if (mode_ != ScreenMode::Graphics || !finite(cx, cy, radius, 0.0f)) return;
  const int x0 = roundHalfEven(cx), y0 = roundHalfEven(cy);
  const int r = std::min(std::abs(roundHalfEven(radius)), 4096);
  const std::uint8_t c = colourIndex(colour);
  // Midpoint circle: the pixels of this screen mode are square.
  int x = r, y = 0, err = 1 - r;
  const Plotter plot{pixels_.data(), cells_.data()};
  while (x >= y) {
    // The eight octants, all in one colour, so their order does not matter.
    plot(x0 + x, y0 + y, c);
    plot(x0 + y, y0 + x, c);
    plot(x0 - y, y0 + x, c);
    plot(x0 - x, y0 + y, c);
    plot(x0 - x, y0 - y, c);
    plot(x0 - y, y0 - x, c);
    plot(x0 + y, y0 - x, c);
    plot(x0 + x, y0 - y, c);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
  ++revision_;
}

}  // namespace wx
