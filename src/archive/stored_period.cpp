/*
 * Turns a live period result, or a data line read back from a file, into the form the archive
 * stores. Both ways end in tenthsOfText: a live value is first printed with a picture and then
 * read back, so its rounding is that of the text, while a data line's text goes in as it stands.
 * Run descriptions share a base too, liveRunInfo starting from configuredRunInfo and adding what
 * the session knows. Nothing is kept between calls.
 */
#include "archive/stored_period.h"

#include <cmath>

#include "recording/leftovers.h"
#include "screen/cp437.h"
#include "text/number_format.h"

namespace wx {
namespace {

std::string trimmed(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  // For a string of blanks alone, substr would get npos as its start and throw.
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The number a picture prints for the value, in tenths.
Tenths tenthsAsPrinted(float value, std::string_view picture) { return tenthsOfText(formatPicture(value, picture)); }

// The run's channels as series: each its own within the run, so a channel
// without a name is called by its number, and one that repeats another's
// name, unit and type gets its number too (as the exports name columns).
std::vector<RunChannel> runChannels(const ChannelTable& table) {
  std::vector<RunChannel> channels;
  // Channels count from 1, so the series at index i is channel i + 1; the other functions rely on
  // that order.
  for (int c = 1; c <= table.channelCount && c <= kMaxChannels; ++c) {
    const ChannelDef& def = table.channels[static_cast<std::size_t>(c)];
    RunChannel ch{cp437ToUtf8(trimmed(def.name)), cp437ToUtf8(trimmed(def.unit)),
                  def.type ? std::string(1, def.type) : std::string()};
    if (ch.name.empty()) ch.name = "channel" + std::to_string(c);
    // The type and unit count too. Of three equal channels called "T", the second becomes "T
    // (channel 2)" and the third, still equal to the first, "T (channel 3)".
    for (const RunChannel& earlier : channels) {
      if (earlier == ch) {
        ch.name += " (channel " + std::to_string(c) + ")";
        break;
      }
    }
    channels.push_back(ch);
  }
  return channels;
}

// 0 stands for no such channel: with 8 channels, 9 gives 0.
int position(int channel, int count) { return channel >= 1 && channel <= count ? channel : 0; }

// A count of the record as a whole number.
std::optional<std::int64_t> whole(float count) {
  // llround has no defined result for a value outside its range, nor for nan or infinity.
  if (!std::isfinite(count) || std::fabs(count) > 1e15f) return std::nullopt;
  return std::llround(static_cast<double>(count));
}

}  // namespace

Tenths tenthsOfText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && text.front() == '%') text.remove_prefix(1);
  // Tested before the sign comes off; otherwise "-99.9" would be stored as a real -999.
  if (text == kNoValueText) return std::nullopt;
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // Digits, a point and exactly one decimal: every number of a data line.
  if (text.size() < 3 || text[text.size() - 2] != '.' || text.size() > 20) return std::nullopt;
  std::int64_t n = 0;
  // The point is skipped, so "17.4" runs through 1 and 17 to 174.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == text.size() - 2) continue;
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return negative ? -n : n;
}

ArchivedPeriod archivedPeriod(const PeriodResult& r) {
  ArchivedPeriod p;
  p.instant = r.time.epochSeconds;
  p.utcOffset = r.time.utcOffsetSeconds;
  for (int c = 1; c <= r.channelCount && c <= kArchiveChannels; ++c) {
    // Means count from 1, archive channels from 0.
    p.channels[static_cast<std::size_t>(c - 1)] = tenthsAsPrinted(orNoValue(r.channelMean[c]), "#####.#");
  }
  p.windSpeed = tenthsAsPrinted(r.windSpeedMeasured ? orNoValue(r.windSpeed) : kNoValue, "####.#");
  if (r.pressureTendencyFound) p.tendency = tenthsAsPrinted(orNoValue(r.pressureTendency), "####.#");
  if (r.humidityChannel) {
    p.vapourPressure = tenthsAsPrinted(orNoValue(r.vapourPressure), "####.#");
    p.dewPoint = tenthsAsPrinted(orNoValue(r.dewPoint), "####.#");
  }
  // 120 value sets a minute: a period of 10 minutes gives 1200.
  p.periodSets = whole(r.averagingMinutes * 120);
  p.valueSets = whole(r.valueSets);
  p.rejected = whole(r.rejected);
  return p;
}

// A line gives channels and wind speed only; tendency, humidity figures and counts stay as a new
// ArchivedPeriod has them.
ArchivedPeriod archivedLine(const DataLine& line, const ZonedInstant& at) {
  ArchivedPeriod p;
  p.instant = at.epochSeconds;
  p.utcOffset = at.utcOffsetSeconds;
  for (std::size_t c = 0; c < line.channels.size() && c < kArchiveChannels; ++c) {
    p.channels[c] = tenthsOfText(line.channels[c]);
  }
  p.windSpeed = tenthsOfText(line.windSpeed);
  return p;
}

std::string defaultStationName(const std::string& configFileName) {
  const std::string name = cp437ToUtf8(configurationName(configFileName));
  return name.empty() ? "station" : name;
}

RunInfo configuredRunInfo(const std::string& station, const std::string& configFileName, const ChannelTable& channels,
                          const StationParameters& parameters) {
  RunInfo r;
  r.station = station;
  r.configuration = cp437ToUtf8(configFileName);
  r.channels = runChannels(channels);
  // Counted from the series, not the table, whose count may exceed kMaxChannels.
  const int count = static_cast<int>(r.channels.size());
  r.temperatureChannel = position(channelIndex(parameters.temperatureChannel), count);
  r.pressureChannel = position(channels.pressureChannel, count);
  return r;
}

RunInfo liveRunInfo(const RunStart& run, const std::string& station) {
  const SessionSettings& s = run.settings;
  RunInfo r = configuredRunInfo(station, s.configFileName, run.channels, run.parameters);
  r.live = true;
  // Without recording, dataFile stays empty.
  if (recordingOn(s)) r.dataFile = absoluteDataPath(s.dataFileName);
  r.windUnit = s.anemometerType == 0 ? "U/min" : "m/s";
  r.height = s.stationHeight;
  r.started = run.started;
  return r;
}

}  // namespace wx
