// Every file of the programs at the level of the operating system: the
// station's own files read whole, the private directory that holds the RAM-drive
// files, single writes, locks that keep two recorders apart, and a replace that
// never leaves a half-written file behind. Where a path is opened the caller
// says whether a symbolic link there may be followed.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace wx {

// The private directory of this user's RAM-drive files, "<base>/wx42-<uid>",
// made with mode 0700 when it is missing. It is used only when it is a real
// directory (not a symbolic link) owned by this user with mode 0700, so no other
// user can read, redirect or replace what is written there; otherwise
// PlatformError.
std::string privateRamDriveDirectory(const std::string& base = "/dev/shm");

// The same directory when it is there and fit for use, without making it; empty
// otherwise.
std::string existingPrivateRamDriveDirectory(const std::string& base = "/dev/shm");

enum class FileWrite {
  Create,  // create the file or empty it
  Append,  // add at its end, creating it when missing
};

enum class Links {
  Refuse,  // a symbolic link at the path is an error (files in shared places)
  Follow,  // the user's own files, which may well be links to another disk
};

// Opens path for this one write, writes bytes and closes it. Throws PlatformError
// "<path>: <reason>", also when the data only fails to reach the file at its close.
// A write that fails part way is taken back, so no torn line stays behind.
void writeFile(const std::string& path, std::string_view bytes, FileWrite mode, Links links);

// The whole content of a file, at most limit bytes. Opened without waiting: a
// FIFO without a writer reads as empty instead of holding the program up, one
// whose writer is there is read until the writer closes it. Throws PlatformError
// "<path>: <reason>", "<path>: too large" past limit.
std::string readFile(const std::string& path, Links links, std::size_t limit);

// A file of the station (configuration, calibration table, answers), read as
// readFile reads it. The station's files hold a few hundred numbers or lines, so
// one past 1 MB (a device such as /dev/zero included: no more than that is read)
// was named by mistake: PlatformError "<path>: larger than 1 MB, not a station
// file".
std::string readStationFile(const std::string& path, Links links);

// A file held open under an exclusive lock (flock) for as long as this object
// lives. The lock belongs to the open file, so descriptors of the same file
// opened and closed elsewhere leave it alone; it ends with the process, so a
// recorder that dies frees its files.
class LockedFile {
 public:
  LockedFile() = default;
  ~LockedFile();
  LockedFile(LockedFile&& other) noexcept;
  LockedFile& operator=(LockedFile&& other) noexcept;
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  int fd() const { return fd_; }
  // The path it was opened by.
  const std::string& path() const { return path_; }
  bool held() const { return fd_ >= 0; }
  // The file's size now; -1 when it cannot be told.
  off_t size() const;
  // Whether path still names this very file (not removed, renamed or replaced).
  bool stillAtPath() const;
  // Appends bytes; a write that fails part way is taken back. Throws
  // PlatformError "<shown>: <reason>".
  void append(std::string_view bytes, const std::string& shown);
  // Empties the file.
  void empty(const std::string& shown);
  // Removes the file from its path when it is still there and holds nothing:
  // a file made for a run that never wrote a line goes again.
  void removeIfEmpty();
  // Ends the lock and closes the file.
  void release();

  // Takes over fd, an open file that already carries the lock, in place of the
  // one held now (whose lock ends).
  LockedFile(int fd, std::string path, bool followLinks) : fd_(fd), path_(std::move(path)), follow_(followLinks) {}
  void adopt(int fd);

 private:
  int fd_ = -1;
  std::string path_;
  bool follow_ = false;
};

// What a locked file may be, and how it is opened. Every open is made without
// waiting, so a FIFO can never hold the program up.
enum LockKind : int {
  // A RAM-drive file: a regular file, never through a link, created (0600)
  // when missing, read and appended to.
  kRamDriveFile = 1,
  // The user's data file: a regular file or a device named on purpose (not a
  // FIFO), created when missing; a symbolic link is followed only when it
  // belongs to the user.
  kDataFile = 2,
  // A file that must be there already: a regular file, never through a link,
  // opened for reading.
  kExistingFile = 3,
};

// Opens path as kind says and takes its lock without waiting. Returns nothing
// when another process holds the lock; *holder then tells its process id (0 when
// unknown). Throws PlatformError "<shown>: <reason>" when the file cannot be
// opened or is of the wrong kind.
std::optional<LockedFile> tryLockFile(const std::string& path, int kind, const std::string& shown,
                                      int* holder = nullptr);

// As tryLockFile; a lock held elsewhere is PlatformError
// "<shown>: in use by process <pid>".
LockedFile lockFile(const std::string& path, int kind, const std::string& shown);

// The directory part of path: "." for a bare name, "/" for one in the root.
std::string directoryOf(const std::string& path);

// The process's current directory, "?" when it cannot be told.
std::string currentDirectory();

// Makes path the current directory. Throws PlatformError "<path>: <reason>".
void enterDirectory(const std::string& path);

// Whether anything, a dangling symbolic link included, is at path.
bool pathExists(const std::string& path);

// Where path leads: the file behind a symbolic link (the user's link to a data
// file elsewhere), or path itself.
std::string linkTarget(const std::string& path);

// The line ends (LF) among the first length bytes of the file behind fd.
std::size_t countLines(int fd, off_t length);

// Renames path to a free name beside it that keeps its ending ("a.dat" becomes
// "a-1.dat", "a-2.dat", ...), never over an existing file. Returns the new path.
// Throws PlatformError "<shown>: <reason>".
std::string moveAside(const std::string& path, const std::string& shown);

// Makes and removes the file a replace of path would write first, so a
// directory that cannot take it shows now rather than at the first copy.
// Throws PlatformError "<shown>: <reason>".
void checkReplaceable(const std::string& path, const std::string& shown);

// Whether the first length bytes of the file behind sourceFd are the whole
// content of path (true also when path holds nothing or is missing, false when it
// holds something else), and whether path holds them all already.
struct Coverage {
  bool prefix = false;  // path holds a beginning of the source (or nothing)
  bool whole = false;   // path holds exactly the source
};
Coverage compareWithFile(const std::string& path, int sourceFd, off_t length);

// Writes bytes to a new file beside path, flushes it to disk and renames it over
// path, so that path holds at every moment either its old content or the new one,
// whole. Only for the user's own files: a symbolic link at path is followed and
// kept; a device is written in place. Throws PlatformError naming path; path is
// then unchanged.
void replaceFile(const std::string& path, std::string_view bytes);

// As replaceFile, with the first length bytes of the file behind sourceFd, read
// block by block: a file of any size is copied in a small, fixed amount of
// memory. A non-empty content that does not end with `ending` gets it appended.
// When lock holds path's file, the lock moves to the new file before it takes
// path's place, so path is never without its lock. Errors name shown.
void replaceFileWithCopy(const std::string& path, const std::string& shown, int sourceFd, off_t length,
                         std::string_view ending, LockedFile* lock = nullptr);

}  // namespace wx
