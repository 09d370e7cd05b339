// What the terminal presenter shows, as a grid of coloured characters, and the
// escape sequences that bring a terminal from one such frame to the next. Pure:
// no terminal is touched here, so the output can be tested byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/console.h"

namespace wx {

struct TerminalCell {
  char32_t ch = U' ';
  std::uint8_t fg = 7;  // console colours 0-15
  std::uint8_t bg = 0;
  bool blink = false;
  bool operator==(const TerminalCell&) const = default;
};

// One picture for the terminal: rows of `columns` cells, and where the cursor
// shows (row and column from 1), if it does.
struct TerminalFrame {
  int rows = 0;
  int columns = Console::kColumns;
  std::vector<TerminalCell> cells;
  bool cursorShown = false;
  int cursorRow = 1;
  int cursorColumn = 1;
};

// The terminal's size in characters; 0 where it is unknown.
struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

// The text screen needs 80x25 characters; the graphics screen 80x60, or 80x30
// with two rows of cells folded into one terminal row.
constexpr int kTextScreenRows = Console::kTextRows;
constexpr int kGraphicsFullRows = Console::kGraphicsRows;
constexpr int kGraphicsFoldedRows = Console::kGraphicsRows / 2;

// The frame for the console's current screen in a terminal of this size: the
// screen as large as it fits, or a request to enlarge the terminal. An unknown
// size counts as large enough.
TerminalFrame terminalFrame(const Console& console, TerminalSize size = {});
// The text screen cell by cell.
TerminalFrame textFrame(const Console& console);
// The graphics screen as 80x60 cells, or folded to 80x30: a cell holding text
// shows its character, every other cell the Braille pattern of its pixels.
TerminalFrame graphicsFrame(const Console& console, bool folded = false);
// The request to make the terminal at least 80 x minRows characters, for a
// terminal of this size (wrapped to its width, cut to its height).
TerminalFrame enlargeFrame(int minRows, TerminalSize size);

// SGR parameters for a console colour: foreground 30-37/90-97, background
// 40-47/100-107 (the VGA order of colours differs from the ANSI one).
int ansiForeground(int colour);
int ansiBackground(int colour);

// Remembers what the terminal shows and writes only the cells that changed.
class TerminalScreen {
 public:
  // The bytes that turn the last frame sent into this one; empty when nothing
  // changed.
  std::string update(const TerminalFrame& frame);
  // The terminal's content is unknown (start, resize): repaint all next time.
  void invalidate() { valid_ = false; }

 private:
  TerminalFrame sent_;
  bool valid_ = false;
  TerminalCell attr_;  // colours the terminal draws with now
  bool attrKnown_ = false;
};

}  // namespace wx
