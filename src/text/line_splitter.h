// Lines out of text that arrives a block at a time (a file read in pieces),
// with memory bounded by the longest line it keeps: a longer line is handed
// out cut short and marked, and the rest of it is skipped up to its line feed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wx {

struct TextLine {
  std::string_view text;  // without its LF; valid until the next block
  bool ended = true;      // false: the text ended before an LF came
  bool tooLong = false;   // longer than the limit: text holds its beginning
};

class LineSplitter {
 public:
  explicit LineSplitter(std::size_t longest) : longest_(longest) { held_.reserve(longest); }

  // Hands each line that ends in block to f; a line not yet ended waits for
  // the next block.
  template <typename F>
  void feed(std::string_view block, F&& f) {
    while (!block.empty()) {
      const std::size_t lf = block.find('\n');
      if (skipping_) {
        if (lf == std::string_view::npos) return;
        skipping_ = false;
      } else if (held_.empty() && lf != std::string_view::npos && lf <= longest_) {
        f(TextLine{block.substr(0, lf)});  // the usual line: whole in its block, not copied
      } else {
        const std::string_view part = block.substr(0, lf);
        if (held_.size() + part.size() > longest_) {
          held_.append(part.substr(0, longest_ - held_.size()));
          f(TextLine{held_, true, true});
          held_.clear();
          skipping_ = lf == std::string_view::npos;
        } else {
          held_.append(part);
          if (lf == std::string_view::npos) return;
          f(TextLine{held_});
          held_.clear();
        }
      }
      if (lf == std::string_view::npos) return;
      block.remove_prefix(lf + 1);
    }
  }

  // The end of the text: a last line without its LF goes to f, marked so.
  template <typename F>
  void end(F&& f) {
    if (!held_.empty()) f(TextLine{held_, false});
    held_.clear();
    skipping_ = false;
  }

 private:
  std::size_t longest_;
  std::string held_;  // the beginning of a line that goes on in the next block
  bool skipping_ = false;
};

}  // namespace wx
