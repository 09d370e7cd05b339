#include "net/web_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wx {
namespace {

std::string pageFile() {
  std::ifstream in(WX_WEB_PAGE, std::ios::binary);
  EXPECT_TRUE(in) << WX_WEB_PAGE;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The build compiles the file in; the server answers "/" with webPage().
TEST(WebPageTest, ServesTheFileByteForByte) {
  const std::string file = pageFile();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(std::string(webPage()), file);
}

// One self-contained page: whatever an edit adds, it asks this server only.
TEST(WebPageTest, FetchesNothingFromElsewhere) {
  struct Case {
    const char* text;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"://", "an address of another server"},
      {"<link", "a style sheet or other resource from a file"},
      {" src=", "a script or picture from a file"},
      {" href=", "a link away from the page"},
      {"@import", "a style sheet from a file"},
      {"url(", "a picture or font from a file"},
  };
  const std::string_view page = webPage();
  for (const Case& c : cases) EXPECT_EQ(page.find(c.text), std::string_view::npos) << c.text << ": " << c.why;
}

}  // namespace
}  // namespace wx
