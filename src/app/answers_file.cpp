// Answers from a file. A refused line ends the program at once: asking again
// would read the next line as the answer to the same question and put every
// later answer out of step.
#include "app/answers_file.h"

#include <optional>
#include <utility>

#include "base/errors.h"
#include "os/files.h"
#include "text/item_reader.h"

namespace wx {
AnswersFile AnswersFile::open(const std::string& path, std::span<const SetupQuestion> questions) {
  return AnswersFile(path, splitLines(readStationFile(path, Links::Follow)), questions);
}

AnswersFile::AnswersFile(std::string name, std::vector<std::string> lines, std::span<const SetupQuestion> questions)
    : name_(std::move(name)), lines_(std::move(lines)), questions_(questions) {}

std::string AnswersFile::read(Console& console, std::string_view question) {
  if (!more()) throw PlatformError(name_ + ": ends before the question " + questionText(question));
  const std::string& line = lines_[next_++];
  const SetupQuestion* asked = questionAsked(questions_, question);
  if (!asked || !asked->yesNo) return typeLine(console, line);
  const std::optional<std::string> answer = yesNoAnswer(trimBlanks(line));
  if (!answer) {
    typeLine(console, line);  // the screen shows what was refused
    throw PlatformError(name_ + ": line " + std::to_string(next_) + ": " + questionText(question) + " refused " +
                        quotedItem(line) + ": a yes/no question takes " + std::string(kYesNoAllowed) +
                        " or an empty line");
  }
  return typeLine(console, *answer);
}

void AnswersFile::refused(std::string_view question) {
  const std::size_t number = next_;  // the line just read
  const std::string line = number > 0 ? lines_[number - 1] : std::string();
  throw PlatformError(name_ + ": line " + std::to_string(number) + ": " + questionText(question) + " refused " +
                      quotedItem(line));
}

}  // namespace wx
