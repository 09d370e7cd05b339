// The station's text files read as lists of items separated by blanks, commas
// and line ends. Pure text: the bytes come from readStationFile (os/files.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wx {

// Reads items separated by blanks, commas and line ends. A number item ends at a
// blank, comma or line end; a text item starts at its first non-blank character
// and ends at a comma or the line end. Errors name the file.
class ItemReader {
 public:
  // name: the file as messages show it; content: its bytes.
  ItemReader(std::string name, std::string content);

  // Throws PlatformError "<name>: ..." when the file ends first ("what" says which
  // item was expected) or the item is not a number.
  float readNumber(std::string_view what);
  // Throws PlatformError when the file ends first.
  std::string readText(std::string_view what);
  bool atEnd() const;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string content_;
  std::size_t pos_ = 0;
};

// The lines of a file's content without their line ends (CR LF or LF); a last
// line without a line end counts.
std::vector<std::string> splitLines(std::string_view content);

// An item of a file as it may stand in a one-line message: in double quotes,
// control bytes, quotes and backslashes escaped as \xNN, long items cut short.
std::string quotedItem(std::string_view item);

}  // namespace wx
