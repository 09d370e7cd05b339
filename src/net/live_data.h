// What the main cycle last published, for the threads of the network outputs:
// the last period, the run's periods and the screen. The main cycle only
// appends and swaps under a short lock; readers take shared copies and do their
// work (JSON, CSV, PNG) outside it, so no reader can hold up the acquisition.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "export/period_json.h"
#include "screen/raster.h"

namespace wx {

// One period of the run: when it ended, and its row for the exports.
struct StoredPeriod {
  std::int64_t epochSeconds = 0;
  ExportRow row;
};

class LiveData {
 public:
  // Periods are kept in blocks that never move once written, so a reader's
  // copy is a list of blocks and a count.
  static constexpr std::size_t kBlockSize = 512;
  using Block = std::array<StoredPeriod, kBlockSize>;

  // The run's periods as they stood when asked for.
  struct Periods {
    std::shared_ptr<const ReportChannels> channels;  // never null
    std::vector<std::shared_ptr<const Block>> blocks;
    std::size_t count = 0;
    const StoredPeriod& operator[](std::size_t i) const { return (*blocks[i / kBlockSize])[i % kBlockSize]; }
  };

  struct Current {
    std::shared_ptr<const std::string> json;  // null before the first period of the run
    std::uint64_t version = 0;                // changes with every period and every run
  };

  struct Screen {
    std::shared_ptr<const ScreenImage> image;  // null until the screen was first shared
    std::uint64_t version = 0;                 // changes with every picture
  };

  LiveData();

  // The main cycle's side. A new run forgets the periods of the one before.
  void startRun(ReportChannels channels);
  void addPeriod(StoredPeriod period, std::string json);
  void setScreen(std::shared_ptr<const ScreenImage> image);

  // Any thread.
  Current current() const;
  Periods periods() const;
  Screen screen() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const ReportChannels> channels_;
  std::vector<std::shared_ptr<Block>> blocks_;
  std::size_t count_ = 0;
  std::shared_ptr<const std::string> json_;
  std::uint64_t periodVersion_ = 0;
  std::shared_ptr<const ScreenImage> screen_;
  std::uint64_t screenVersion_ = 0;
};

}  // namespace wx
