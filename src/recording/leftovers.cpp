// Finding and recovering what recorders that died left on the RAM drive.
#include "recording/leftovers.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "base/errors.h"
#include "os/files.h"

namespace wx {
namespace {

constexpr const char* kNoteEnding = ".datafile";
constexpr const char* kNoteHead = "wx42 RAM-drive file, lines for\n";

struct Leftover {
  std::string ram;   // the RAM-drive file
  std::string note;  // the note beside it
  std::string data;  // absolute path of its data file
};

bool endsWith(const std::string& s, const std::string& ending) {
  return s.size() > ending.size() && s.compare(s.size() - ending.size(), ending.size(), ending) == 0;
}

// The notes in directory that are ours: regular files of this user, not links,
// that begin as a note does. Anything else is none of our business.
std::vector<Leftover> findLeftovers(const std::string& directory) {
  std::vector<Leftover> found;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!endsWith(name, kNoteEnding)) continue;
    const std::string note = directory + "/" + name;
    struct stat st{};
    if (::lstat(note.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    std::string text;
    try {
      text = readFile(note, Links::Refuse, 8192);
    } catch (const PlatformError&) {
      continue;
    }
    if (text.rfind(kNoteHead, 0) != 0) continue;
    std::string data = text.substr(std::char_traits<char>::length(kNoteHead));
    if (const auto end = data.find('\n'); end != std::string::npos) data.resize(end);
    if (data.empty() || data[0] != '/') continue;
    found.push_back({note.substr(0, note.size() - std::char_traits<char>::length(kNoteEnding)), note, data});
  }
  ::closedir(dir);
  return found;
}

bool sameFile(int fd, const std::string& path) {
  struct stat a{}, b{};
  return fd >= 0 && ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

bool isDevice(int fd) {
  struct stat st{};
  return ::fstat(fd, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode));
}

// Recovers one leftover. Returns a notice, or nothing when there was nothing to
// tell.
void recoverOne(const Leftover& left, RunFiles* own, bool afterRestart, std::vector<std::string>& notices) {
  const bool ownRam = own != nullptr && own->ram.held() && sameFile(own->ram.fd(), left.ram);
  std::optional<LockedFile> theirRam;
  LockedFile* ram = nullptr;
  if (ownRam) {
    ram = &own->ram;
  } else {
    struct stat st{};
    if (::lstat(left.ram.c_str(), &st) != 0 && errno == ENOENT) {
      ::unlink(left.note.c_str());  // a note whose file is gone has nothing to recover
      return;
    }
    theirRam = tryLockFile(left.ram, kExistingFile, left.ram);
    if (!theirRam) return;  // its recorder is alive and holds it
    ram = &*theirRam;
  }

  const off_t size = ram->size();
  const std::size_t lines = size > 0 ? countLines(ram->fd(), size) : 0;
  auto done = [&] {
    if (!ownRam) ::unlink(left.ram.c_str());
    ::unlink(left.note.c_str());
  };
  if (size <= 0) return done();

  const bool ownData = own != nullptr && own->data.held() && sameFile(own->data.fd(), left.data);
  std::optional<LockedFile> theirData;
  LockedFile* data = nullptr;
  try {
    if (ownData) {
      data = &own->data;
    } else {
      int holder = 0;
      theirData = tryLockFile(left.data, kDataFile, left.data, &holder);
      if (!theirData) {
        notices.push_back(linesText(lines) + " of an earlier run for " + left.data + " stay in " + left.ram +
                          ": the data file is in use by " +
                          // 0: the kernel's table of locks is hidden (the service's ProcSubset=pid)
                          (holder ? "process " + std::to_string(holder) : std::string("another process")));
        return;
      }
      data = &*theirData;
    }
    std::string moved;
    if (!isDevice(data->fd())) {
      const Coverage held = compareWithFile(left.data, ram->fd(), size);
      if (held.whole) return done();
      // Lines that are not the beginning of these belong to someone else; what
      // is not data lines at all is not ours to move.
      if (!held.prefix) {
        if (!holdsDataLines(left.data)) {
          throw PlatformError(left.data + ": holds something other than data lines: it is neither moved aside nor written over");
        }
        moved = moveAside(linkTarget(left.data), left.data);
      }
    }
    replaceFileWithCopy(left.data, left.data, ram->fd(), size, "\r\n", data);
    std::string notice = "recovered " + linesText(lines) + " of an earlier run into " + left.data;
    if (!moved.empty()) notice += " (what it held before is now " + moved + ")";
    notices.push_back(notice);
  } catch (const PlatformError& e) {
    const std::string what =
        std::string(e.what()) + " (recovering " + linesText(lines) + " of an earlier run; they stay in " + left.ram + ")";
    if (ownRam || ownData || !afterRestart) throw PlatformError(what);
    notices.push_back(what);
    return;
  }
  done();
}

}  // namespace

std::string absoluteDataPath(const std::string& dataFileName) {
  return std::filesystem::absolute(dataFileName).lexically_normal().string();
}

std::string leftoverNoteOf(const std::string& ramDriveFile) { return ramDriveFile + kNoteEnding; }

void writeLeftoverNote(const RunFiles& files) {
  writeFile(files.leftoverNote, std::string(kNoteHead) + absoluteDataPath(files.dataName) + "\n", FileWrite::Create,
            Links::Refuse);
}

void keepForNextStart(RunFiles& f) {
  const std::string directory =
      f.place.path.empty() ? privateRamDriveDirectory(f.place.base) : directoryOf(f.place.path);
  // Beside the RAM-drive file a run of this data file would use, never that
  // file itself: it may still be another's, changed under this run.
  const std::string name = defaultRamDriveFile(directory, f.dataName) + "-held";
  LockedFile kept = lockFile(name, kRamDriveFile, name);
  kept.empty(name);
  // A leftover is the whole run: the lines on disk first, read from the file
  // this run holds (also when its disk has gone away for now).
  kept.append(readOpenFile(f.data.fd(), f.dataName) + f.heldBack, name);
  f.keptIn = name;
  f.leftoverNote = leftoverNoteOf(name);
  writeLeftoverNote(f);
}

void recoverLeftovers(const std::string& directory, RunFiles* own, bool afterRestart,
                      std::vector<std::string>& notices) {
  for (const Leftover& left : findLeftovers(directory)) recoverOne(left, own, afterRestart, notices);
}

}  // namespace wx
