// Answers read from a file: each line typed as a person would type it, read as
// safely as the station's files, and one clear line when the file falls short.
#include "app/answers_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "screen/console.h"

namespace wx {
namespace {

namespace fs = std::filesystem;

class AnswersFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("wx_answers_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string put(const std::string& bytes) {
    const std::string path = (dir / "answers.txt").string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // What the error of f() says; empty when there was none.
  template <typename F>
  static std::string errorOf(F f) {
    try {
      f();
    } catch (const PlatformError& e) {
      return e.what();
    }
    return "";
  }

  fs::path dir;
  Console console;
};

TEST_F(AnswersFileTest, EachLineIsTypedAtTheCursor) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> answers;  // as the question sees them
    std::string echo;                  // row 1 after all of them
  };
  const std::vector<Case> cases = {
      {"LF", "j\n\n4\n", {"j", "", "4"}, "j4"},
      {"CR LF", "j\r\n\r\n4\r\n", {"j", "", "4"}, "j4"},
      {"last line without its end", "j\n4", {"j", "4"}, "j4"},
      // As at the keyboard: Backspace takes back a character, other control keys do nothing.
      {"Backspace and a tab", "ab\bc\n1\t2\n", {"ac", "12"}, "ac12"},
      {"code page 437 letters pass as they are", "M\x84rz\n", {"M\x84rz"}, "M\x84rz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console.clear();
    AnswersFile file = AnswersFile::open(put(c.bytes));
    for (const std::string& want : c.answers) {
      EXPECT_TRUE(file.more());
      EXPECT_EQ(file.read(console, "Frage:"), want);
    }
    EXPECT_FALSE(file.more());
    EXPECT_EQ(console.rowText(1).substr(0, c.echo.size()), c.echo);
    EXPECT_EQ(console.rowText(1).substr(c.echo.size()), std::string(80 - c.echo.size(), ' '));
  }
}

TEST_F(AnswersFileTest, ShortOrRefusedAnswersEndWithOneLineNamingFileLineAndQuestion) {
  AnswersFile file("station/answers", {"", "4 Minuten", "a\"b\x01"});
  const std::string minutes = "  Mittelzeit in Minuten    (4 Minuten)  :  ";
  file.read(console, "Testlauf mit generierten Daten(n):");
  file.read(console, minutes);
  EXPECT_EQ(errorOf([&] { file.refused(minutes); }),
            R"(station/answers: line 2: "Mittelzeit in Minuten    (4 Minuten)  :" refused "4 Minuten")");
  // The question in UTF-8, the answer's quote and control byte escaped.
  file.read(console, "H\x94he:");
  EXPECT_EQ(errorOf([&] { file.refused("H\x94he:"); }),
            "station/answers: line 3: \"H\xC3\xB6he:\" refused \"a\\x22b\\x01\"");
  EXPECT_EQ(errorOf([&] { file.read(console, "Bilanz darstellen?           j/n (j)  :"); }),
            R"(station/answers: ends before the question "Bilanz darstellen?           j/n (j)  :")");
}

// Read as the station's files are: a file that cannot be read is named with its
// reason, a FIFO without a writer does not hold up the start, a huge file is refused.
TEST_F(AnswersFileTest, OpenedAsSafelyAsAStationFile) {
  const std::string missing = (dir / "none").string();
  EXPECT_EQ(errorOf([&] { AnswersFile::open(missing); }), missing + ": No such file or directory");
  EXPECT_EQ(errorOf([&] { AnswersFile::open(dir.string()); }), dir.string() + ": Is a directory");

  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(AnswersFile::open(fifo).more());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

  const std::string big = put(std::string((1 << 20) + 1, '\n'));
  EXPECT_EQ(errorOf([&] { AnswersFile::open(big); }), big + ": too large for an answers file (more than 1 MB)");
}

}  // namespace
}  // namespace wx
