// The settings file of --settings FILE: the answers to the set-up questions
// and the options, one `key = value` a line, for a station that starts without
// a person (a service reads /etc/wx42/NAME.conf). A key left out takes the
// dialog's default or the option's; the answers are still shown on the screen
// as if typed.
//
//   # comments fill a line, or follow a blank
//   period_minutes = 4
//   ram_drive      = no       # straight to the data file
//   com1           = /dev/serial/by-id/usb-FTDI_FT232R-if00-port0
//   data_file      = "garden 2026.dat"
//
// A value may stand in double quotes, to keep blanks at its ends or a " #".
// The file is UTF-8; the answers become the screen's code page 437.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "app/options_parse.h"
#include "app/program.h"
#include "screen/line_input.h"

namespace wx {

// A settings file that cannot be used; what() is one line, "<file>: line N: why"
// for a line the file should not have.
class SettingsError : public UsageError {
 public:
  using UsageError::UsageError;
};

struct SettingsFile {
  std::string name;          // as messages name the file
  PlatformOptions options;   // the file's options over the defaults
  struct Answer {
    std::string_view key;    // the question's
    std::string text;        // to type, code page 437; empty: the default
    std::size_t line = 0;
  };
  std::vector<Answer> answers;  // the questions the file answers, in its order
};

// Reads the whole file (as a station file: 1 MB at most, a FIFO does not hold
// up the start). Throws SettingsError for a file that cannot be read, a line
// that is not `key = value` or a comment, an unknown key (naming the known
// ones), a key given twice (naming both lines) and a value its question or
// option does not take (naming what it takes).
SettingsFile readSettingsFile(const std::string& path, const ProgramInfo& info);
// The same from text already read (for tests); name is for messages.
SettingsFile parseSettings(const std::string& name, std::string_view content, const ProgramInfo& info);

// The dialog's answers from a settings file: each question its key's answer,
// or the default when the file has none; the same again after a restart,
// which is not waited for.
class SettingsAnswers final : public Answers {
 public:
  SettingsAnswers(const SettingsFile& settings, std::span<const SetupQuestion> questions)
      : settings_(settings), questions_(questions) {}
  std::string read(Console& console, std::string_view question) override;
  // Not expected, the values having been checked: throws PlatformError
  // naming the file, the line and the question.
  void refused(std::string_view question) override;
  bool more() const override { return true; }

 private:
  const SettingsFile::Answer* answerTo(std::string_view question) const;

  const SettingsFile& settings_;
  std::span<const SetupQuestion> questions_;
};

}  // namespace wx
