// The screen model: the single truth of what is shown. A text screen of 80x25
// cells and a graphics screen of 640x480 pixels in 16 colours with a grid of
// 80x60 text cells of 8x8 pixels. Presenters only read it.
//
// Rows and columns count from 1, pixels from 0. Computed coordinates, rows,
// columns and colours arrive as floats and are rounded half to even.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/rounding.h"

namespace wx {

enum class ScreenMode { Text, Graphics };

struct TextCell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool blink = false;
  // Text was printed here (on the graphics screen: and not drawn over since).
  bool text = false;
};

struct Rgb {
  std::uint8_t r, g, b;
};

// The standard VGA 16-colour palette.
extern const std::array<Rgb, 16> kVgaPalette;

class Console {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kTextRows = 25;
  static constexpr int kGraphicsRows = 60;
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  Console();

  // Switching a screen clears it and puts the cursor at row 1, column 1.
  void textScreen();
  void graphicsScreen();
  ScreenMode mode() const { return mode_; }
  int rows() const { return mode_ == ScreenMode::Text ? kTextRows : kGraphicsRows; }

  // Clears the current screen (to the background colour on the text screen,
  // to colour 0 on the graphics screen); cursor to row 1, column 1.
  void clear();
  void locate(float row, float column);
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  // The text cursor is shown where line input goes.
  void showCursor(bool on);
  bool cursorShown() const { return cursorShown_; }

  // Foreground only, or foreground and background. A foreground of 16 or more
  // is that colour less 16, blinking (on the text screen).
  void setColour(float foreground);
  void setColour(float foreground, float background);
  int foreground() const { return fg_; }
  int background() const { return bg_; }

  // Prints code page 437 text at the cursor without a line break, wrapping at
  // column 80 and scrolling at the last row. On the graphics screen each cell
  // is painted whole: the glyph in the text colour on colour 0.
  void print(std::string_view text);
  // Moves the cursor to column 1 of the next row, scrolling at the last row.
  void newLine();

  // Graphics primitives; they draw nothing while the text screen is shown.
  // Pixels outside the screen are clipped.
  void point(float x, float y, float colour);
  void line(float x1, float y1, float x2, float y2, float colour);
  void box(float x1, float y1, float x2, float y2, float colour);
  void fillBox(float x1, float y1, float x2, float y2, float colour);
  void circle(float cx, float cy, float radius, float colour);

  // Inspection, for presenters, snapshots and tests.
  const TextCell& cell(int row, int column) const;
  std::string rowText(int row) const;  // the row's characters, code page 437
  std::uint8_t pixel(int x, int y) const;
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // Advances with every change, so a presenter can tell whether to redraw.
  std::uint64_t revision() const { return revision_; }

 private:
  void reset(ScreenMode mode);
  void setPixel(int x, int y, std::uint8_t colour);
  void rasterLine(int x1, int y1, int x2, int y2, std::uint8_t colour);
  void paintCell(int row, int column, std::uint8_t ch);
  void scrollUp();
  TextCell& cellAt(int row, int column);

  ScreenMode mode_ = ScreenMode::Text;
  int row_ = 1;
  int column_ = 1;
  int fg_ = 7;
  int bg_ = 0;
  bool blink_ = false;
  bool cursorShown_ = false;
  std::vector<TextCell> cells_;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t revision_ = 0;
};

}  // namespace wx
