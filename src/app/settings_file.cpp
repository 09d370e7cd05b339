/*
 * Turns the text of a settings file into answers and options, then plays the answers back to the
 * set-up dialog. parseSettings takes the text line by line: a key that belongs to a question has
 * its value checked and stored as text to type, and another known key goes through applySetting
 * into the options. The first line that fails throws, so a SettingsFile that is returned has
 * passed every check. SettingsAnswers only refers to that object and looks answers up by key, so
 * the SettingsFile must outlive it.
 */
#include "app/settings_file.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "base/errors.h"
#include "os/files.h"
#include "screen/cp437.h"
#include "text/item_reader.h"

namespace wx {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The UTF-8 of the file as the screen's code page 437; nullopt for a
// character the code page lacks (or bytes that are no UTF-8).
std::optional<std::string> toCp437(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    const Utf8Char c = decodeUtf8(utf8);
    if (c.kind != Utf8Char::Kind::Whole) return std::nullopt;
    const std::optional<std::uint8_t> byte = unicodeToCp437(c.codePoint);
    // Control codes are refused along with missing characters, as the result is to be typed. An
    // "é", two bytes in UTF-8, passes as the single byte 130.
    if (!byte || *byte < 32) return std::nullopt;
    out += static_cast<char>(*byte);
    utf8.remove_prefix(c.length);
  }
  return out;
}

struct Line {
  std::string key;
  std::string value;
};

// One line of the file: "key = value" (line), a comment or a blank line
// (neither), or something else (why).
struct Split {
  std::optional<Line> line;
  std::string why;
};

Split splitLine(std::string_view text) {
  text = trimBlanks(text);
  if (text.empty() || text.front() == '#') return {};
  // The first "=" divides, so later ones belong to the value: "com1 = /dev/a=b" gives "/dev/a=b".
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) return {{}, "not key = value"};
  Line line{std::string(trimBlanks(text.substr(0, eq))), ""};
  if (line.key.empty()) return {{}, "no key before ="};
  std::string_view rest = trimBlanks(text.substr(eq + 1));
  if (!rest.empty() && rest.front() == '"') {
    // There is no escape for a quote: the next one closes the value, and anything after it but
    // blanks or a comment is refused.
    const std::size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) return {{}, "the value's closing double quote is missing"};
    // close counts from the opening quote at 0: for "ab" in quotes it is 3, so 2 characters are
    // taken. A quoted empty value ends up the same as no value at all.
    line.value = rest.substr(1, close - 1);
    const std::string_view after = trimBlanks(rest.substr(close + 1));
    if (!after.empty() && after.front() != '#') return {{}, "more after the value's closing double quote"};
    return {line, ""};
  }
  // A comment after the value begins with " #"; a "#" inside a word stays.
  for (std::size_t i = 1; i < rest.size(); ++i) {
    if (rest[i] == '#' && isBlank(rest[i - 1])) {
      rest = rest.substr(0, i);
      break;
    }
  }
  // Cutting at the "#" leaves the blanks before it: "no   # straight" is "no   " until this trim
  // makes it "no".
  line.value = trimBlanks(rest);
  return {line, ""};
}

// Null means the key is no question's; the caller then looks among the option keys.
const SetupQuestion* questionOf(const ProgramInfo& info, std::string_view key) {
  for (const SetupQuestion& q : info.questions) {
    if (q.key == key) return &q;
  }
  return nullptr;
}

std::string keyList(const ProgramInfo& info) {
  std::string list;
  for (const SetupQuestion& q : info.questions) list += (list.empty() ? "" : ", ") + std::string(q.key);
  for (const std::string& k : settingKeys(info)) list += (list.empty() ? "" : ", ") + k;
  return list;
}

}  // namespace

SettingsFile parseSettings(const std::string& name, std::string_view content, const ProgramInfo& info) {
  SettingsFile file;
  file.name = name;
  const std::vector<std::string> optionKeys = settingKeys(info);
  std::map<std::string, std::size_t> seen;  // key -> line
  const std::vector<std::string> lines = splitLines(content);
  for (std::size_t n = 1; n <= lines.size(); ++n) {
    // Never returns, which the code below relies on: it dereferences typed after a refusal without
    // a further test. n is counted from 1, as an editor counts lines.
    const auto refuse = [&](const std::string& why) {
      throw SettingsError(name + ": line " + std::to_string(n) + ": " + why);
    };
    const Split split = splitLine(lines[n - 1]);
    if (!split.why.empty()) refuse(split.why + ": " + quotedItem(lines[n - 1]));
    if (!split.line) continue;
    const Line& line = *split.line;
    const SetupQuestion* question = questionOf(info, line.key);
    if (!question && std::find(optionKeys.begin(), optionKeys.end(), line.key) == optionKeys.end()) {
      refuse("unknown key " + quotedItem(line.key) + "; the keys are " + keyList(info));
    }
    const auto [earlier, fresh] = seen.emplace(line.key, n);
    if (!fresh) refuse(line.key + " is given twice (first on line " + std::to_string(earlier->second) + ")");
    // A control character is a slip of the editor: no value or path holds one.
    for (char c : line.value) {
      // Without the cast, a signed char would make the UTF-8 bytes from 128 up negative, and "é"
      // would be taken for a control character.
      if (static_cast<unsigned char>(c) < 32 || c == 127) {
        refuse(line.key + ": " + quotedItem(line.value) + " holds a control character");
      }
    }

    if (question) {
      // key is a view into the question's own text, so the questions must live as long as the
      // answers. An empty value is stored too, with its line, so that a later refusal can point at
      // it.
      SettingsFile::Answer answer{question->key, "", n};
      if (!line.value.empty()) {
        const std::optional<std::string> cp437 = toCp437(line.value);
        // A value that code page 437 cannot hold and one the question rejects both leave typed
        // empty, and so get the same message.
        const std::optional<std::string> typed = cp437 ? question->answer(*cp437) : std::nullopt;
        if (!typed) refuse(line.key + ": " + quotedItem(line.value) + " is not " + std::string(question->allowed));
        // What is kept is the text the question returned, not the file's spelling.
        answer.text = *typed;
      }
      file.answers.push_back(std::move(answer));
      continue;
    }
    try {
      // The returned bool needs no look, since the key was found in optionKeys above. A refused
      // value comes as a UsageError that already names the key, so only the file and line are
      // added.
      applySetting(file.options, line.key, line.value, info);
    } catch (const UsageError& e) {
      refuse(e.what());
    }
  }
  return file;
}

SettingsFile readSettingsFile(const std::string& path, const ProgramInfo& info) {
  std::string content;
  try {
    content = readStationFile(path, Links::Follow);
  } catch (const PlatformError& e) {
    // runProgram catches SettingsError and UsageError around this call, not PlatformError; the
    // change of type is what gives an unreadable file its one-line message and status 2.
    throw SettingsError(e.what());
  }
  return parseSettings(path, content, info);
}

// Goes from the question as asked to its entry, then by key to the stored answer. Null covers both
// a question that is not in the list and a key the file leaves out.
const SettingsFile::Answer* SettingsAnswers::answerTo(std::string_view question) const {
  const SetupQuestion* q = questionAsked(questions_, question);
  if (!q) return nullptr;
  for (const SettingsFile::Answer& a : settings_.answers) {
    if (a.key == q->key) return &a;
  }
  return nullptr;
}

// No position is kept, so asking again gives the same text. Without an answer an empty line is
// typed, which is also what a key with an empty value gives.
std::string SettingsAnswers::read(Console& console, std::string_view question) {
  const SettingsFile::Answer* a = answerTo(question);
  return typeLine(console, a ? a->text : std::string());
}

void SettingsAnswers::refused(std::string_view question) {
  const SettingsFile::Answer* a = answerTo(question);
  const std::string where = a ? ": line " + std::to_string(a->line) : std::string(": the default");
  throw PlatformError(settings_.name + where + ": " + questionText(question) + " refused " +
                      quotedItem(a ? a->text : std::string()));
}

}  // namespace wx
