/*
 * Turns the console's screen model into a string of UTF-8 text and ANSI escape sequences.
 * terminalFrame takes a snapshot of the console as cells and cursor, and TerminalScreen::update
 * compares it with the frame it handed out last and returns only what differs. Since update
 * records a frame as sent at once, each returned string has to reach the terminal, whole and in
 * order, or later differences start from a wrong picture.
 */
#include "platform/terminal_screen.h"

#include <algorithm>
#include <string_view>

#include "platform/cp437.h"

namespace wx {
namespace {

// VGA colour index to ANSI colour index (VGA: black blue green cyan red magenta
// brown grey; ANSI: black red green yellow blue magenta cyan white).
constexpr int kVgaToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Encodes one code point as one to four bytes: U+2588 takes the three-byte branch and becomes E2
// 96 88.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The leading 0 resets all attributes, so blink left over from the previous cell ends without a
// code of its own.
void appendSgr(std::string& out, const TerminalCell& c) {
  out += "\x1b[0;";
  if (c.blink) out += "5;";
  out += std::to_string(ansiForeground(c.fg));
  out += ';';
  out += std::to_string(ansiBackground(c.bg));
  out += 'm';
}

bool sameLook(const TerminalCell& a, const TerminalCell& b) {
  return a.fg == b.fg && a.bg == b.bg && a.blink == b.blink;
}

}  // namespace

int ansiForeground(int colour) {
  colour &= 15;
  // Bit 3 selects the bright range: colour 12 has low bits 4, which map to 1, giving 91; colour 4
  // gives 31.
  return (colour < 8 ? 30 : 90) + kVgaToAnsi[colour & 7];
}

int ansiBackground(int colour) { return ansiForeground(colour) + 10; }

TerminalFrame textFrame(const Console& console) {
  TerminalFrame f;
  f.rows = console.rows();
  f.cells.reserve(static_cast<std::size_t>(f.rows) * Console::kColumns);
  for (int row = 1; row <= f.rows; ++row) {
    for (int column = 1; column <= Console::kColumns; ++column) {
      const TextCell& c = console.cell(row, column);
      // Character code 0 becomes a space, so the cell still fills its column.
      f.cells.push_back({c.ch == 0 ? U' ' : cp437ToUnicode(c.ch), c.fg, c.bg, c.blink});
    }
  }
  f.cursorShown = console.cursorShown();
  f.cursorRow = console.cursorRow();
  // After the 80th character the cursor waits behind the last column.
  f.cursorColumn = std::min(console.cursorColumn(), static_cast<int>(Console::kColumns));
  return f;
}

TerminalFrame graphicsFrame(const Console&) {
  TerminalFrame f;
  f.rows = 1;
  f.cells.assign(Console::kColumns, TerminalCell{});
  constexpr std::u32string_view note = U"Grafikbildschirm: im Terminal noch nicht darstellbar";
  for (std::size_t i = 0; i < note.size(); ++i) f.cells[i].ch = note[i];
  return f;
}

TerminalFrame terminalFrame(const Console& console) {
  return console.mode() == ScreenMode::Text ? textFrame(console) : graphicsFrame(console);
}

std::string TerminalScreen::update(const TerminalFrame& frame) {
  std::string out;
  const bool full = !valid_ || sent_.rows != frame.rows;
  if (full) {
    // Attributes are reset before the erase because many terminals fill cleared cells with the
    // current background.
    out += "\x1b[0m\x1b[2J";
    attrKnown_ = false;
  }
  bool hidden = false;  // the cursor is hidden while cells are drawn
  // Adjacent changed cells share one positioning sequence: after column 5, column 6 follows
  // directly, while column 8 needs a new one.
  int atRow = 0, atColumn = 0;  // where the terminal's cursor stands; 0: unknown
  for (int row = 1; row <= frame.rows; ++row) {
    for (int column = 1; column <= Console::kColumns; ++column) {
      const std::size_t i = static_cast<std::size_t>(row - 1) * Console::kColumns + (column - 1);
      const TerminalCell& c = frame.cells[i];
      // Indexing sent_ is only reached when both frames have the same number of rows.
      if (!full && c == sent_.cells[i]) continue;
      if (!hidden) {
        if (!full && sent_.cursorShown) out += "\x1b[?25l";
        hidden = true;
      }
      if (atRow != row || atColumn != column) {
        out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
      }
      if (!attrKnown_ || !sameLook(attr_, c)) {
        appendSgr(out, c);
        attr_ = c;
        attrKnown_ = true;
      }
      appendUtf8(out, c.ch);
      atRow = row;
      // Past the last column terminals differ (wrap pending or not): place anew.
      atColumn = column < Console::kColumns ? column + 1 : 0;
    }
  }
  const bool cursorMoved = frame.cursorShown != sent_.cursorShown || frame.cursorRow != sent_.cursorRow ||
                           frame.cursorColumn != sent_.cursorColumn;
  // Drawing moves the terminal's cursor, so it is placed again even when the frame's own cursor
  // stayed put.
  if (full || hidden || cursorMoved) {
    if (frame.cursorShown) {
      out += "\x1b[" + std::to_string(frame.cursorRow) + ';' + std::to_string(frame.cursorColumn) + "H\x1b[?25h";
    } else if (full || sent_.cursorShown) {
      out += "\x1b[?25l";
    }
  }
  sent_ = frame;
  valid_ = true;
  return out;
}

}  // namespace wx
