// POSIX side of the recording's files.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"

namespace wx {
namespace {

[[noreturn]] void fail(const std::string& path, int error) {
  throw PlatformError(path + ": " + std::strerror(error));
}

[[noreturn]] void fail(const std::string& path, const char* reason) { throw PlatformError(path + ": " + reason); }

// Owns a descriptor; close() reports its error, the destructor (reached only on
// an error already being reported) does not.
class Descriptor {
 public:
  Descriptor(const std::string& path, int flags, mode_t mode = 0) : path_(path) {
    do {
      fd_ = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) fail(path, errno);
  }
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  void writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        fail(path_, errno);
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Hands the rest of the file to f in blocks of at most 64 KiB.
  template <typename F>
  void forEachBlock(F&& f) {
    char buffer[65536];
    for (;;) {
      ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail(path_, errno);
      }
      if (n == 0) return;
      f(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
  }

  std::string readAll() {
    std::string content;
    forEachBlock([&](std::string_view block) { content.append(block); });
    return content;
  }

  void sync() {
    if (::fsync(fd_) != 0) fail(path_, errno);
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
    if (::close(fd) != 0 && errno != EINTR) fail(path_, errno);
  }

 private:
  std::string path_;
  int fd_ = -1;
};

std::string directoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string privateRamDriveFile(const std::string& base) {
  const uid_t uid = ::geteuid();
  const std::string dir = base + "/wx42-" + std::to_string(uid);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) fail(dir, errno);

  // Whatever already stands under our name must be our own private directory.
  struct stat st{};
  if (::lstat(dir.c_str(), &st) != 0) fail(dir, errno);
  if (S_ISLNK(st.st_mode)) fail(dir, "is a symbolic link, not a directory of our own");
  if (!S_ISDIR(st.st_mode)) fail(dir, "is not a directory");
  if (st.st_uid != uid) fail(dir, "belongs to another user");
  if (st.st_mode & (S_IWGRP | S_IWOTH)) fail(dir, "is writable by other users");
  return dir + "/temp";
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

std::string readFile(const std::string& path) {
  Descriptor file(path, O_RDONLY | O_NOFOLLOW);
  std::string content = file.readAll();
  file.close();
  return content;
}

namespace {

// The file a replace has to change: the user's link to a data file elsewhere
// is followed, so the link stays and its file gets the new content.
std::string replaceTarget(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;  // a dangling link is replaced by the file
  std::string target = resolved;
  std::free(resolved);
  return target;
}

// Fills a new file beside path, flushes it to disk and renames it over path.
template <typename Fill>
void replaceWith(const std::string& named, Fill fill) {
  const std::string path = replaceTarget(named);
  // A device or a FIFO is written in place: renaming over it would put a
  // plain file where the device was.
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    Descriptor file(path, O_WRONLY | O_TRUNC);
    fill(file);
    file.close();
    return;
  }
  // A copy left by a crash in the middle of an earlier replace is stale.
  const std::string fresh = path + ".wx42tmp";
  if (::unlink(fresh.c_str()) != 0 && errno != ENOENT) fail(fresh, errno);
  try {
    Descriptor file(fresh, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    fill(file);
    file.sync();
    file.close();
    if (::rename(fresh.c_str(), path.c_str()) != 0) fail(path, errno);
  } catch (...) {
    ::unlink(fresh.c_str());
    throw;
  }
  // Makes the rename itself durable.
  const std::string dir = directoryOf(path);
  Descriptor directory(dir, O_RDONLY | O_DIRECTORY);
  directory.sync();
  directory.close();
}

}  // namespace

void replaceFile(const std::string& path, std::string_view bytes) {
  replaceWith(path, [&](Descriptor& file) { file.writeAll(bytes); });
}

void replaceFileWithCopy(const std::string& path, const std::string& source, std::string_view ending) {
  // Opened first, so a missing source leaves path as it is.
  Descriptor in(source, O_RDONLY | O_NOFOLLOW);
  replaceWith(path, [&](Descriptor& out) {
    std::string tail;  // the last bytes copied, as many as ending has
    bool empty = true;
    in.forEachBlock([&](std::string_view block) {
      out.writeAll(block);
      empty = false;
      tail.append(block.substr(block.size() - std::min(block.size(), ending.size())));
      if (tail.size() > ending.size()) tail.erase(0, tail.size() - ending.size());
    });
    if (!empty && tail != ending) out.writeAll(ending);
  });
  in.close();
}

}  // namespace wx
