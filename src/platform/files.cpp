// POSIX side of the recording's files.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

  std::string readAll() {
    std::string content;
    char buffer[65536];
    for (;;) {
      ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail(path_, errno);
      }
      if (n == 0) return content;
      content.append(buffer, static_cast<std::size_t>(n));
    }
  }

  void sync() {
    if (::fsync(fd_) != 0) fail(path_, errno);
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
  file.writeAll(bytes);
  file.close();
}

std::string readFile(const std::string& path) {
  Descriptor file(path, O_RDONLY | O_NOFOLLOW);
  std::string content = file.readAll();
  file.close();
  return content;
}

void replaceFile(const std::string& path, std::string_view bytes) {
  // A copy left by a crash in the middle of an earlier replace is stale.
  const std::string fresh = path + ".wx42tmp";
  if (::unlink(fresh.c_str()) != 0 && errno != ENOENT) fail(fresh, errno);
  try {
    Descriptor file(fresh, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    file.writeAll(bytes);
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

}  // namespace wx
