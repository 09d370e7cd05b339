/*
 * Writes console screens as text and PNG files and reads them back to compare with what was drawn.
 * The fixture holds one Console and a directory of its own per test; a test draws, calls
 * writeSnapshot with a path whose ending picks the format, then examines the file. PNG files are
 * decoded by libpng down to palette indexes, so they can be compared with the console's colour
 * numbers directly. The last tests cover replacing, failing and writing through a link.
 */
#include "present/snapshot.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/errors.h"
#include "screen/glyphs.h"

namespace wx {
namespace {

namespace fs = std::filesystem;

// Holds one palette index per pixel, row after row without padding, so an index is found at y *
// width + x.
struct Png {
  int width = 0, height = 0, bitDepth = 0, colourType = 0;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> pixels;
};

// Fits only images with one byte per pixel, since each row is given exactly width bytes; the round
// trip test checks the depth and colour type.
Png readPng(const std::string& path) {
  Png out;
  // The simplified API cannot hand out palette indexes, so read with the classic one.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot open " + path);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error functions given, libpng reports an error by jumping back to here, where the
  // structures and the file are released before the exception leaves.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    throw std::runtime_error("bad png " + path);
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.bitDepth = png_get_bit_depth(png, info);
  out.colourType = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  int entries = 0;
  png_get_PLTE(png, info, &palette, &entries);
  // The palette pointer leads into memory owned by info, so the entries are copied before info is
  // destroyed.
  out.palette.assign(palette, palette + entries);
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) png_read_row(png, out.pixels.data() + static_cast<std::size_t>(y) * out.width, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return out;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test programs running at the same time out of each
    // other's directories.
    dir = fs::temp_directory_path() / ("wx_snapshot_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string file(const std::string& name) const { return (dir / name).string(); }

  fs::path dir;
  Console console;
};

// Only a dot inside the last path component, and not at its start, begins an ending: the one in
// "a.b" belongs to a directory. Numbers are padded to three digits but never cut.
TEST(NumberedSnapshotPath, PutsTheNumberBeforeTheEnding) {
  EXPECT_EQ(numberedSnapshotPath("s.txt", 1), "s-001.txt");
  EXPECT_EQ(numberedSnapshotPath("/tmp/a.b/screen.png", 42), "/tmp/a.b/screen-042.png");
  EXPECT_EQ(numberedSnapshotPath("/tmp/a.b/screen", 7), "/tmp/a.b/screen-007");
  EXPECT_EQ(numberedSnapshotPath(".hidden", 3), ".hidden-003");
  EXPECT_EQ(numberedSnapshotPath("s.txt", 1234), "s-1234.txt");
}

TEST_F(SnapshotTest, TextHasOneTrimmedUtf8LinePerRow) {
  // The literal is split because C is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  console.print("Temperatur 12\xF8""C");  // cp437 degree sign
  console.locate(3, 5);
  console.print("H\x94he \x81");
  console.locate(25, 79);
  console.print("ab");
  writeSnapshot(console, file("screen.txt"));
  const std::string text = readFile(dir / "screen.txt");
  std::string expected = "Temperatur 12\u00B0C\n\n    H\u00F6he \u00FC\n";
  // Empty rows still give a line each, 21 of them here, so line numbers match screen rows.
  for (int row = 4; row <= 24; ++row) expected += "\n";
  expected += std::string(78, ' ') + "ab\n";
  EXPECT_EQ(text, expected);
  EXPECT_FALSE(fs::exists(dir / "screen.txt.wx42tmp"));
}

TEST_F(SnapshotTest, TextOfTheGraphicsScreenDropsCellsDrawnOver) {
  console.graphicsScreen();
  console.locate(2, 1);
  console.print("Luftdruck");
  // Pixel row 12 lies in text row 2 (12 / 8 = 1, counted from 0) and x 0 to 7 in column 1, so just
  // that cell turns into a space.
  console.line(0, 12, 7, 12, 14);  // through the "L"
  const std::string text = snapshotText(console);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 60);
  EXPECT_EQ(text.substr(0, 12), "\n uftdruck\n\n");
}

TEST_F(SnapshotTest, GraphicsPngRoundTrip) {
  console.graphicsScreen();
  console.fillBox(10, 20, 30, 40, 12);
  console.line(0, 479, 639, 0, 9);
  console.point(639, 479, 15);
  console.locate(60, 80);
  console.print("X");
  writeSnapshot(console, file("screen.png"));
  const Png png = readPng(file("screen.png"));
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 480);
  EXPECT_EQ(png.bitDepth, 8);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(png.palette.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(png.palette[i].red, kVgaPalette[i].r);
    EXPECT_EQ(png.palette[i].green, kVgaPalette[i].g);
    EXPECT_EQ(png.palette[i].blue, kVgaPalette[i].b);
  }
  // Indexes are compared, not colours, so two palette entries of the same colour could not hide a
  // mix-up.
  EXPECT_EQ(png.pixels, console.pixels());
}

TEST_F(SnapshotTest, TextScreenPngUsesThe8x16GlyphsAndCellColours) {
  console.setColour(14, 1);
  console.print("A");
  // Adding 16 to the foreground means blinking; the picture must show plain colour 4, not 20.
  console.setColour(16 + 4, 2);  // blinking shows steady
  console.print("\xDB");
  writeSnapshot(console, file("text.png"));
  const Png png = readPng(file("text.png"));
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 400);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const int cellColumn = x / 8;
      const std::uint8_t ch = cellColumn == 0 ? 'A' : 0xDB;
      // The highest bit of a glyph row is its leftmost pixel: x = 9 is pixel 1 of the second cell
      // and tests 0x40.
      const bool on = kGlyphs8x16[ch][y] & (0x80 >> (x % 8));
      const std::uint8_t want = cellColumn == 0 ? (on ? 14 : 1) : (on ? 4 : 2);
      ASSERT_EQ(png.pixels[static_cast<std::size_t>(y) * 640 + x], want) << x << "," << y;
    }
  }
  // An untouched cell further on: light grey on black, a blank glyph.
  EXPECT_EQ(png.pixels[static_cast<std::size_t>(399) * 640 + 639], 0);
}

TEST_F(SnapshotTest, ReplacesAnOlderSnapshot) {
  console.print("one");
  writeSnapshot(console, file("s.txt"));
  console.clear();
  console.print("two");
  writeSnapshot(console, file("s.txt"));
  EXPECT_EQ(readFile(dir / "s.txt").substr(0, 4), "two\n");
}

TEST_F(SnapshotTest, FailureNamesTheFileAndLeavesNoTemporary) {
  const std::string missing = file("no/such/dir/s.png");
  try {
    writeSnapshot(console, missing);
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    // The message carries the name the caller gave, not that of the temporary file.
    EXPECT_EQ(std::string(e.what()), missing + ": No such file or directory");
  }
  // The final name is a directory: no snapshot can take its place.
  fs::create_directories(dir / "taken.png");
  // With something inside, the directory can be neither renamed over nor removed by a plain
  // remove, so the write has to fail at its last step.
  fs::create_directories(dir / "taken.png" / "inside");
  EXPECT_THROW(writeSnapshot(console, file("taken.png")), PlatformError);
  EXPECT_FALSE(fs::exists(dir / "taken.png.wx42tmp"));
}

// A snapshot named by a link (to another disk, say) lands behind the link,
// which stays.
TEST_F(SnapshotTest, GoesThroughALinkAtItsName) {
  fs::create_directories(dir / "elsewhere");
  std::ofstream(dir / "elsewhere" / "s.txt") << "an older snapshot";
  fs::create_symlink(dir / "elsewhere" / "s.txt", dir / "s.txt");
  console.print("one");
  writeSnapshot(console, file("s.txt"));
  EXPECT_TRUE(fs::is_symlink(dir / "s.txt"));
  EXPECT_EQ(readFile(dir / "elsewhere" / "s.txt").substr(0, 4), "one\n");
}

}  // namespace
}  // namespace wx
