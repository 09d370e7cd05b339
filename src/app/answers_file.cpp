// Answers from a file. A refused line ends the program at once: asking again
// would read the next line as the answer to the same question and put every
// later answer out of step.
#include "app/answers_file.h"

#include <utility>

#include "base/errors.h"
#include "os/files.h"
#include "screen/cp437.h"
#include "text/item_reader.h"

namespace wx {
namespace {

// A prompt as a message names the question: its code page 437 text in UTF-8,
// without the blanks around it.
std::string questionText(std::string_view prompt) {
  while (!prompt.empty() && prompt.front() == ' ') prompt.remove_prefix(1);
  while (!prompt.empty() && prompt.back() == ' ') prompt.remove_suffix(1);
  return "\"" + cp437ToUtf8(prompt) + "\"";
}

}  // namespace

AnswersFile AnswersFile::open(const std::string& path) {
  return AnswersFile(path, splitLines(readStationFile(path, Links::Follow, "too large for an answers file (more than 1 MB)")));
}

AnswersFile::AnswersFile(std::string name, std::vector<std::string> lines)
    : name_(std::move(name)), lines_(std::move(lines)) {}

std::string AnswersFile::read(Console& console, std::string_view question) {
  if (!more()) throw PlatformError(name_ + ": ends before the question " + questionText(question));
  return typeLine(console, lines_[next_++]);
}

void AnswersFile::refused(std::string_view question, std::string_view reason) {
  const std::size_t number = next_;  // the line just read
  const std::string line = number > 0 ? lines_[number - 1] : std::string();
  std::string message =
      name_ + ": line " + std::to_string(number) + ": " + questionText(question) + " refused " + quotedItem(line);
  if (!reason.empty()) message += ": " + std::string(reason);
  throw PlatformError(message);
}

}  // namespace wx
