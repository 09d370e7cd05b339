// What the web server answers from the archive: the station's series, the
// history of a range in buckets, the days, months and years, the records, and
// the periods of /api/periods.json and /data.csv (the current run's, or any
// range across runs, in the current run's columns). A request's parameters
// become one bounded question to the archive; a bad one is answered 400 with
// the reason, and without an archive (--no-archive) every route here is 404.
// Everything but startRun runs on the web server's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "archive/history.h"
#include "export/data_export.h"

namespace wx {

// What the web knows of the run in progress: under which station its periods
// are archived, since when, and its columns (the exports' names).
struct HistoryRun {
  std::string station;
  std::optional<std::int64_t> started;
  std::vector<RunChannel> channels;
  std::string windUnit;
  std::vector<std::string> columns;
};

class HistoryApi {
 public:
  // archivePath: the archive the recorder writes; empty: no archive.
  explicit HistoryApi(std::string archivePath);
  ~HistoryApi();
  HistoryApi(const HistoryApi&) = delete;
  HistoryApi& operator=(const HistoryApi&) = delete;

  // The main cycle's side, at every run's start.
  void startRun(HistoryRun run);

  // A query parameter of the request, decoded; none when it is not there.
  using Arguments = std::function<std::optional<std::string>(const char* name)>;

  struct Answer {
    unsigned status = 200;
    std::string body;  // JSON
  };
  // The answer for one of /api/series, /api/history, /api/days, /api/months,
  // /api/years and /api/records; none for any other path.
  std::optional<Answer> answer(std::string_view path, const Arguments& arguments);

  // The periods of /api/periods.json and /data.csv, read a page at a time
  // while the server sends them.
  class Periods {
   public:
    virtual ~Periods() = default;
    virtual const std::vector<std::string>& columns() const = 0;
    // The next rows; empty at the end.
    virtual std::vector<ExportRow> next() = 0;
  };
  // Either the periods or, for a bad request or no archive, the answer to send.
  struct PeriodsOrAnswer {
    std::unique_ptr<Periods> periods;
    Answer answer;
  };
  PeriodsOrAnswer periods(const Arguments& arguments, bool sinceAllowed);

 private:
  std::shared_ptr<Archive> archive(Answer& failure);
  HistoryRun run() const;

  const std::string path_;
  mutable std::mutex mutex_;
  HistoryRun run_;
  std::shared_ptr<Archive> archive_;
};

}  // namespace wx
