/*
 * Checks the file helpers against a real file system: the private directory, whole reads and
 * writes, replacing and copying, locks, moving aside and comparing. The fixture gives each test a
 * fresh scratch directory and removes it afterwards, so no test sees another's files there; a few
 * cases also use devices such as /dev/full and /dev/zero. Failures are compared as text, by
 * turning a PlatformError into its message, so the wording and the file name shown to the operator
 * are part of what is tested. Many tests run a table of cases in one directory, and there the
 * order of the cases and the clean-up between them matter.
 */
#include "os/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sys/wait.h>
#include <vector>

#include "base/errors.h"

namespace wx {
namespace {

namespace fs = std::filesystem;

// Gives each test its own root directory, plus the path at which the private directory is
// expected. Only the root is made beforehand; what lies at the private path is up to the test.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() writes the real name over the X characters, so it needs a string it may change,
    // and pattern holds the finished path afterwards.
    std::string pattern = (fs::temp_directory_path() / "wx42-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base = pattern;
    // Has to be built just as the code under test builds it: for user ID 1000 it ends in
    // wx42-1000.
    own = base + "/wx42-" + std::to_string(::geteuid());
  }
  void TearDown() override { fs::remove_all(base); }

  // Reads in binary, so that "\r\n" is compared byte for byte. A file that is missing gives "" as
  // well, so an empty result alone does not prove that the file exists.
  static std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Gives the message of a PlatformError, or "no error" when the action returns. An exception of
  // another type passes through and fails the test.
  std::string errorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const PlatformError& e) {
      return e.what();
    }
    return "no error";
  }

  // Copies the whole of source to path.
  static void copy(const std::string& path, const std::string& source, const std::string& shown = "") {
    const int fd = ::open(source.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    struct stat st{};
    ::fstat(fd, &st);
    // The descriptor is closed on both ways out, and the error is thrown on so that errorOf() can
    // still read its message.
    try {
      // An empty shown means that errors name the path itself; a test gives another name to see
      // that one in the message.
      replaceFileWithCopy(path, shown.empty() ? path : shown, fd, st.st_size, "\r\n");
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
  }

  std::string base;
  std::string own;
};

TEST_F(FilesTest, PrivateDirectoryIsMadeClosedToOthers) {
  EXPECT_EQ(existingPrivateRamDriveDirectory(base), "");  // looking does not make it
  EXPECT_FALSE(fs::exists(own));
  EXPECT_EQ(privateRamDriveDirectory(base), own);
  struct stat st{};
  // lstat() does not follow links, so a symbolic link to a directory would not pass for the
  // directory itself.
  ASSERT_EQ(::lstat(own.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(privateRamDriveDirectory(base), own);  // found again
  EXPECT_EQ(existingPrivateRamDriveDirectory(base), own);
}

TEST_F(FilesTest, PrivateDirectoryRefusesWhatIsNotOurOwn) {
  // One thing that can stand in the directory's place: prepare puts it there, and reason is the
  // part of the message after the path.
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
      {"writable by others",
       [&] {
         fs::create_directory(own);
         // Set separately because the umask takes bits away from the mode a new directory gets.
         fs::permissions(own, fs::perms::all);
       },
       "is open to other users (it must have mode 0700)"},
      {"readable by others",
       [&] {
         fs::create_directory(own);
         ::chmod(own.c_str(), 0755);
       },
       "is open to other users (it must have mode 0700)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    // The same obstacle is an error for the call that would make the directory, but just an empty
    // answer for the one that only looks.
    EXPECT_EQ(errorOf([&] { privateRamDriveDirectory(base); }), own + ": " + c.reason);
    EXPECT_EQ(existingPrivateRamDriveDirectory(base), "");
    // Both names must be free for the next case. Removing own takes away the link but not the
    // directory it points to, hence the second call.
    fs::remove_all(own);
    fs::remove_all(elsewhere);
  }
}

TEST_F(FilesTest, PrivateDirectoryRefusesAnotherUsersDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a directory away";
  // The directory gets the right type and mode first, so that its owner is the only thing left to
  // refuse.
  fs::create_directory(own, base);
  ::chmod(own.c_str(), 0700);
  ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
  EXPECT_EQ(errorOf([&] { privateRamDriveDirectory(base); }), own + ": belongs to another user");
}

TEST_F(FilesTest, WriteCreatesEmptiesAndAppends) {
  const std::string path = base + "/f";
  // Append makes the file when it is missing; Create, further down, empties the one that is there.
  writeFile(path, "one\r\n", FileWrite::Append, Links::Refuse);
  writeFile(path, "two\r\n", FileWrite::Append, Links::Refuse);
  EXPECT_EQ(contentOf(path), "one\r\ntwo\r\n");
  writeFile(path, "three\r\n", FileWrite::Create, Links::Refuse);
  EXPECT_EQ(contentOf(path), "three\r\n");
  EXPECT_EQ(readFile(path, Links::Refuse, 100), "three\r\n");
}

TEST_F(FilesTest, SymbolicLinksAreNotFollowed) {
  const std::string victim = base + "/victim", link = base + "/temp";
  std::ofstream(victim) << "precious";
  fs::create_symlink(victim, link);
  // Both modes are tried because each would do its own harm through a link: Create would empty the
  // victim, Append would add to it.
  for (FileWrite mode : {FileWrite::Create, FileWrite::Append}) {
    EXPECT_EQ(errorOf([&] { writeFile(link, "x", mode, Links::Refuse); }),
              link + ": Too many levels of symbolic links");
  }
  // Two lambdas have two different types, and a braced list needs a single one, so both are
  // wrapped in std::function.
  for (const auto& read : {std::function<void()>([&] { readFile(link, Links::Refuse, 100); }),
                           std::function<void()>([&] { readStationFile(link, Links::Refuse); })}) {
    EXPECT_EQ(errorOf(read), link + ": Too many levels of symbolic links");
  }
  EXPECT_EQ(contentOf(victim), "precious");
  // Unless the caller says the path is the user's own.
  writeFile(link, " and more", FileWrite::Append, Links::Follow);
  EXPECT_EQ(contentOf(victim), "precious and more");
  EXPECT_EQ(readFile(link, Links::Follow, 100), "precious and more");
  EXPECT_EQ(readStationFile(link, Links::Follow), "precious and more");
}

TEST_F(FilesTest, ErrorsNameTheFileAndTheReason) {
  const std::string missing = base + "/missing/f";
  // /dev/full can be opened but fails each write for lack of space, so this error comes from
  // writing, while the missing directory below already fails the open.
  EXPECT_EQ(errorOf([&] { writeFile("/dev/full", "line\r\n", FileWrite::Append, Links::Follow); }),
            "/dev/full: No space left on device");
  EXPECT_EQ(errorOf([&] { writeFile(missing, "x", FileWrite::Create, Links::Refuse); }),
            missing + ": No such file or directory");
  EXPECT_EQ(errorOf([&] { readFile(missing, Links::Refuse, 100); }), missing + ": No such file or directory");
  EXPECT_EQ(errorOf([&] { readStationFile(missing, Links::Follow); }), missing + ": No such file or directory");
  // A directory opens, but cannot be read.
  EXPECT_EQ(errorOf([&] { readStationFile(base, Links::Follow); }), base + ": Is a directory");
  // Never the name of the new file that a replace writes first.
  EXPECT_EQ(errorOf([&] { replaceFile(missing, "x"); }), missing + ": No such file or directory");
}

// A disk that fills up in the middle of a line: the lines before it stay
// whole and nothing of the failed one is left after them.
TEST_F(FilesTest, AFailedAppendLeavesNoTornLine) {
  const std::string path = base + "/data";
  writeFile(path, "first line\r\n", FileWrite::Create, Links::Refuse);
  struct rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
  // soft limit again without privileges.
  struct rlimit limit = saved;
  limit.rlim_cur = 20;  // room for 8 bytes of the next line
  // By default SIGXFSZ ends a process that writes past the limit; while it is ignored, the write
  // fails with "File too large" instead.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // The message is kept and checked only after the limit is restored, since the limit holds for
  // the whole process, including test output that goes to a file.
  const std::string error = errorOf([&] { writeFile(path, "second line\r\n", FileWrite::Append, Links::Refuse); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(error, path + ": File too large");
  // The first line has 12 bytes and the second 13, of which 8 fit below the limit of 20. Those 8
  // must be gone again, which leaves the file at 12.
  EXPECT_EQ(contentOf(path), "first line\r\n");
}

// A whole read stops one byte past its limit, whether the size is known up
// front (a plain file) or not (a device that never ends); a FIFO without a
// writer is an empty file, not a wait.
TEST_F(FilesTest, ReadsWholeFilesWithinTheirLimit) {
  constexpr std::size_t kMegabyte = 1 << 20;
  const std::string fifo = base + "/fifo", big = base + "/big", full = base + "/full";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // One file has exactly 1048576 bytes and the other one byte more, so the two sides of the limit
  // are both tried.
  std::ofstream(full, std::ios::binary) << std::string(kMegabyte, '1');
  std::ofstream(big, std::ios::binary) << std::string(kMegabyte + 1, '1');
  struct Case {
    const char* what;
    std::function<std::string()> read;
    std::string result;  // the content's size, or the error
  };
  const Case cases[] = {
      {"station file of 1 MB", [&] { return readStationFile(full, Links::Follow); }, std::to_string(kMegabyte)},
      {"station file past 1 MB", [&] { return readStationFile(big, Links::Follow); },
       big + ": larger than 1 MB, not a station file"},
      {"endless device as station file", [&] { return readStationFile("/dev/zero", Links::Follow); },
       "/dev/zero: larger than 1 MB, not a station file"},
      {"FIFO as station file", [&] { return readStationFile(fifo, Links::Follow); }, "0"},
      {"file at its limit", [&] { return readFile(full, Links::Refuse, kMegabyte); }, std::to_string(kMegabyte)},
      {"file past its limit", [&] { return readFile(full, Links::Refuse, 100); }, full + ": too large"},
      {"endless device", [&] { return readFile("/dev/zero", Links::Refuse, 100); }, "/dev/zero: too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string size;
    const std::string error = errorOf([&] { size = std::to_string(c.read().size()); });
    // A read that succeeds is judged by its size and one that fails by its message, so one result
    // field serves both kinds of case.
    EXPECT_EQ(error == "no error" ? size : error, c.result);
  }
}

TEST_F(FilesTest, ReplaceLeavesOnlyTheNewContent) {
  const std::string path = base + "/data";
  // Longer than what replaces it, so a file overwritten in place without being cut would show the
  // old tail.
  std::ofstream(path) << "old content, longer than the new";
  // A new file left under this name by an earlier run must neither stop the replacement nor remain
  // after it.
  std::ofstream(path + ".wx42tmp") << "left by a crash";
  replaceFile(path, "new\r\n");
  EXPECT_EQ(contentOf(path), "new\r\n");
  EXPECT_FALSE(fs::exists(path + ".wx42tmp"));
  replaceFile(path, "");
  EXPECT_EQ(contentOf(path), "");
  // Needed besides the content, which reads as "" for a missing file too: file_size() throws if
  // nothing is there.
  EXPECT_EQ(fs::file_size(path), 0u);
}

// The copy goes by blocks of 64 KiB; the line end it looks for may be split
// between two of them, or stand alone in the last one.
TEST_F(FilesTest, CopyAddsTheEndingOnlyWhereItIsMissing) {
  const std::string source = base + "/ram", path = base + "/data";
  // Must equal the block size of the copy, or the cases below no longer fall on the border between
  // two blocks.
  constexpr std::size_t kBlock = 65536;
  struct Case {
    const char* what;
    std::string content;
    bool addsEnding;
  };
  // With 65535 x's the carriage return is the last byte of the first block and the line feed is
  // alone in the second. An ending counts only when complete: "a\r" becomes "a\r\r\n", with the
  // whole ending added and not just its missing half. An empty source has no line to end and stays
  // empty.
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
    copy(path, source);
    EXPECT_EQ(contentOf(path), c.addsEnding ? c.content + "\r\n" : c.content);
    EXPECT_EQ(contentOf(source), c.content);
    EXPECT_FALSE(fs::exists(path + ".wx42tmp"));
  }
  // Only the part of the source that is asked for.
  std::ofstream(source, std::ios::binary) << "a\r\nb\r\n";
  const int fd = ::open(source.c_str(), O_RDONLY);
  // The first 3 of the 6 bytes are "a\r\n", which already ends as asked, so nothing is added.
  replaceFileWithCopy(path, "data", fd, 3, "\r\n");
  ::close(fd);
  EXPECT_EQ(contentOf(path), "a\r\n");
  // A copy that cannot be made names the data file as the operator knows it.
  EXPECT_EQ(errorOf([&] { copy(base + "/none/data", source, "none/data"); }), "none/data: No such file or directory");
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
  copy(link, source);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(contentOf(target), "a\r\n");
  // Looked for beside the target and not beside the link, because a rename works only within one
  // file system.
  EXPECT_FALSE(fs::exists(target + ".wx42tmp"));

  const std::string fifo = base + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Held open for reading, so the copy's open does not wait for a reader.
  const int end = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(end, 0);
  copy(fifo, source);
  // Filled with zeros, so the three bytes received are a terminated string for the comparison
  // below.
  char received[16] = {};
  EXPECT_EQ(::read(end, received, sizeof received), 3);
  ::close(end);
  EXPECT_STREQ(received, "a\r\n");
  // A copy that replaced the FIFO by a new file would leave a regular file here.
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
}

// Two recorders on one file: the second learns at once who holds it, and a
// lock that has ended (its process died) is free again.
TEST_F(FilesTest, ALockedFileIsRefusedNamingItsHolder) {
  const std::string path = base + "/data";
  // The child sends one byte once it has the lock, and the parent's read waits for it, so the
  // attempts below cannot come too early.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The holder is a process of its own, so its number in the message differs from the caller's,
  // and it can be killed while it holds the lock.
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    LockedFile held = lockFile(path, kDataFile, "data");
    (void)::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char b;
  ASSERT_EQ(::read(ready[0], &b, 1), 1);
  EXPECT_EQ(errorOf([&] { lockFile(path, kDataFile, "data"); }), "data: in use by process " + std::to_string(holder));
  int who = 0;
  // Unlike lockFile(), this reports a held lock by its result and passes the holder's number out
  // through the last argument.
  EXPECT_FALSE(tryLockFile(path, kDataFile, "data", &who));
  EXPECT_EQ(who, holder);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // SIGKILL lets no destructor run, so the lock ends with the process alone; waitpid() has already
  // seen that end, and no retry is needed.
  EXPECT_TRUE(tryLockFile(path, kDataFile, "data"));
}

// A copy replaces the data file by a new file: the lock must go with it, or a
// second recorder could take the data file after the first copy.
TEST_F(FilesTest, TheLockGoesWithTheCopy) {
  const std::string path = base + "/data", source = base + "/ram";
  std::ofstream(source, std::ios::binary) << "a\r\n";
  // There is no data file yet, so taking the lock also makes an empty one, which the copy then
  // replaces.
  LockedFile held = lockFile(path, kDataFile, "data");
  const int fd = ::open(source.c_str(), O_RDONLY);
  replaceFileWithCopy(path, "data", fd, 3, "\r\n", &held);
  ::close(fd);
  EXPECT_TRUE(held.stillAtPath());
  // The lock now refers to the copy: the file first locked was empty, the new one has 3 bytes.
  EXPECT_EQ(held.size(), 3);
  // The attempt comes from the same process, and it is refused all the same.
  EXPECT_FALSE(tryLockFile(path, kDataFile, "data"));
}

TEST_F(FilesTest, LockedFilesMustBeOfTheirKind) {
  const std::string fifo = base + "/fifo", plain = base + "/plain", link = base + "/link";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(plain) << "x";
  fs::create_symlink(plain, link);
  struct Case {
    const char* what;
    std::string path;
    int kind;
    std::string error;  // empty: accepted
  };
  // All cases pass "f" as the name to show, so the messages start with it whatever the path. The
  // kind decides what is accepted: a data file may be a device or our own link, a RAM-drive file
  // may not, and an existing file is not made when it is missing.
  const Case cases[] = {
      {"FIFO as RAM-drive file", fifo, kRamDriveFile, "f: is not a regular file"},
      {"FIFO as data file", fifo, kDataFile, "f: is neither a regular file nor a device"},
      {"device as RAM-drive file", "/dev/null", kRamDriveFile, "f: is not a regular file"},
      {"device as data file", "/dev/null", kDataFile, ""},
      {"link as RAM-drive file", link, kRamDriveFile, "f: Too many levels of symbolic links"},
      {"our own link as data file", link, kDataFile, ""},
      {"missing leftover", base + "/none", kExistingFile, "f: No such file or directory"},
      {"missing RAM-drive file", base + "/new", kRamDriveFile, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error = "accepted";
    try {
      // Bounded: a FIFO that made open() wait would hang the test here.
      (void)lockFile(c.path, c.kind, "f");
    } catch (const PlatformError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error.empty() ? "accepted" : c.error);
  }
  // The last case made this file, and it must be readable and writable by its owner alone.
  EXPECT_EQ(fs::status(base + "/new").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FilesTest, ALinkOfAnotherUserIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link away";
  const std::string target = base + "/theirs", link = base + "/data";
  std::ofstream(target) << "x";
  fs::create_symlink(target, link);
  // lchown() changes the link itself; the target still belongs to us, so the refusal can only be
  // about the link's owner.
  ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
  EXPECT_EQ(errorOf([&] { lockFile(link, kDataFile, "data"); }), "data: is a symbolic link that belongs to another user");
}

TEST_F(FilesTest, MovedAsideToAFreeNameThatKeepsTheEnding) {
  struct Case {
    std::string name;
    std::vector<std::string> taken;
    std::string moved;
  };
  // The number goes before the ending and is the first one free: with -1 and -2 taken it is -3. A
  // dot in a directory's name starts no ending, so dir.d/plain becomes dir.d/plain-1.
  const Case cases[] = {
      {"26121319.dat", {}, "26121319-1.dat"},
      {"26121319.dat", {"26121319-1.dat", "26121319-2.dat"}, "26121319-3.dat"},
      {"plain", {}, "plain-1"},
      {"dir.d/plain", {}, "dir.d/plain-1"},
  };
  fs::create_directory(base + "/dir.d");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(base + "/" + c.name) << "lines";
    // The cases share one directory. The 26121319-1.dat that the first case leaves behind is
    // overwritten here by the second, which lists it as taken.
    for (const auto& t : c.taken) std::ofstream(base + "/" + t) << "other";
    EXPECT_EQ(moveAside(base + "/" + c.name, c.name), base + "/" + c.moved);
    EXPECT_EQ(contentOf(base + "/" + c.moved), "lines");
    EXPECT_FALSE(fs::exists(base + "/" + c.name));
    // Names already taken are passed over, and their files keep their content.
    for (const auto& t : c.taken) EXPECT_EQ(contentOf(base + "/" + t), "other");
  }
}

TEST_F(FilesTest, ComparedWithTheSource) {
  const std::string source = base + "/ram", path = base + "/data";
  std::ofstream(source, std::ios::binary) << "a\r\nb\r\n";
  const int fd = ::open(source.c_str(), O_RDONLY);
  struct Case {
    const char* what;
    std::optional<std::string> held;  // none: no file
    // prefix: what the file holds is how the source begins. whole: the file holds all of the
    // source.
    bool prefix, whole;
  };
  // A missing file counts like an empty one, which is the beginning of anything but never all of
  // these 6 bytes. A file of 9 bytes that starts with the whole source is neither, as it holds a
  // line the source lacks.
  const Case cases[] = {
      {"missing", std::nullopt, true, false}, {"empty", "", true, false},
      {"first line", "a\r\n", true, false},   {"all", "a\r\nb\r\n", true, true},
      {"other lines", "x\r\n", false, false}, {"more than the source", "a\r\nb\r\nc\r\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(path);
    if (c.held) std::ofstream(path, std::ios::binary) << *c.held;
    // One descriptor serves all cases without being rewound, so the answer must not depend on
    // where the comparison before left the read position.
    const Coverage got = compareWithFile(path, fd, 6);
    EXPECT_EQ(got.prefix, c.prefix);
    EXPECT_EQ(got.whole, c.whole);
  }
  ::close(fd);
}

TEST_F(FilesTest, ReplaceableIsCheckedWithoutLeavingAFile) {
  checkReplaceable(base + "/data", "data");
  EXPECT_TRUE(fs::is_empty(base));
  EXPECT_EQ(errorOf([&] { checkReplaceable(base + "/none/data", "none/data"); }),
            "none/data: No such file or directory");
  if (::geteuid() == 0) return;  // root writes everywhere
  fs::create_directory(base + "/locked");
  std::ofstream(base + "/locked/data") << "x";
  // The data file itself could still be written, but replacing it needs a new file in this
  // directory, and that takes write permission on the directory.
  fs::permissions(base + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(errorOf([&] { checkReplaceable(base + "/locked/data", "locked/data"); }), "locked/data: Permission denied");
  // Without write permission on the directory, TearDown() could not remove the file in it.
  fs::permissions(base + "/locked", fs::perms::owner_all);
}

}  // namespace
}  // namespace wx
