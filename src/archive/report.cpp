/*
 * Works in whole days. rolesOf chooses which stored series stand for each measured quantity,
 * climateReport fetches their daily summaries and merges them into one map keyed by day, and
 * Figures adds those days up, once for each row and once for the foot. The cells lambda then turns
 * a Figures into an ordered list of keyed values, and the CSV, JSON and plain writers all draw on
 * that list, so the three forms cannot disagree on a number. Rows and foot are both built from the
 * day map, never from each other.
 */
#include "archive/report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "archive/history.h"
#include "text/quoting.h"

namespace wx {
namespace {

// The values index every array of kRoles elements here, kRoleKeys among them, so a new role goes
// before kRoles and its key to the same place in that list.
enum Role { kTemperature, kHumidity, kPressure, kWind, kDirection, kRoles };
constexpr std::array<const char*, kRoles> kRoleKeys = {"temperature", "humidity", "pressure", "wind_speed",
                                                       "wind_direction"};

// The empty first entry lets a month number index the table directly: 11 gives November.
const char* const kMonthNames[] = {"",     "January", "February",  "March",   "April",    "May",     "June",
                                   "July", "August",  "September", "October", "November", "December"};

// The series that play a role in the station's runs, with the unit of the
// newest: a series in another unit (a new anemometer) is left out, so no
// mean mixes two units.
struct RoleSeries {
  // ids and names run in parallel, the series of the newest run first.
  std::vector<std::int64_t> ids;
  std::vector<std::string> names;
  std::string unit;
  bool found = false;
};

// Goes through the runs from the highest id down, so the first run that has a role settles its
// unit and older runs can only add series that agree with it.
std::array<RoleSeries, kRoles> rolesOf(Archive& archive, int station) {
  std::array<RoleSeries, kRoles> roles;
  std::vector<std::int64_t> runs;
  {
    Statement s(archive.db(), "SELECT id FROM run WHERE station = ?1 ORDER BY id DESC");
    s.bind(1, station);
    while (s.step()) runs.push_back(s.integer(0));
  }
  for (const std::int64_t id : runs) {
    const RunInfo info = archive.run(id);
    const auto series = archive.runSeries(id);
    auto add = [&](Role role, int position) {
      // A position outside the range plays no part; it must be turned away before it indexes
      // series.
      if (position < 1 || position > kWindSpeedPosition) return;
      const std::int64_t s = series[static_cast<std::size_t>(position)];
      const bool wind = position == kWindSpeedPosition;
      // A series id of 0 is passed over, and so is a channel beyond this run's own table, which
      // the lines below would otherwise read past its end. Wind speed has no entry in that table
      // and is exempt.
      if (!s || (!wind && static_cast<std::size_t>(position) > info.channels.size())) return;
      const std::string unit = wind ? info.windUnit : info.channels[static_cast<std::size_t>(position - 1)].unit;
      const std::string name = wind ? "wind speed" : info.channels[static_cast<std::size_t>(position - 1)].name;
      RoleSeries& r = roles[role];
      // A flag of its own marks the unit as settled, since an empty unit is a possible value too.
      if (!r.found) {
        r.found = true;
        r.unit = unit;
      }
      if (unit != r.unit) return;
      // Several runs may share one series. Listed twice, its days would be merged twice and every
      // count doubled.
      for (const std::int64_t known : r.ids) {
        if (known == s) return;
      }
      r.ids.push_back(s);
      r.names.push_back(name);
    };
    add(kTemperature, info.temperatureChannel);
    // Positions count from 1 and the vector from 0, hence c + 1. The search ends at the first
    // humidity channel even if add turns it down for its unit; no second one is tried.
    for (std::size_t c = 0; c < info.channels.size(); ++c) {
      if (info.channels[c].type == "f") {
        add(kHumidity, static_cast<int>(c + 1));
        break;
      }
    }
    add(kPressure, info.pressureChannel);
    add(kWind, kWindSpeedPosition);
    // Searches from the back, so the last direction channel counts. The test compares before it
    // decrements, which lets the unsigned index reach 0 and stop there.
    for (std::size_t c = info.channels.size(); c-- > 0;) {
      if (info.channels[c].type == kDirectionType) {
        add(kDirection, static_cast<int>(c + 1));
        break;
      }
    }
  }
  return roles;
}

// A span's figures: each role's values merged, and for the temperature the
// means of the daily highest and lowest.
struct Figures {
  // The two sums are in whole units, not tenths, and are divided by daysWithTemperature; days may
  // be larger, as a day with wind alone counts there too.
  std::array<Summary, kRoles> role{};
  double highSum = 0;
  double lowSum = 0;
  int daysWithTemperature = 0;
  int days = 0;  // with any value

  // To be called once for each day with that day's merged figures: a second call for the same day
  // would count it again in every mean and day count.
  void addDay(const std::array<Summary, kRoles>& day) {
    bool any = false;
    for (int r = 0; r < kRoles; ++r) {
      if (day[static_cast<std::size_t>(r)].total.count == 0) continue;
      any = true;
      Summary& mine = role[static_cast<std::size_t>(r)];
      mine.total.merge(day[static_cast<std::size_t>(r)].total);
      mine.days += 1;
    }
    const DaySummary& t = day[kTemperature].total;
    // Highs and lows are held in tenths, so 215 adds 21.5. Each day weighs the same here, however
    // many values it has.
    if (t.count > 0) {
      highSum += static_cast<double>(t.high) / 10;
      lowSum += static_cast<double>(t.low) / 10;
      ++daysWithTemperature;
    }
    days += any ? 1 : 0;
  }
  // Highs of 12.0 and 15.0 give 13.5. Without a temperature day there is no mean, rather than a
  // division by zero.
  std::optional<double> highMean() const {
    if (daysWithTemperature == 0) return std::nullopt;
    return highSum / daysWithTemperature;
  }
  std::optional<double> lowMean() const {
    if (daysWithTemperature == 0) return std::nullopt;
    return lowSum / daysWithTemperature;
  }
  // The flag singles out the direction, because degrees wrap at 360: a plain average of 350 and 10
  // would be 180, the opposite point.
  std::optional<double> mean(Role r) const { return role[static_cast<std::size_t>(r)].mean(r == kDirection); }
  const DaySummary& total(Role r) const { return role[static_cast<std::size_t>(r)].total; }
};

struct Row {
  std::string label;  // "2026-11-03" or "2026-11"
  int number = 0;     // the day of the month, or the month
  Figures figures;
};

// No value becomes an empty text, which the writers show as a blank.
std::string fixed(const std::optional<double>& v) {
  if (!v) return {};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", *v);
  return buffer;
}

// The offset serves twice: added to the instant it gives the local clock, and passed to isoText it
// goes with the text. localText does only the first.
std::string when(std::int64_t instant, int offset) { return isoText(utcDateTime(instant + offset), offset); }

// Text of the report's plain form: the local time, as much of it as the row
// needs ("14:12" in a day's row, "14 14:12" at a month's foot, "11-14" in a year).
std::string localText(std::int64_t instant, int offset, int fromCharacter, int length) {
  const std::string iso = isoText(utcDateTime(instant + offset));  // 2026-11-14T14:12:00
  std::string t = iso.substr(static_cast<std::size_t>(fromCharacter), static_cast<std::size_t>(length));
  for (char& c : t) {
    if (c == 'T') c = ' ';
  }
  return t;
}

std::string pad(const std::string& text, std::size_t width, bool left = false) {
  // Widths count characters: the units' degree sign is two bytes in UTF-8.
  std::size_t shown = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: of the degree
  // sign's C2 B0 only C2 is.
  for (unsigned char c : text) shown += (c & 0xC0) != 0x80 ? 1 : 0;
  // Text too wide is returned whole; it pushes the rest of the line to the right, but no digit is
  // lost.
  if (shown >= width) return text;
  return left ? text + std::string(width - shown, ' ') : std::string(width - shown, ' ') + text;
}

std::string names(const RoleSeries& r) {
  std::string t;
  for (const std::string& n : r.names) t += (t.empty() ? "" : ", ") + n;
  return t;
}

}  // namespace

// Each point covers 22.5 degrees centred on itself, so half a sector is added before dividing. 45
// gives 56.25 / 22.5 = 2.5, index 2, NE. 350 gives 16.06, index 16, which the remainder brings
// back to N. -10 becomes 350 first.
std::string compassPoint(double degrees) {
  static const char* const kPoints[] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                        "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360;
  return kPoints[static_cast<int>(std::floor((d + 11.25) / 22.5)) % 16];
}

// month also indexes the month names and shapes the day keys, so it must lie within 0 to 12.
std::string climateReport(Archive& archive, int station, const std::string& stationName, int year, int month,
                          ReportFormat format) {
  const std::array<RoleSeries, kRoles> roles = rolesOf(archive, station);
  // Day keys are year, month and day as one number: November 2026 runs from 20261101 to 20261131.
  // The 31 does no harm in a shorter month, since the next key in use is 20261201.
  const int fromDay = year * 10000 + (month ? month : 1) * 100 + 1;
  const int toDay = year * 10000 + (month ? month : 12) * 100 + 31;
  // Each day's figures of each role, the role's series merged.
  std::map<int, std::array<Summary, kRoles>> days;
  for (int r = 0; r < kRoles; ++r) {
    for (const std::int64_t id : roles[static_cast<std::size_t>(r)].ids) {
      for (const Summary& d : daySummaries(archive, station, id, fromDay, toDay)) {
        // The first series with a value for a day creates its entry, the other roles staying
        // blank. When the configuration changed during a day, two series of one role meet here and
        // are merged.
        Summary& mine = days[d.key][static_cast<std::size_t>(r)];
        mine.key = d.key;
        mine.total.merge(d.total);
      }
    }
  }
  std::vector<Row> rows;
  Figures total;
  if (month) {
    // The month's length is the distance between its first day and the next month's, so leap years
    // need no rule here. December looks to January: 2026 gives 20270101. In UTC every day has
    // 86400 seconds, so the division is exact.
    const int length = static_cast<int>((secondsAsUtc(dayDate(month == 12 ? (year + 1) * 10000 + 101
                                                                             : year * 10000 + (month + 1) * 100 + 1)) -
                                         secondsAsUtc(dayDate(fromDay))) / 86400);
    // Every calendar day gets a row, with or without data.
    for (int d = 1; d <= length; ++d) {
      Row row{dayText(fromDay + d - 1), d, {}};
      if (const auto it = days.find(fromDay + d - 1); it != days.end()) row.figures.addDay(it->second);
      rows.push_back(row);
    }
  } else {
    for (int m = 1; m <= 12; ++m) {
      char label[16];
      std::snprintf(label, sizeof label, "%04d-%02d", year, m);
      rows.push_back({label, m, {}});
    }
    // 20261103 / 100 is 202611, the remainder by 100 is 11, and less 1 it is index 10, November.
    // All twelve rows must exist by now.
    for (const auto& [day, figures] : days) rows[static_cast<std::size_t>(day / 100 % 100 - 1)].figures.addDay(figures);
  }
  // Summed from the days again: averaging the rows' means would let a month with three days weigh
  // as much as a full one.
  for (const auto& [day, figures] : days) total.addDay(figures);
  char spanLabel[16];
  if (month) {
    std::snprintf(spanLabel, sizeof spanLabel, "%04d-%02d", year, month);
  } else {
    std::snprintf(spanLabel, sizeof spanLabel, "%04d", year);
  }

  // The columns, each a key, a heading and its text for a row.
  struct Cell {
    std::string key;
    std::optional<double> number;  // JSON and CSV as a number
    std::string text;              // CSV and JSON as text when no number
    std::string plain;             // the plain form
  };
  // The order of the cells is the order of the CSV columns and JSON keys. span marks the foot,
  // whose list holds every key a row can have, in the same order.
  auto cells = [&](const Figures& f, bool span) {
    std::vector<Cell> c;
    // Which part of the time the plain form shows.
    const int timeFrom = month && !span ? 11 : (month ? 8 : 5);
    // Start and length belong together: 11 and 5 cut out the clock, 8 and 8 the day and clock, 5
    // and 5 month and day. The longest, 8 or 5 characters, must stay below the width of the "at"
    // columns, 9 or 6.
    const int timeLength = month && !span ? 5 : (month ? 8 : 5);
    auto value = [&](const std::string& key, const std::optional<double>& v) { c.push_back({key, v, {}, fixed(v)}); };
    // Adds two cells even when there is no value, so the keys stay the same from row to row.
    auto extreme = [&](const std::string& key, Role r, bool high) {
      const DaySummary& t = f.total(r);
      if (t.count == 0) {
        c.push_back({key, std::nullopt, {}, {}});
        c.push_back({key + "_time", std::nullopt, {}, {}});
        return;
      }
      const std::int64_t v = high ? t.high : t.low;
      const std::int64_t instant = high ? t.highAt : t.lowAt;
      // The extreme's own offset is used, so times before and after a clock change each show the
      // local time that held then.
      const int offset = high ? t.highOffset : t.lowOffset;
      c.push_back({key, static_cast<double>(v) / 10, {}, tenthsText(v)});
      c.push_back({key + "_time", std::nullopt, when(instant, offset), localText(instant, offset, timeFrom, timeLength)});
    };
    value("temperature_mean", f.mean(kTemperature));
    extreme("temperature_high", kTemperature, true);
    extreme("temperature_low", kTemperature, false);
    if (span || !month) {
      value("temperature_high_mean", f.highMean());
      value("temperature_low_mean", f.lowMean());
    }
    value("humidity_mean", f.mean(kHumidity));
    value("pressure_mean", f.mean(kPressure));
    value("wind_speed_mean", f.mean(kWind));
    extreme("wind_speed_high", kWind, true);
    const std::optional<double> direction = f.mean(kDirection);
    c.push_back({"wind_direction", std::nullopt, direction ? compassPoint(*direction) : "",
                 direction ? compassPoint(*direction) : ""});
    value("wind_direction_degrees", direction);
    c.push_back({"days", static_cast<double>(f.days), {}, std::to_string(f.days)});
    return c;
  };
  const std::string periodKey = month ? "day" : "month";
  // Only for cells with a number. Days are a count and print as 30, not 30.0.
  auto numberOf = [](const Cell& c) {
    return c.key == "days" ? std::to_string(std::llround(*c.number)) : fixed(c.number);
  };

  if (format == ReportFormat::Csv) {
    std::string out = csvCell(periodKey);
    for (const Cell& c : cells(total, true)) out += "," + c.key;
    out += "\n";
    auto line = [&](const std::string& label, const std::vector<Cell>& row, const std::vector<Cell>& heads) {
      out += csvCell(label);
      // i moves on only when the keys match. In a day row it waits at humidity_mean while the
      // heads pass the two temperature means, then matches again; a row in another order would
      // stay blank from the first mismatch on.
      std::size_t i = 0;
      for (const Cell& h : heads) {
        // Day rows have no means of daily extremes: those cells stay empty.
        const Cell* c = i < row.size() && row[i].key == h.key ? &row[i++] : nullptr;
        out += ",";
        if (c) out += c->number ? numberOf(*c) : csvCell(c->text);
      }
      out += "\n";
    };
    const std::vector<Cell> heads = cells(total, true);
    for (const Row& r : rows) line(r.label, cells(r.figures, false), heads);
    line(spanLabel, heads, heads);
    return out;
  }

  if (format == ReportFormat::Json) {
    auto object = [&](const std::string& label, const std::vector<Cell>& row) {
      std::string o = "{" + jsonString(periodKey) + ":" + jsonString(label);
      for (const Cell& c : row) {
        o += "," + jsonString(c.key) + ":";
        if (c.number) {
          o += numberOf(c);
        } else {
          // A time or direction that is missing becomes null, as does a missing number.
          o += c.text.empty() ? "null" : jsonString(c.text);
        }
      }
      return o + "}";
    };
    std::string out = "{\"station\":" + jsonString(stationName) + ",\"span\":" + jsonString(spanLabel) + ",\"units\":{";
    for (int r = 0; r < kRoles; ++r) {
      out += std::string(r ? "," : "") + jsonString(kRoleKeys[static_cast<std::size_t>(r)]) + ":" +
             jsonString(r == kDirection ? "°" : roles[static_cast<std::size_t>(r)].unit);
    }
    out += "},\"series\":{";
    for (int r = 0; r < kRoles; ++r) {
      out += std::string(r ? "," : "") + jsonString(kRoleKeys[static_cast<std::size_t>(r)]) + ":[";
      const RoleSeries& rs = roles[static_cast<std::size_t>(r)];
      for (std::size_t i = 0; i < rs.names.size(); ++i) out += (i ? "," : "") + jsonString(rs.names[i]);
      out += "]";
    }
    out += "},\"rows\":[";
    for (std::size_t i = 0; i < rows.size(); ++i) out += (i ? ",\n" : "\n") + object(rows[i].label, cells(rows[i].figures, false));
    out += "\n],\"total\":" + object(spanLabel, cells(total, true)) + "}\n";
    return out;
  }

  // Plain text: a heading, a row per day or month, the span's figures.
  std::string out = "Climatological summary of station " + stationName + ", " +
                    (month ? std::string(kMonthNames[month]) + " " : std::string()) + std::to_string(year) + "\n";
  auto unitOf = [&](Role r) { return roles[static_cast<std::size_t>(r)].unit; };
  out += "Temperature: " + (roles[kTemperature].ids.empty() ? "none" : names(roles[kTemperature]) + " [" + unitOf(kTemperature) + "]");
  out += "; humidity: " + (roles[kHumidity].ids.empty() ? "none" : names(roles[kHumidity]) + " [" + unitOf(kHumidity) + "]");
  out += "; pressure: " + (roles[kPressure].ids.empty() ? "none" : names(roles[kPressure]) + " [" + unitOf(kPressure) + "]");
  out += "\nWind speed" + (unitOf(kWind).empty() ? std::string() : " [" + unitOf(kWind) + "]") + "; direction: " +
         (roles[kDirection].ids.empty() ? "none" : names(roles[kDirection])) + "\n\n";
  // 77 characters a line for a month, 68 for a year.
  const std::size_t at = month ? 9 : 6;
  // The widths stand in three places, here, in plainRow and in the dashed line, and must change
  // together.
  out += pad(month ? "Day" : "Month", 6, true) + pad("Mean", 6) + pad("High", 6) + pad("at", at) + pad("Low", 6) +
         pad("at", at) + pad("Hum", 5) + pad("Press", 7) + pad("Wind", 5) + pad("High", 5) + pad("at", at) +
         pad("Dir", 4) + "\n";
  auto plainRow = [&](const std::string& label, const std::vector<Cell>& c) {
    std::map<std::string, std::string> v;
    // A key the row lacks yields an empty text on lookup, which pad turns into blanks.
    for (const Cell& cell : c) v[cell.key] = cell.plain;
    std::string line = pad(label, 6, true) + pad(v["temperature_mean"], 6) + pad(v["temperature_high"], 6) +
                       pad(v["temperature_high_time"], at) + pad(v["temperature_low"], 6) +
                       pad(v["temperature_low_time"], at) + pad(v["humidity_mean"], 5) + pad(v["pressure_mean"], 7) +
                       pad(v["wind_speed_mean"], 5) + pad(v["wind_speed_high"], 5) +
                       pad(v["wind_speed_high_time"], at) + pad(v["wind_direction"], 4);
    // A day without data is its number alone.
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line + "\n";
  };
  for (const Row& r : rows) out += plainRow(month ? std::to_string(r.number) : std::string(kMonthNames[r.number]).substr(0, 3), cells(r.figures, false));
  out += std::string(6 + 6 + 6 + at + 6 + at + 5 + 7 + 5 + 5 + at + 4, '-') + "\n";
  out += plainRow(month ? "Month" : "Year", cells(total, true));
  // The table has no column for these two means, so they are given here.
  out += "Mean of the daily highs " + (total.highMean() ? fixed(total.highMean()) : std::string("-")) +
         ", of the daily lows " + (total.lowMean() ? fixed(total.lowMean()) : std::string("-")) + "; " +
         std::to_string(total.days) + (total.days == 1 ? " day" : " days") + " with data\n";
  return out;
}

}  // namespace wx
