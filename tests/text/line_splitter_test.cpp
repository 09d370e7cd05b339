#include "text/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wx {
namespace {

// A line as the splitter handed it out: its text, "!" after a line cut short
// for its length, "~" after a last line without its LF.
std::vector<std::string> split(const std::vector<std::string>& blocks, std::size_t longest) {
  std::vector<std::string> lines;
  const auto take = [&](const TextLine& l) {
    lines.push_back(std::string(l.text) + (l.tooLong ? "!" : "") + (l.ended ? "" : "~"));
  };
  LineSplitter splitter(longest);
  for (const std::string& b : blocks) splitter.feed(b, take);
  splitter.end(take);
  return lines;
}

TEST(LineSplitter, LinesWhereverTheBlocksEnd) {
  struct Case {
    const char* what;
    std::vector<std::string> blocks;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"one block", {"ab\ncd\n"}, {"ab", "cd"}},
      {"a line across blocks", {"ab", "c\nd", "e\n"}, {"abc", "de"}},
      {"the LF alone in its block", {"abc", "\n", "\n"}, {"abc", ""}},
      {"a last line without LF", {"ab\ncd"}, {"ab", "cd~"}},
      {"nothing after the last LF", {"ab\n", ""}, {"ab"}},
      {"no text", {}, {}},
      {"exactly the longest", {"abcd\n"}, {"abcd"}},
      {"one longer, in one block", {"abcdef\ngh\n"}, {"abcd!", "gh"}},
      {"one longer, across blocks", {"ab", "cdef", "ghij", "kl\nmn\n"}, {"abcd!", "mn"}},
      {"longer without LF at the end", {"x\nabcdefgh"}, {"x", "abcd!"}},
      {"longer after a held part", {"ab", "cde\nf\n"}, {"abcd!", "f"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split(c.blocks, 4), c.lines) << c.what;
}

// Lines of every length around the limit, fed in blocks of every size from
// one byte up: the same lines each time.
TEST(LineSplitter, BlockSizeChangesNothing) {
  std::string text;
  std::vector<std::string> want;
  for (int i = 0; i < 200; ++i) {
    const std::string line = std::string(static_cast<std::size_t>(i % 13), static_cast<char>('a' + i % 26)) + "\r";
    text += line + "\n";
    want.push_back(line.size() <= 11 ? line : line.substr(0, 11) + "!");
  }
  for (std::size_t size = 1; size <= 40; ++size) {
    std::vector<std::string> blocks;
    for (std::size_t at = 0; at < text.size(); at += size) blocks.push_back(text.substr(at, size));
    EXPECT_EQ(split(blocks, 11), want) << "blocks of " << size;
  }
}

}  // namespace
}  // namespace wx
