// POSIX side of the programs' files.
#include "os/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

#include "base/errors.h"
#include "text/number_text.h"
#include "os/signals.h"

namespace wx {
namespace {

[[noreturn]] void fail(const std::string& path, int error) {
  throw PlatformError(path + ": " + std::strerror(error));
}

[[noreturn]] void fail(const std::string& path, const char* reason) { throw PlatformError(path + ": " + reason); }

// Opens without waiting: a FIFO or a terminal would otherwise hold open() until
// someone is at its other end, and no signal could end the program meanwhile.
// Once open, the file is switched back to ordinary blocking writes.
int openNow(const std::string& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 && (flags & O_NONBLOCK) == 0) {
    const int now = ::fcntl(fd, F_GETFL);
    if (now >= 0) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
  }
  return fd;
}

void writeAllTo(int fd, std::string_view bytes, const std::string& shown) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(shown, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Owns a descriptor; close() reports its error, the destructor (reached only on
// an error already being reported) does not. Errors name `shown`.
class Descriptor {
 public:
  Descriptor(const std::string& path, int flags, mode_t mode = 0, std::string shown = {})
      : shown_(shown.empty() ? path : std::move(shown)) {
    fd_ = openNow(path, flags, mode);
    if (fd_ < 0) fail(shown_, errno);
  }
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int fd() const { return fd_; }

  void writeAll(std::string_view bytes) { writeAllTo(fd_, bytes, shown_); }

  // Hands the rest of the file to f in blocks of at most 64 KiB.
  template <typename F>
  void forEachBlock(F&& f) {
    char buffer[65536];
    for (;;) {
      ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0) {
        if (errno != EINTR) fail(shown_, errno);
        throwIfStopRequested();  // Ctrl-C while a FIFO's writer keeps silent
        continue;
      }
      if (n == 0) return;
      if (!f(std::string_view(buffer, static_cast<std::size_t>(n)))) return;
    }
  }

  void sync() {
    if (::fsync(fd_) != 0) fail(shown_, errno);
  }

  // The end of the file, where an append begins; -1 where there is none.
  off_t end() const { return ::lseek(fd_, 0, SEEK_END); }

  // Takes back a write that failed part way, so no torn line stays behind.
  void cutBackTo(off_t size) noexcept {
    if (size >= 0) (void)::ftruncate(fd_, size);
  }

  // Some file systems report a failed write only here (NFS, quotas).
  void close() {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) fail(shown_, errno);
  }

 private:
  std::string shown_;
  int fd_ = -1;
};

// Hands the first length bytes of the file behind fd to f, block by block.
template <typename F>
void forEachBlockOf(int fd, off_t length, const std::string& shown, F&& f) {
  char buffer[65536];
  off_t at = 0;
  while (at < length) {
    const auto want = static_cast<std::size_t>(std::min<off_t>(length - at, sizeof buffer));
    ssize_t n = ::pread(fd, buffer, want, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(shown, errno);
    }
    if (n == 0) fail(shown, "ended before its known size");
    if (!f(std::string_view(buffer, static_cast<std::size_t>(n)))) return;
    at += n;
  }
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The process that holds a lock on the file behind fd, from the kernel's table
// of locks; 0 when it cannot be told.
int lockHolder(int fd) {
  struct stat st{};
  if (::fstat(fd, &st) != 0) return 0;
  char want[64];
  std::snprintf(want, sizeof want, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    // "1: FLOCK  ADVISORY  WRITE 1234 00:1a:5678 0 EOF"; waiters carry "->".
    std::istringstream fields(line);
    std::string number, type, advisory, access, pid, where;
    fields >> number >> type >> advisory >> access >> pid >> where;
    if (type != "FLOCK" || where != want) continue;
    const auto holder = parseWholeNumber(pid, 1, std::numeric_limits<pid_t>::max());
    if (holder && *holder != ::getpid()) return static_cast<int>(*holder);
  }
  return 0;
}

std::string checkedPrivateDirectory(const std::string& dir) {
  struct stat st{};
  if (::lstat(dir.c_str(), &st) != 0) fail(dir, errno);
  if (S_ISLNK(st.st_mode)) fail(dir, "is a symbolic link, not a directory of our own");
  if (!S_ISDIR(st.st_mode)) fail(dir, "is not a directory");
  if (st.st_uid != ::geteuid()) fail(dir, "belongs to another user");
  if ((st.st_mode & 0777) != 0700) fail(dir, "is open to other users (it must have mode 0700)");
  return dir;
}

std::string privateDirectoryName(const std::string& base) { return base + "/wx42-" + std::to_string(::geteuid()); }

}  // namespace

std::string privateRamDriveDirectory(const std::string& base) {
  const std::string dir = privateDirectoryName(base);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) fail(dir, errno);
  // Whatever already stands under our name must be our own private directory.
  return checkedPrivateDirectory(dir);
}

std::string existingPrivateRamDriveDirectory(const std::string& base) {
  const std::string dir = privateDirectoryName(base);
  try {
    return checkedPrivateDirectory(dir);
  } catch (const PlatformError&) {
    return {};
  }
}

void writeFile(const std::string& path, std::string_view bytes, FileWrite mode, Links links) {
  int flags = O_WRONLY | O_CREAT | (mode == FileWrite::Create ? O_TRUNC : O_APPEND);
  if (links == Links::Refuse) flags |= O_NOFOLLOW;
  Descriptor file(path, flags, 0666);
  const off_t before = file.end();
  try {
    file.writeAll(bytes);
  } catch (...) {
    file.cutBackTo(before);
    throw;
  }
  file.close();
}

namespace {

// The whole file, refused with tooLarge as soon as one byte more than limit has
// come: the size is not known up front for a device or a pipe, and a link to
// /dev/zero never ends.
std::string readWhole(const std::string& path, Links links, std::size_t limit, const char* tooLarge) {
  Descriptor file(path, O_RDONLY | (links == Links::Refuse ? O_NOFOLLOW : 0));
  struct stat st{};
  if (::fstat(file.fd(), &st) != 0) fail(path, errno);
  if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > limit) fail(path, tooLarge);
  std::string content;
  file.forEachBlock([&](std::string_view block) {
    content.append(block.substr(0, limit + 1 - content.size()));
    return content.size() <= limit;
  });
  if (content.size() > limit) fail(path, tooLarge);
  file.close();
  return content;
}

}  // namespace

std::string readFile(const std::string& path, Links links, std::size_t limit) {
  return readWhole(path, links, limit, "too large");
}

std::string readStationFile(const std::string& path, Links links) {
  return readWhole(path, links, std::size_t{1} << 20, "larger than 1 MB, not a station file");
}

// ---------------------------------------------------------------- locks

LockedFile::~LockedFile() { release(); }

LockedFile::LockedFile(LockedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), follow_(other.follow_) {}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    follow_ = other.follow_;
  }
  return *this;
}

void LockedFile::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void LockedFile::adopt(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

off_t LockedFile::size() const {
  struct stat st{};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

bool LockedFile::stillAtPath() const {
  struct stat open{}, named{};
  if (fd_ < 0 || ::fstat(fd_, &open) != 0) return false;
  const int r = follow_ ? ::stat(path_.c_str(), &named) : ::lstat(path_.c_str(), &named);
  return r == 0 && sameFile(open, named);
}

void LockedFile::append(std::string_view bytes, const std::string& shown) {
  const off_t before = size();
  try {
    writeAllTo(fd_, bytes, shown);
  } catch (...) {
    if (before >= 0) (void)::ftruncate(fd_, before);
    throw;
  }
}

void LockedFile::empty(const std::string& shown) {
  if (::ftruncate(fd_, 0) != 0) fail(shown, errno);
}

void LockedFile::removeIfEmpty() {
  if (held() && size() == 0 && stillAtPath()) ::unlink(path_.c_str());
}

std::optional<LockedFile> tryLockFile(const std::string& path, int kind, const std::string& shown, int* holder) {
  if (holder) *holder = 0;
  int flags = 0;
  mode_t mode = 0;
  bool follow = false;
  switch (kind) {
    case kRamDriveFile:
      flags = O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW;
      mode = 0600;
      break;
    case kDataFile: {
      flags = O_WRONLY | O_CREAT | O_APPEND;
      mode = 0666;
      follow = true;
      // A link planted by someone else (in a shared directory) must not steer
      // our lines into a file of theirs.
      struct stat link{};
      if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && link.st_uid != ::geteuid()) {
        fail(shown, "is a symbolic link that belongs to another user");
      }
      break;
    }
    default:
      flags = O_RDONLY | O_NOFOLLOW;
      break;
  }
  // Told apart before the open, which a FIFO without a reader would refuse
  // with a reason that says nothing to the operator.
  struct stat before{};
  if ((follow ? ::stat(path.c_str(), &before) : ::lstat(path.c_str(), &before)) == 0 &&
      (S_ISFIFO(before.st_mode) || S_ISSOCK(before.st_mode))) {
    fail(shown, kind == kDataFile ? "is neither a regular file nor a device" : "is not a regular file");
  }
  // Someone may replace the file between our open and our lock; the lock is
  // good only on the file that path names afterwards.
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int fd = openNow(path, flags, mode);
    if (fd < 0) fail(shown, errno);
    LockedFile file(fd, path, follow);
    struct stat st{};
    if (::fstat(fd, &st) != 0) fail(shown, errno);
    const bool device = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
    if (!S_ISREG(st.st_mode) && !(kind == kDataFile && device)) {
      fail(shown, kind == kDataFile ? "is neither a regular file nor a device" : "is not a regular file");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) fail(shown, errno);
      if (holder) *holder = lockHolder(fd);
      return std::nullopt;
    }
    if (file.stillAtPath()) return file;
  }
  fail(shown, "keeps being replaced by another process");
}

LockedFile lockFile(const std::string& path, int kind, const std::string& shown) {
  int holder = 0;
  auto file = tryLockFile(path, kind, shown, &holder);
  if (!file) {
    fail(shown, holder > 0 ? ("in use by process " + std::to_string(holder)).c_str()
                           : "in use by another process");
  }
  return std::move(*file);
}

// ---------------------------------------------------------------- replacing

std::string moveAside(const std::string& path, const std::string& shown) {
  const auto slash = path.rfind('/');
  const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  auto dot = path.rfind('.');
  if (dot == std::string::npos || dot <= nameAt) dot = path.size();
  const std::string stem = path.substr(0, dot), ending = path.substr(dot);
  for (int n = 1; n < 10000; ++n) {
    const std::string free = stem + "-" + std::to_string(n) + ending;
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, free.c_str(), RENAME_NOREPLACE) == 0) return free;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) fail(shown, errno);
    // A file system without a rename that refuses to overwrite: a new link
    // refuses just as well.
    if (::link(path.c_str(), free.c_str()) != 0) {
      if (errno == EEXIST) continue;
      fail(shown, errno);
    }
    if (::unlink(path.c_str()) != 0) fail(shown, errno);
    return free;
  }
  fail(shown, "no free name to move it aside");
}

std::string directoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string currentDirectory() {
  char* dir = ::get_current_dir_name();
  std::string text = dir ? dir : "?";
  std::free(dir);
  return text;
}

void enterDirectory(const std::string& path) {
  if (::chdir(path.c_str()) != 0) throw PlatformError(path + ": " + std::strerror(errno));
}

bool pathExists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

std::size_t countLines(int fd, off_t length) {
  std::size_t n = 0;
  forEachBlockOf(fd, length, "file", [&](std::string_view block) {
    n += static_cast<std::size_t>(std::count(block.begin(), block.end(), '\n'));
    return true;
  });
  return n;
}

std::string linkTarget(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;  // a dangling link is replaced by the file
  std::string target = resolved;
  std::free(resolved);
  return target;
}

namespace {

std::string freshName(const std::string& path) { return path + ".wx42tmp"; }

// Fills a new file beside path, flushes it to disk and renames it over path.
template <typename Fill>
void replaceWith(const std::string& named, const std::string& shown, LockedFile* lock, Fill fill) {
  const std::string path = linkTarget(named);
  // A device or a FIFO is written in place: renaming over it would put a
  // plain file where the device was.
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    Descriptor file(path, O_WRONLY | O_TRUNC, 0, shown);
    fill(file);
    file.close();
    return;
  }
  // A copy left by a crash in the middle of an earlier replace is stale.
  const std::string fresh = freshName(path);
  if (::unlink(fresh.c_str()) != 0 && errno != ENOENT) fail(shown, errno);
  int newLock = -1;
  try {
    Descriptor file(fresh, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666, shown);
    fill(file);
    file.sync();
    if (lock != nullptr) {
      // Locked before it takes path's place: another recorder that opens path
      // finds it locked at every moment.
      newLock = ::dup(file.fd());
      if (newLock < 0 || ::flock(newLock, LOCK_EX | LOCK_NB) != 0) fail(shown, errno);
    }
    file.close();
    if (::rename(fresh.c_str(), path.c_str()) != 0) fail(shown, errno);
  } catch (...) {
    if (newLock >= 0) ::close(newLock);
    ::unlink(fresh.c_str());
    throw;
  }
  if (lock != nullptr) lock->adopt(newLock);
  // Makes the rename itself durable.
  Descriptor directory(directoryOf(path), O_RDONLY | O_DIRECTORY, 0, shown);
  directory.sync();
  directory.close();
}

}  // namespace

void checkReplaceable(const std::string& path, const std::string& shown) {
  const std::string target = linkTarget(path);
  struct stat st{};
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return;  // written in place
  const std::string fresh = freshName(target);
  if (::unlink(fresh.c_str()) != 0 && errno != ENOENT) fail(shown, errno);
  Descriptor file(fresh, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, shown);
  file.close();
  if (::unlink(fresh.c_str()) != 0) fail(shown, errno);
}

Coverage compareWithFile(const std::string& path, int sourceFd, off_t length) {
  Coverage result;
  std::string held;
  try {
    held = readFile(linkTarget(path), Links::Refuse, static_cast<std::size_t>(length) + 1);
  } catch (const PlatformError&) {
    // Missing, or longer than the source: in both cases not a part of it.
    struct stat st{};
    result.prefix = ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
    return result;
  }
  if (static_cast<off_t>(held.size()) > length) return result;
  bool same = true;
  std::size_t at = 0;
  forEachBlockOf(sourceFd, std::min<off_t>(length, static_cast<off_t>(held.size())), path,
                 [&](std::string_view block) {
                   same = held.compare(at, block.size(), block) == 0;
                   at += block.size();
                   return same;
                 });
  result.prefix = same;
  result.whole = same && static_cast<off_t>(held.size()) == length;
  return result;
}

void replaceFile(const std::string& path, std::string_view bytes) {
  replaceWith(path, path, nullptr, [&](Descriptor& file) { file.writeAll(bytes); });
}

void replaceFileWithCopy(const std::string& path, const std::string& shown, int sourceFd, off_t length,
                         std::string_view ending, LockedFile* lock) {
  replaceWith(path, shown, lock, [&](Descriptor& out) {
    std::string tail;  // the last bytes copied, as many as ending has
    forEachBlockOf(sourceFd, length, shown, [&](std::string_view block) {
      out.writeAll(block);
      tail.append(block.substr(block.size() - std::min(block.size(), ending.size())));
      if (tail.size() > ending.size()) tail.erase(0, tail.size() - ending.size());
      return true;
    });
    if (length > 0 && tail != ending) out.writeAll(ending);
  });
}

}  // namespace wx
