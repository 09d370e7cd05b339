// Line input on the console, as the dialog and the restart prompt use it.
//
// A line is typed at the cursor and echoed there; Backspace edits it; Enter ends
// it and leaves the cursor behind the echo. The ask functions write the prompt
// (and "? " where asked), read the answer and put the cursor at column 1 of the
// next row. A refused answer gets a line break, "Korrigieren Sie die Eingabe", a
// line break, and the prompt again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/keyboard.h"

namespace wx {

std::string readLine(Console& console, Keyboard& keyboard);

// Blanks around the answer dropped; refused when it has a comma outside double quotes.
std::string askText(Console& console, Keyboard& keyboard, std::string_view prompt, bool questionMark);
// An empty answer reads 0; refused unless it is exactly one number.
float askNumber(Console& console, Keyboard& keyboard, std::string_view prompt, bool questionMark);

// The parsing rules alone; nullopt means refused.
std::optional<std::string> parseTextAnswer(std::string_view line);
std::optional<float> parseNumberAnswer(std::string_view line);

}  // namespace wx
