// The set-up answers of a recorder that starts without a person (--answers
// FILE): one line of the file per question, in the dialog's order, each typed
// as a person would type it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/setup_questions.h"
#include "screen/line_input.h"

namespace wx {

class AnswersFile final : public Answers {
 public:
  // Reads the whole file as the station's files are read (1 MB at most; a FIFO
  // without a writer does not hold up the start). Throws PlatformError
  // "<path>: <reason>".
  static AnswersFile open(const std::string& path, std::span<const SetupQuestion> questions = {});
  // name: how messages call the file; lines without their line ends;
  // questions: which of the prompts are yes/no questions.
  AnswersFile(std::string name, std::vector<std::string> lines, std::span<const SetupQuestion> questions = {});

  // The next line, echoed as if typed. Throws PlatformError
  // "<name>: ends before the question "<question>"" when none is left. A
  // yes/no question takes only what yesNoAnswer knows, echoed as j or n: a
  // slip such as "y" read as no would shift every later answer by one line.
  std::string read(Console& console, std::string_view question) override;
  // Throws PlatformError "<name>: line N: "<question>" refused "<line>"".
  void refused(std::string_view question) override;
  // Lines left after those read.
  bool more() const override { return next_ < lines_.size(); }

 private:
  std::string name_;
  std::vector<std::string> lines_;
  std::span<const SetupQuestion> questions_;
  std::size_t next_ = 0;  // index of the next line to read; its number is next_ + 1
};

}  // namespace wx
