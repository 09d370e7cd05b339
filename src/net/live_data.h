// What the main cycle last published, for the threads of the network outputs:
// the last period's JSON and the screen. The main cycle only swaps under a
// short lock; readers take shared copies and do their work (PNG, sending)
// outside it, so no reader can hold up the acquisition. The run's earlier
// periods are not kept here: the web server reads them from the archive, so
// nothing grows with the length of a run.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "screen/raster.h"

namespace wx {

class LiveData {
 public:
  struct Current {
    std::shared_ptr<const std::string> json;  // null before the first period of the run
    std::uint64_t version = 0;                // changes with every period and every run
  };

  struct Screen {
    std::shared_ptr<const ScreenImage> image;  // null until the screen was first shared
    std::uint64_t version = 0;                 // changes with every picture
  };

  // The main cycle's side. A new run has no period until its first one ends.
  void startRun();
  void setPeriod(std::string json);
  void setScreen(std::shared_ptr<const ScreenImage> image);

  // Any thread.
  Current current() const;
  Screen screen() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const std::string> json_;
  std::uint64_t periodVersion_ = 0;
  std::shared_ptr<const ScreenImage> screen_;
  std::uint64_t screenVersion_ = 0;
};

}  // namespace wx
