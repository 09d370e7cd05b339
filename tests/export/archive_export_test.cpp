// An export of the archive is the export of the data files it came from, row
// for row, also over the autumn night; across runs a column per series.
#include "export/archive_export.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "archive/archive_fixture.h"
#include "archive/import.h"
#include "text/number_format.h"

namespace wx {
namespace {

class ArchiveExportTest : public test::ArchiveTest {};

// Builds a data line in which only date, time and temperature vary. 123456.7 needs eight
// characters where the picture has seven, and -99.9 is the marker for no value, so every line also
// covers an overflowing field and an empty cell.
std::string line(const std::string& date, const std::string& time, float temperature) {
  return date + "  " + time + formatPicture(temperature, "#####.#") + formatPicture(87, "#####.#") +
         formatPicture(123456.7f, "#####.#") + formatPicture(-99.9f, "#####.#") + formatPicture(2.5f, "####.#") +
         "\r\n";
}

TEST_F(ArchiveExportTest, TheArchiveExportsAsItsDataFilesDo) {
  std::string lines;
  for (const char* t : {"10:00:00", "10:04:00", "10:08:00"}) lines += line("11-03-2026", t, -3.25f);
  lines += line("06-01-2026", "12:00:00", 17.35f);
  put("a.dat", lines);
  ASSERT_EQ(importDataFile(*archive, "a.dat", run()).added, 4u);
  const std::vector<std::string> columns = {"Luft [°C]", "Feuchte [%]", "Druck [hPa]", "Wind [Grad]"};
  for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::CsvExcel, ExportFormat::JsonLines}) {
    std::ostringstream fromFile;
    // A line reported as malformed fails the test, as the archive's rows are compared with those
    // of the whole file.
    exportData(lines, columns, format, fromFile, [](std::size_t, const std::string&) { FAIL(); });
    std::ostringstream fromArchive;
    EXPECT_EQ(exportArchiveRange(*archive, archive->station("home"), 0, 1LL << 40, format, fromArchive), 4u);
    // The archive's rows come in the order of time.
    std::string expected = fromFile.str();
    const bool csv = format != ExportFormat::JsonLines;
    // June stands last in the file but comes first from the archive, so the expected text is cut
    // at its row and joined again. The CSV header, up to the first line feed, stays in front; JSON
    // lines have none. The JSON search starts at the brace so that the cut keeps the object whole.
    const std::size_t june = expected.find(csv ? "2026-06-01" : "{\"time\":\"2026-06-01");
    const std::size_t first = expected.find('\n') + 1;
    if (csv) {
      expected = expected.substr(0, first) + expected.substr(june) + expected.substr(first, june - first);
    } else {
      expected = expected.substr(june) + expected.substr(0, june);
    }
    EXPECT_EQ(fromArchive.str(), expected);
  }
}

// Each pass of the repeated autumn hour with its own offset.
TEST_F(ArchiveExportTest, TheRepeatedHourHasBothOffsets) {
  // The lines carry no offset: only the step back from 02:30 to 02:00 shows that the second pass
  // has begun. The two lines at 02:30 are an hour apart, so both must be added and neither taken
  // for a duplicate.
  std::string lines;
  for (const char* t : {"02:30:00", "02:00:00", "02:30:00", "03:00:00"}) lines += line("10-25-2026", t, 1.0f);
  put("b.dat", lines);
  ASSERT_EQ(importDataFile(*archive, "b.dat", run()).added, 4u);
  std::ostringstream out;
  exportArchiveRange(*archive, archive->station("home"), 0, 1LL << 40, ExportFormat::Csv, out);
  EXPECT_EQ(out.str(),
            "time,Luft [°C],Feuchte [%],Druck [hPa],Wind [Grad],wind_speed\n"
            "2026-10-25T02:30:00+02:00,1.0,87.0,123456.7,,2.5\n"
            "2026-10-25T02:00:00+01:00,1.0,87.0,123456.7,,2.5\n"
            "2026-10-25T02:30:00+01:00,1.0,87.0,123456.7,,2.5\n"
            "2026-10-25T03:00:00+01:00,1.0,87.0,123456.7,,2.5\n");
}

TEST_F(ArchiveExportTest, AcrossRunsEverySeriesHasItsColumn) {
  RunInfo first = run();
  first.windUnit = "U/min";
  RunInfo second = run();
  // The first Luft agrees with the first run's in name, unit and type and shares its column. The
  // second differs in type alone and gets a column marked with it.
  second.channels = {{"Luft", "°C", "t"}, {"Luft", "°C", "0"}, {"Regen", "mm", "0"}};
  const std::int64_t a = archive->addRun(first);
  const std::int64_t b = archive->addRun(second);
  // Values are stored in tenths: 9650 is written as 965.0 and a wind speed of 30 as 3.0.
  store(a, {period(at(2026, 11, 1, 12, 0), {10, 800, 9650, 900}, 30)});
  store(b, {period(at(2026, 11, 2, 12, 0), {20, -5, 7}, 15)});
  std::ostringstream out;
  const int station = archive->station("home");
  exportArchiveRange(*archive, station, at(2026, 11, 1, 0, 0).epochSeconds, at(2026, 11, 3, 0, 0).epochSeconds,
                     ExportFormat::Csv, out);
  EXPECT_EQ(out.str(),
            "time,Luft [°C],Feuchte [%],Druck [hPa],Wind [Grad],Luft [°C] (0),Regen [mm],wind_speed [U/min],"
            "wind_speed\n"
            "2026-11-01T12:00:00+01:00,1.0,80.0,965.0,90.0,,,3.0,\n"
            "2026-11-02T12:00:00+01:00,2.0,,,,-0.5,0.7,,1.5\n");
  // A range with the first run alone has its columns only.
  std::ostringstream one;
  // The range ends at midnight, before the second run's period at 12:00. With a single wind speed
  // column left, the header drops the unit.
  exportArchiveRange(*archive, station, at(2026, 11, 1, 0, 0).epochSeconds, at(2026, 11, 2, 0, 0).epochSeconds,
                     ExportFormat::Csv, one);
  EXPECT_EQ(one.str(), "time,Luft [°C],Feuchte [%],Druck [hPa],Wind [Grad],wind_speed\n"
                       "2026-11-01T12:00:00+01:00,1.0,80.0,965.0,90.0,3.0\n");
}

}  // namespace
}  // namespace wx
