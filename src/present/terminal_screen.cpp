#include "present/terminal_screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "screen/cp437.h"

namespace wx {
namespace {

// VGA colour index to ANSI colour index (VGA: black blue green cyan red magenta
// brown grey; ANSI: black red green yellow blue magenta cyan white).
constexpr int kVgaToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Small non-negative numbers, without a temporary string: a full frame has
// thousands.
void appendNumber(std::string& out, int n) {
  char digits[12];
  int i = 0;
  do {
    digits[i++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (i > 0) out += digits[--i];
}

void appendSgr(std::string& out, const TerminalCell& c) {
  out += "\x1b[0;";
  if (c.blink) out += "5;";
  appendNumber(out, ansiForeground(c.fg));
  out += ';';
  appendNumber(out, ansiBackground(c.bg));
  out += 'm';
}

void appendMove(std::string& out, int row, int column) {
  out += "\x1b[";
  appendNumber(out, row);
  out += ';';
  appendNumber(out, column);
  out += 'H';
}

bool sameLook(const TerminalCell& a, const TerminalCell& b) {
  return a.fg == b.fg && a.bg == b.bg && a.blink == b.blink;
}

TerminalCell textCell(const TextCell& c) {
  return {c.ch == 0 ? U' ' : cp437ToUnicode(c.ch), c.fg, c.bg, c.blink};
}

// Unicode Braille patterns (U+2800 + bits): dot n is bit n-1; dots 1-3 and 7
// run down the left column, 4-6 and 8 down the right one.
constexpr std::uint8_t kDotBits[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// Which colour shows when two are equally frequent in a cell: the screen's
// frame and grid are grey (7, 8), so the drawing over them wins; else the lower
// number. Lower rank wins.
constexpr std::array<std::uint8_t, 16> kTieRank = {15, 0, 1, 2, 3, 4, 5, 13, 14, 6, 7, 8, 9, 10, 11, 12};

// Per byte of eight pixels: 0x80 where the pixel is not 0, else 0. Exact for
// bytes below 0x80: none borrows from its neighbour.
std::uint64_t nonZeroBytes(std::uint64_t v) {
  constexpr std::uint64_t kHigh = 0x8080808080808080u, kLow = 0x0101010101010101u;
  return ((v | kHigh) - kLow) & kHigh;
}

// The Braille cell of a block of 8 pixels wide and pixelRows high (rows of
// Console::kWidth pixels from block): each dot stands for 4 pixels across and
// 1 << dotShift pixel rows, set where any of them is not colour 0. The colours
// are counted eight pixels at a time; a row seldom has more than one or two.
TerminalCell brailleCell(const std::uint8_t* block, int pixelRows, int dotShift) {
  constexpr std::uint64_t kLow = 0x0101010101010101u;
  std::uint8_t bits = 0;
  std::array<std::uint8_t, 16> count{};  // at most 128 pixels
  unsigned seen = 0;                     // bit c: colour c counted
  for (int y = 0; y < pixelRows; ++y, block += Console::kWidth) {
    std::uint64_t v;
    std::memcpy(&v, block, 8);
    v &= 0x0F0F0F0F0F0F0F0Fu;  // colours are 0-15
    if (v == 0) continue;      // most of the screen is black
    // Pixels 0-3 feed the left dot, 4-7 the right one, whatever the byte order.
    std::uint32_t half[2];
    std::memcpy(half, &v, 8);
    const int dotRow = y >> dotShift;
    if (half[0] != 0) bits |= kDotBits[dotRow][0];
    if (half[1] != 0) bits |= kDotBits[dotRow][1];
    // Colour by colour: bit 7 of each byte marks a pixel not yet counted.
    // Past two colours, pixel by pixel.
    std::uint64_t rest = nonZeroBytes(v);
    for (int colours = 0; rest != 0 && colours < 2; ++colours) {
      const std::uint64_t c = (v >> (std::countr_zero(rest) & ~7)) & 15;
      const std::uint64_t same = rest & ~nonZeroBytes(v ^ (c * kLow));
      count[c] = static_cast<std::uint8_t>(count[c] + (((same >> 7) * kLow) >> 56));  // sum of the bytes
      seen |= 1u << c;
      rest &= ~same;
    }
    for (; rest != 0; rest &= rest - 1) {
      const int c = static_cast<int>(v >> (std::countr_zero(rest) & ~7)) & 15;
      ++count[c];
      seen |= 1u << c;
    }
  }
  if (bits == 0) return TerminalCell{};
  int colour = std::countr_zero(seen);
  for (unsigned rest = seen & (seen - 1); rest != 0; rest &= rest - 1) {
    const int c = std::countr_zero(rest);
    if (count[c] > count[colour] || (count[c] == count[colour] && kTieRank[c] < kTieRank[colour])) colour = c;
  }
  return {static_cast<char32_t>(0x2800 + bits), static_cast<std::uint8_t>(colour), 0, false};
}

}  // namespace

int ansiForeground(int colour) {
  colour &= 15;
  return (colour < 8 ? 30 : 90) + kVgaToAnsi[colour & 7];
}

int ansiBackground(int colour) { return ansiForeground(colour) + 10; }

TerminalFrame textFrame(const Console& console) {
  TerminalFrame f;
  f.rows = console.rows();
  f.cells.reserve(static_cast<std::size_t>(f.rows) * Console::kColumns);
  for (int row = 1; row <= f.rows; ++row) {
    for (int column = 1; column <= Console::kColumns; ++column) f.cells.push_back(textCell(console.cell(row, column)));
  }
  f.cursorShown = console.cursorShown();
  f.cursorRow = console.cursorRow();
  // After the 80th character the cursor waits behind the last column.
  f.cursorColumn = std::min(console.cursorColumn(), static_cast<int>(Console::kColumns));
  return f;
}

TerminalFrame graphicsFrame(const Console& console, bool folded) {
  const int fold = folded ? 2 : 1;  // rows of cells per terminal row
  TerminalFrame f;
  f.rows = Console::kGraphicsRows / fold;
  f.cells.resize(static_cast<std::size_t>(f.rows) * Console::kColumns);
  const std::uint8_t* pixels = console.pixels().data();
  const int dotShift = folded ? 2 : 1;  // pixel rows per dot row: 4 or 2
  for (int row = 1; row <= f.rows; ++row) {
    const int top = (row - 1) * fold + 1;
    const std::uint8_t* block = pixels + static_cast<std::size_t>(top - 1) * 8 * Console::kWidth;
    TerminalCell* out = &f.cells[static_cast<std::size_t>(row - 1) * Console::kColumns];
    for (int column = 1; column <= Console::kColumns; ++column, block += 8, ++out) {
      // Text wins over pixels; of two texts the lower one, so the value
      // table's rows stay apart when folded.
      const TextCell* text = nullptr;
      for (int r = top + fold - 1; r >= top && !text; --r) {
        if (console.cell(r, column).text) text = &console.cell(r, column);
      }
      *out = text ? textCell(*text) : brailleCell(block, 8 * fold, dotShift);
    }
  }
  f.cursorShown = console.cursorShown();
  f.cursorRow = (console.cursorRow() - 1) / fold + 1;
  f.cursorColumn = std::min(console.cursorColumn(), static_cast<int>(Console::kColumns));
  return f;
}

TerminalFrame enlargeFrame(int minRows, TerminalSize size) {
  const std::string request = "Bitte das Terminal auf mindestens " + std::to_string(Console::kColumns) + "x" +
                              std::to_string(minRows) + " Zeichen vergr\x94\xE1" "ern (jetzt " +
                              std::to_string(size.columns) + "x" + std::to_string(size.rows) + ")";
  TerminalFrame f;
  f.columns = size.columns > 0 ? std::min(size.columns, static_cast<int>(Console::kColumns)) : Console::kColumns;
  // Word by word onto as many lines as a narrow terminal needs; a word wider
  // than the terminal is cut.
  std::vector<std::string> lines(1);
  std::size_t at = 0;
  while (at < request.size()) {
    std::size_t end = request.find(' ', at);
    if (end == std::string::npos) end = request.size();
    const std::string word = request.substr(at, end - at);
    at = end + 1;
    std::string& line = lines.back();
    if (line.empty()) {
      line = word;
    } else if (line.size() + 1 + word.size() <= static_cast<std::size_t>(f.columns)) {
      line += ' ' + word;
    } else {
      lines.push_back(word);
    }
  }
  f.rows = std::clamp(static_cast<int>(lines.size()), 1, std::max(size.rows, 1));
  f.cells.assign(static_cast<std::size_t>(f.rows) * f.columns, TerminalCell{});
  for (int row = 0; row < f.rows; ++row) {
    const std::string& line = lines[static_cast<std::size_t>(row)];
    const std::size_t n = std::min(line.size(), static_cast<std::size_t>(f.columns));
    for (std::size_t i = 0; i < n; ++i) {
      f.cells[static_cast<std::size_t>(row) * f.columns + i].ch = cp437ToUnicode(static_cast<std::uint8_t>(line[i]));
    }
  }
  return f;
}

TerminalFrame terminalFrame(const Console& console, TerminalSize size) {
  // An unknown size (0) is taken to be large enough.
  const auto fits = [&](int rows) {
    return (size.rows == 0 || size.rows >= rows) && (size.columns == 0 || size.columns >= Console::kColumns);
  };
  if (console.mode() == ScreenMode::Text) {
    return fits(kTextScreenRows) ? textFrame(console) : enlargeFrame(kTextScreenRows, size);
  }
  if (fits(kGraphicsFullRows)) return graphicsFrame(console, false);
  if (fits(kGraphicsFoldedRows)) return graphicsFrame(console, true);
  return enlargeFrame(kGraphicsFoldedRows, size);
}

std::string TerminalScreen::update(const TerminalFrame& frame) {
  std::string out;
  const bool full = !valid_ || sent_.rows != frame.rows || sent_.columns != frame.columns;
  if (full) out.reserve(static_cast<std::size_t>(frame.rows) * frame.columns * 4);
  if (full) {
    out += "\x1b[0m\x1b[2J";
    attrKnown_ = false;
  }
  bool hidden = false;  // the cursor is hidden while cells are drawn
  int atRow = 0, atColumn = 0;  // where the terminal's cursor stands; 0: unknown
  std::size_t i = 0;
  for (int row = 1; row <= frame.rows; ++row) {
    for (int column = 1; column <= frame.columns; ++column, ++i) {
      const TerminalCell& c = frame.cells[i];
      if (!full && c == sent_.cells[i]) continue;
      if (!hidden) {
        if (!full && sent_.cursorShown) out += "\x1b[?25l";
        hidden = true;
      }
      if (atRow != row || atColumn != column) {
        appendMove(out, row, column);
      }
      // A blank shows only its background.
      const bool blankAsIs = c.ch == U' ' && attrKnown_ && attr_.bg == c.bg;
      if (!blankAsIs && (!attrKnown_ || !sameLook(attr_, c))) {
        appendSgr(out, c);
        attr_ = c;
        attrKnown_ = true;
      }
      appendUtf8(out, c.ch);
      atRow = row;
      // Past the last column terminals differ (wrap pending or not): place anew.
      atColumn = column < frame.columns ? column + 1 : 0;
    }
  }
  const bool cursorMoved = frame.cursorShown != sent_.cursorShown || frame.cursorRow != sent_.cursorRow ||
                           frame.cursorColumn != sent_.cursorColumn;
  if (full || hidden || cursorMoved) {
    if (frame.cursorShown) {
      appendMove(out, frame.cursorRow, frame.cursorColumn);
      out += "\x1b[?25h";
    } else if (full || sent_.cursorShown) {
      out += "\x1b[?25l";
    }
  }
  sent_ = frame;
  valid_ = true;
  return out;
}

}  // namespace wx
