// The commented example settings that a station's own start from: wx42 takes
// it as it is, and every key it names, commented or not, is one wx42 knows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "acquisition/setup_questions.h"
#include "app/settings_file.h"

namespace wx {
namespace {

const ProgramInfo kWx42{"wx42", "records", true, setupQuestions()};

std::string exampleSettings() {
  std::ifstream in(std::string(WX_STATION_DIR) + "/../dist/example.conf", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ExampleSettings, TakenAsItIsWithTheRamDriveOff) {
  const std::string text = exampleSettings();
  ASSERT_FALSE(text.empty());
  const SettingsFile f = parseSettings("example.conf", text, kWx42);
  ASSERT_EQ(f.answers.size(), 1u);
  EXPECT_EQ(f.answers[0].key, "ram_drive");
  EXPECT_EQ(f.answers[0].text, "n");
}

// Each "#key = value" line, taken in, is a line wx42 would take.
TEST(ExampleSettings, EveryCommentedKeyIsOneWx42Takes) {
  std::istringstream lines(exampleSettings());
  int keys = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.size() < 2 || line[0] != '#' || line[1] == ' ' || line.find(" = ") == std::string::npos) continue;
    SCOPED_TRACE(line);
    ++keys;
    EXPECT_NO_THROW(parseSettings("example.conf", line.substr(1), kWx42));
  }
  EXPECT_GE(keys, 15);
}

}  // namespace
}  // namespace wx
