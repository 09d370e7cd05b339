// Files of the recording at the level of the operating system: the private
// directory that holds the RAM-drive file, single writes that never follow a
// symbolic link, and a replace that never leaves a half-written file behind.
#pragma once

#include <string>
#include <string_view>

namespace wx {

// The RAM-drive file of this user, "<base>/wx42-<uid>/temp". The directory is
// made with mode 0700 when it is missing. It is used only when it is a real
// directory (not a symbolic link) owned by this user and not writable by anyone
// else, so no other user can redirect or replace what is written there;
// otherwise PlatformError.
std::string privateRamDriveFile(const std::string& base = "/dev/shm");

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
void writeFile(const std::string& path, std::string_view bytes, FileWrite mode, Links links = Links::Refuse);

// The whole content of a file (not followed through a symbolic link). Throws
// PlatformError "<path>: <reason>".
std::string readFile(const std::string& path);

// Writes bytes to a new file beside path, flushes it to disk and renames it over
// path, so that path holds at every moment either its old content or the new one,
// whole. Throws PlatformError naming the file that failed; path is then unchanged.
void replaceFile(const std::string& path, std::string_view bytes);

// As replaceFile, with the content of the file source (not followed through a
// symbolic link), read block by block: a file of any size is copied in a small,
// fixed amount of memory. A non-empty content that does not end with `ending`
// gets it appended. Throws PlatformError naming the file that failed; path is
// then unchanged.
void replaceFileWithCopy(const std::string& path, const std::string& source, std::string_view ending);

}  // namespace wx
