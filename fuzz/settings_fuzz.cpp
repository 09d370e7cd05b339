// Any bytes as a settings file (--settings) of wx42. It is taken or refused
// with one line that names the file; what it takes is what the dialog and
// the options take: every answer one its question accepts again, as the
// screen's characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "acquisition/setup_questions.h"
#include "app/settings_file.h"
#include "checks.h"

namespace {

using fuzz::check;

const wx::ProgramInfo kWx42{"wx42", "records", true, wx::setupQuestions()};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  wx::SettingsFile file;
  try {
    file = wx::parseSettings("fuzz.conf", bytes, kWx42);
  } catch (const wx::SettingsError& e) {
    const std::string message = e.what();
    check(message.rfind("fuzz.conf: line ", 0) == 0);
    check(message.find_first_of("\r\n") == std::string::npos);
    return 0;
  }
  for (const wx::SettingsFile::Answer& a : file.answers) {
    for (char c : a.text) check(static_cast<unsigned char>(c) >= 32);
    if (a.text.empty()) continue;
    bool known = false;
    for (const wx::SetupQuestion& q : wx::setupQuestions()) {
      if (q.key != a.key) continue;
      known = true;
      const auto again = q.answer(a.text);
      check(again && *again == a.text);
      if (q.yesNo) check(a.text == "j" || a.text == "n");
    }
    check(known);
  }
  try {
    wx::checkCombination(file.options);
  } catch (const wx::UsageError&) {
    // Options that need another: refused at the start, as on the command line.
  }
  return 0;
}
