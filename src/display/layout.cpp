#include "display/layout.h"

#include <cmath>

#include "display/geometry.h"
#include "text/number_format.h"

namespace wx {

namespace {

void printAt(Console& console, float row, float column, float colour, std::string_view text) {
  console.setColour(colour);
  console.locate(row, column);
  console.print(text);
}

}  // namespace

// The order of the steps matters: text paints whole cells and so erases the
// lines under it, and lines drawn later lie on top of text.
void drawScreenLayout(Console& console, const ChannelTable& channels, const SessionSettings& settings,
                      float temperatureOffset, float pressureOffset) {
  console.graphicsScreen();

  const float t = temperatureOffset;
  const float p = std::floor(pressureOffset + 0.5f);
  console.setColour(15);

  // Ten grid lines, each with a temperature label on the left and a pressure
  // label on the right in the text row whose middle the line crosses.
  for (int c = 1; c <= 10; ++c) {
    const float y = 40.0f * c - 4;
    console.line(kChartLeft, y, 591, y, 8);
    console.locate(5 * c, 2);
    console.print(formatFree(t + 24 - 4.0f * c));
    console.locate(5 * c, 75);
    console.print(formatFree(p + 16 - 4.0f * c));
  }

  // The frame's bottom edge lies on the last grid line.
  console.box(48, 0, 592, kChartBottom, 7);

  // Value table: rows, channel-slot separators and the status columns.
  const struct {
    float y, colour;
  } tableRows[] = {{412, 7}, {428, 15}, {444, 7}, {460, 7}, {479, 7}};
  for (const auto& r : tableRows) console.line(1, r.y, 579, r.y, r.colour);
  for (int g = 0; g <= 7; ++g) {
    const float x = 56.0f * g + 51;
    console.line(x, 412, x, 480, 7);
    console.line(x + 1, 412, x + 1, 480, 7);
  }
  for (float x : {445.0f, 517.0f, 579.0f}) console.line(x, 412, x, 480, 7);

  // End marks of the progress strip.
  for (float y : {kProgressBottom, kProgressBottom + 1, 0.0f, 1.0f}) console.line(0, y, 4, y, 15);

  // Slot k owns text columns 7k-6 to 7k-1; a slot without a channel stays blank.
  for (int g = 0; g <= 7; ++g) {
    const int k = g + 1;
    if (k > channels.channelCount) continue;
    const ChannelDef& def = channels.channels[k];
    printAt(console, kTableNameRow, slotColumn(k), 15, def.name);
    printAt(console, kTableMeanRow, slotColumn(k), 7, def.unit);
  }

  printAt(console, kTableMeanRow, kStatusColumn, 15, "Z:");
  printAt(console, kTableNameRow, 66, 15, "F");
  printAt(console, kTableMeanRow, 66, 15, "%");
  printAt(console, kTableDerivedRow, 66, 15, ">50%");
  printAt(console, kTableDerivedRow, kStatusColumn, 15, "Min:");
  // Anemometer type 0 counts revolutions; the others deliver metres per second.
  printAt(console, kTableLastRow, kStatusColumn, 15, settings.anemometerType == 0 ? "F U/min:" : "F   m/s");

  // Fixed scales of the other chart quantities on the right edge.
  const struct {
    float row, column;
    const char* text;
  } humidity[] = {{26, 77, "100%"}, {31, 77, "80%"}, {36, 77, "60%"}, {41, 77, "40%"}, {46, 77, "20%"}},
    direction[] = {{19, 77, "300\xF8"}, {24, 77, "200\xF8"}, {29, 77, "100\xF8"}, {34, 77, "0\xF8"}},
    windSpeed[] = {{47, 77, "2m/s"}, {42, 77, "4m/s"}, {37, 77, "6m/s"}, {32, 77, "8m/s"}, {27, 76, "10m/s"}};
  for (const auto& l : humidity) printAt(console, l.row, l.column, 14, l.text);
  for (const auto& l : direction) printAt(console, l.row, l.column, 6, l.text);
  for (const auto& l : windSpeed) printAt(console, l.row, l.column, settings.windSpeedColour, l.text);
}

}  // namespace wx
