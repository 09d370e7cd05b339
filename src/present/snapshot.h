// Pictures of the screen model for scripts and tests: a PNG of what a person
// would see, or the text cells as UTF-8 lines.
#pragma once

#include <string>

#include "screen/console.h"
#include "screen/raster.h"

namespace wx {

// Text snapshot when path ends in ".txt", otherwise PNG. Written by replaceFile
// (os/files.h): a reader never sees half of it, and a link at path is followed.
// Throws PlatformError "<path>: <reason>".
void writeSnapshot(const Console& console, const std::string& path);

// The bytes writeSnapshot writes to path: the text snapshot when path ends in
// ".txt", otherwise the PNG. Throws PlatformError "<path>: <reason>".
std::string snapshotBytes(const Console& console, const std::string& path);

// The path of the n-th snapshot of a series: "-NNN" before the ending of the
// file's name ("s.txt", 7 -> "s-007.txt"), so every screen of a run is kept.
std::string numberedSnapshotPath(const std::string& path, int n);

// One line per screen row, each the row's characters in UTF-8 without trailing
// blanks, ended by LF. On the graphics screen a cell shows its character only
// while no drawing has covered it since it was printed.
std::string snapshotText(const Console& console);

// The picture of the PNG snapshot: the screen (see drawScreen) with blinking
// text shown steadily, and no cursor.
ScreenImage snapshotImage(const Console& console);

// The picture as a PNG file's bytes, appended to out. Returns libpng's message,
// or nullptr on success. Safe on any thread: it reads only the picture.
const char* encodePng(std::string& out, const ScreenImage& image);

}  // namespace wx
