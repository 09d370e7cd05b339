/*
 * Streams archived periods as CSV or JSON lines. exportArchiveRange first settles the columns,
 * building names and series ids in the same order, then reads the periods page by page and turns
 * each into a row through archiveExportRow. The ids have one more entry than the names: the last
 * column is the wind speed, whose name the row writers add themselves.
 */
#include "export/archive_export.h"

namespace wx {
namespace {

constexpr std::size_t kPage = 2000;

}  // namespace

std::vector<std::string> seriesColumns(const std::vector<SeriesInfo>& series) {
  std::vector<std::string> names;
  for (const SeriesInfo& s : series) {
    std::string column = s.name.empty() ? "series" + std::to_string(s.id) : s.name;
    if (!s.unit.empty()) column += " [" + s.unit + "]";
    names.push_back(column);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size(); ++j) {
      // Compared against names already changed, so repeats stay apart: three series "Luft" of type
      // t become "Luft", "Luft (t)" and "Luft (t) (t)".
      if (names[j] == names[i]) names[j] += " (" + series[j].type + ")";
    }
  }
  return names;
}

ExportRow archiveExportRow(const PeriodRow& row) {
  ExportRow r;
  // Adding the offset first makes the UTC conversion yield the local clock time: instant 0 with
  // offset 3600 reads 01:00:00.
  r.time = isoText(utcDateTime(row.instant + row.utcOffset), row.utcOffset);
  // Written as i + 1 < size because size - 1 would wrap round for an empty row.
  for (std::size_t i = 0; i + 1 < row.values.size(); ++i) r.channels.push_back(tenthsText(row.values[i]));
  r.windSpeed = row.values.empty() ? tenthsText(std::nullopt) : tenthsText(row.values.back());
  return r;
}

std::size_t exportArchiveRange(Archive& archive, int station, std::int64_t from, std::int64_t to, ExportFormat format,
                               std::ostream& out) {
  // Channels first, then the wind speeds: the newest unit is "wind_speed",
  // any other comes before it as a column of its own.
  std::vector<SeriesInfo> series = seriesInRange(archive, station, from, to);
  std::vector<SeriesInfo> winds;
  std::erase_if(series, [&](const SeriesInfo& s) {
    if (s.type != kWindSpeedType) return false;
    winds.push_back(s);
    return true;
  });
  std::vector<std::string> names = seriesColumns(series);
  for (std::size_t i = 0; i + 1 < winds.size(); ++i) {
    series.push_back(winds[i]);
    names.push_back("wind_speed" + (winds[i].unit.empty() ? std::string() : " [" + winds[i].unit + "]"));
  }
  std::vector<std::int64_t> columns;
  for (const SeriesInfo& s : series) columns.push_back(s.id);
  // Id 0 fills the last place when there is no wind series; otherwise archiveExportRow would take
  // the last channel for the wind speed.
  columns.push_back(winds.empty() ? 0 : winds.back().id);

  const bool json = format == ExportFormat::JsonLines;
  const CsvStyle& style = format == ExportFormat::CsvExcel ? kExcelCsv : kPlainCsv;
  if (format == ExportFormat::CsvExcel) out << kUtf8ByteOrderMark;
  if (!json) out << csvHeader(names, style);
  PeriodPages pages(archive, station, columns, from, to);
  std::size_t rows = 0;
  for (std::vector<PeriodRow> page = pages.next(kPage); !page.empty(); page = pages.next(kPage)) {
    for (const PeriodRow& row : page) {
      const ExportRow r = archiveExportRow(row);
      out << (json ? jsonRow(r, names) : csvRow(r, style));
    }
    rows += page.size();
  }
  return rows;
}

}  // namespace wx
