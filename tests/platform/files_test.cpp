/*
 * Runs the file functions against a real file system and compares the resulting bytes, modes and
 * error texts. The fixture gives each test a new directory under the system's temporary one and
 * removes it afterwards, so tests may leave links, pipes and half-written files behind. Failures
 * are provoked for real, by links, foreign ownership, a full device and a file size limit, and
 * errorOf turns the exception into text that can be compared whole.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/errors.h"

namespace wx {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X's, so it needs a string of our own that it may
    // change; base is taken from it only afterwards.
    std::string pattern = (fs::temp_directory_path() / "wx42-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base = pattern;
    // The name privateRamDriveFile is expected to build from the effective user id. Tests put
    // obstacles at this very path before calling it.
    own = base + "/wx42-" + std::to_string(::geteuid());
  }
  void TearDown() override { fs::remove_all(base); }

  static std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Catches PlatformError alone, so an exception of another type still fails the test. An action
  // that succeeds yields "no error", which then shows up as a plain mismatch in the comparison.
  std::string errorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const PlatformError& e) {
      return e.what();
    }
    return "no error";
  }

  std::string base;
  std::string own;
};

TEST_F(FilesTest, PrivateDirectoryIsMadeClosedToOthers) {
  EXPECT_EQ(privateRamDriveFile(base), own + "/temp");
  struct stat st{};
  ASSERT_EQ(::lstat(own.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(privateRamDriveFile(base), own + "/temp");  // found again
  // Only the directory is made; the file path is returned without creating the file.
  EXPECT_FALSE(fs::exists(own + "/temp"));
}

TEST_F(FilesTest, PrivateDirectoryRefusesWhatIsNotOurOwn) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string reason;
  };
  const std::string elsewhere = base + "/elsewhere";
  const Case cases[] = {
      {"symbolic link",
       [&] {
         fs::create_directory(elsewhere);
         fs::create_directory_symlink(elsewhere, own);
       },
       "is a symbolic link, not a directory of our own"},
      {"plain file", [&] { std::ofstream(own) << "x"; }, "is not a directory"},
      {"open to others",
       [&] {
         fs::create_directory(own);
         fs::permissions(own, fs::perms::all);
       },
       "is writable by other users"},
  };
  // Every case starts with own absent and must leave it so. Removing own takes away just the link
  // in the first case, which is why elsewhere is removed separately.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    EXPECT_EQ(errorOf([&] { privateRamDriveFile(base); }), own + ": " + c.reason);
    fs::remove_all(own);
    fs::remove_all(elsewhere);
  }
}

TEST_F(FilesTest, PrivateDirectoryRefusesAnotherUsersDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a directory away";
  // The mode is set to 0700 below, so the owner is the one thing left to refuse.
  fs::create_directory(own, base);
  ::chmod(own.c_str(), 0700);
  ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
  EXPECT_EQ(errorOf([&] { privateRamDriveFile(base); }), own + ": belongs to another user");
}

TEST_F(FilesTest, WriteCreatesEmptiesAndAppends) {
  const std::string path = base + "/f";
  // Append creates a file that is not there yet, while Create empties one that is.
  writeFile(path, "one\r\n", FileWrite::Append);
  writeFile(path, "two\r\n", FileWrite::Append);
  EXPECT_EQ(contentOf(path), "one\r\ntwo\r\n");
  writeFile(path, "three\r\n", FileWrite::Create);
  EXPECT_EQ(contentOf(path), "three\r\n");
  EXPECT_EQ(readFile(path), "three\r\n");
}

TEST_F(FilesTest, SymbolicLinksAreNotFollowed) {
  const std::string victim = base + "/victim", link = base + "/temp";
  std::ofstream(victim) << "precious";
  fs::create_symlink(victim, link);
  // Both modes have to refuse: Create would empty the victim through the link and Append would add
  // to it. The message is the system's text for ELOOP.
  for (FileWrite mode : {FileWrite::Create, FileWrite::Append}) {
    EXPECT_EQ(errorOf([&] { writeFile(link, "x", mode); }), link + ": Too many levels of symbolic links");
  }
  EXPECT_THROW(readFile(link), PlatformError);
  EXPECT_EQ(contentOf(victim), "precious");
  // Unless the caller says the path is the user's own.
  writeFile(link, " and more", FileWrite::Append, Links::Follow);
  EXPECT_EQ(contentOf(victim), "precious and more");
}

TEST_F(FilesTest, ErrorsNameTheFileAndTheReason) {
  const std::string missing = base + "/missing/f";
  // This device opens normally and fails each write, so the error comes from writing; the missing
  // directory below makes the open fail instead.
  EXPECT_EQ(errorOf([&] { writeFile("/dev/full", "line\r\n", FileWrite::Append); }),
            "/dev/full: No space left on device");
  EXPECT_EQ(errorOf([&] { writeFile(missing, "x", FileWrite::Create); }), missing + ": No such file or directory");
  EXPECT_EQ(errorOf([&] { readFile(missing); }), missing + ": No such file or directory");
  // The new content goes to a temporary file beside the target first, so that is the name the
  // error carries.
  EXPECT_EQ(errorOf([&] { replaceFile(missing, "x"); }), missing + ".wx42tmp: No such file or directory");
}

// A disk that fills up in the middle of a line: the lines before it stay
// whole and nothing of the failed one is left after them.
TEST_F(FilesTest, AFailedAppendLeavesNoTornLine) {
  const std::string path = base + "/data";
  writeFile(path, "first line\r\n", FileWrite::Create);
  struct rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limit = saved;
  limit.rlim_cur = 20;  // room for 8 bytes of the next line
  // By default SIGXFSZ ends the process; ignored, it lets the write fail with EFBIG instead.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // The file holds 12 bytes and the line has 13, so 8 fit before the failure and must be taken
  // back. The error is kept and checked only after the limit is lifted, because the limit holds
  // for the whole process, including any log the test itself writes.
  const std::string error = errorOf([&] { writeFile(path, "second line\r\n", FileWrite::Append); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(error, path + ": File too large");
  EXPECT_EQ(contentOf(path), "first line\r\n");
}

TEST_F(FilesTest, ReplaceLeavesOnlyTheNewContent) {
  const std::string path = base + "/data";
  std::ofstream(path) << "old content, longer than the new";
  // A leftover temporary must neither stop the replacement nor leak its text into the result.
  std::ofstream(path + ".wx42tmp") << "left by a crash";
  replaceFile(path, "new\r\n");
  EXPECT_EQ(contentOf(path), "new\r\n");
  EXPECT_FALSE(fs::exists(path + ".wx42tmp"));
  replaceFile(path, "");
  EXPECT_EQ(contentOf(path), "");
  EXPECT_EQ(fs::file_size(path), 0u);
}

// The copy goes by blocks of 64 KiB; the line end it looks for may be split
// between two of them, or stand alone in the last one.
TEST_F(FilesTest, CopyAddsTheEndingOnlyWhereItIsMissing) {
  const std::string source = base + "/ram", path = base + "/data";
  // Has to equal the block size of the copy, or the cases below no longer meet a block boundary.
  // With 65535 x's, the carriage return is the last byte of the first block and the line feed the
  // only byte of the second.
  constexpr std::size_t kBlock = 65536;
  struct Case {
    const char* what;
    std::string content;
    bool addsEnding;
  };
  const Case cases[] = {
      {"empty", "", false},
      {"one whole line", "a\r\n", false},
      {"line end missing", "a\r\nb", true},
      {"only a carriage return", "a\r", true},
      {"line end split between blocks", std::string(kBlock - 1, 'x') + "\r\n", false},
      {"line end alone in the last block", std::string(kBlock, 'x') + "\r\n", false},
      {"one byte in the last block", std::string(kBlock, 'x') + "\n", true},
      {"several blocks, line end missing", std::string(3 * kBlock + 5, 'x'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(source, std::ios::binary) << c.content;
    std::ofstream(path) << "an older copy\r\n";
    replaceFileWithCopy(path, source, "\r\n");
    // The ending is added whole or not at all: "a\r" becomes "a\r\r\n", and a lone line feed after
    // x's still gets both bytes.
    EXPECT_EQ(contentOf(path), c.addsEnding ? c.content + "\r\n" : c.content);
    EXPECT_EQ(contentOf(source), c.content);
    EXPECT_FALSE(fs::exists(path + ".wx42tmp"));
  }
  // A missing source leaves the old copy as it was.
  std::ofstream(path) << "an older copy\r\n";
  EXPECT_EQ(errorOf([&] { replaceFileWithCopy(path, base + "/none", "\r\n"); }), base + "/none: No such file or directory");
  EXPECT_EQ(contentOf(path), "an older copy\r\n");
}

// The data file may be the user's link to a file elsewhere, or something
// other than a plain file: the copy must reach what is there, not put a new
// file in its place.
TEST_F(FilesTest, CopyGoesThroughALinkAndIntoWhatIsNotAPlainFile) {
  const std::string source = base + "/ram";
  std::ofstream(source, std::ios::binary) << "a\r\n";

  fs::create_directory(base + "/elsewhere");
  const std::string target = base + "/elsewhere/data", link = base + "/data";
  std::ofstream(target) << "an older copy\r\n";
  fs::create_symlink(target, link);
  replaceFileWithCopy(link, source, "\r\n");
  // A rename onto the link's own name would have replaced the link with a plain file and left the
  // target old.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(contentOf(target), "a\r\n");
  EXPECT_FALSE(fs::exists(target + ".wx42tmp"));

  const std::string fifo = base + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Held open for reading, so the copy's open does not wait for a reader.
  const int end = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(end, 0);
  replaceFileWithCopy(fifo, source, "\r\n");
  char received[16] = {};
  // The three bytes fit into the pipe's buffer, so the copy ends before anyone reads. The array
  // starts zeroed and is longer than the data, which keeps the text terminated for the comparison
  // below.
  EXPECT_EQ(::read(end, received, sizeof received), 3);
  ::close(end);
  EXPECT_STREQ(received, "a\r\n");
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
}

}  // namespace
}  // namespace wx
