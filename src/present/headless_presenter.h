// Shows nothing; keys, and the dialog's answers unless they come from a file
// (--answers), come from standard input: for scripts, services and end-to-end
// tests.
#pragma once

#include "present/key_check_pace.h"
#include "present/presenter.h"

namespace wx {

class HeadlessPresenter : public Presenter {
 public:
  // Reads keys from inFd (standard input unless a test says otherwise).
  explicit HeadlessPresenter(int inFd = 0);

  // A line feed is Enter, and so are CR and CR LF. Once the input has ended,
  // pollKey() has no key and waitKey() throws EndOfInput.
  std::optional<std::uint8_t> pollKey() override;
  std::optional<std::uint8_t> pollWaitingKey() override;
  std::uint8_t waitKey() override;
  void refresh(bool /*force*/) override {}
  bool waitReadable(int fd, int timeoutMs) override;
  void shutdown() override {}

 protected:
  // Only a terminal has a person behind it, and only until its input ends: a
  // pipe or a file is a script, /dev/null is nobody.
  bool hasKeyboard() override { return fromTerminal_ && !ended_; }

 private:
  // The next key if a byte is ready; sets ended_ at the end of the input.
  // Without fresh, the kernel is asked only when the pace allows.
  std::optional<std::uint8_t> readKey(bool fresh);

  int in_;
  bool fromTerminal_;
  bool ended_ = false;
  bool afterCr_ = false;
  KeyCheckPace pace_;
};

}  // namespace wx
