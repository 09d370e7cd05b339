// Shows the screen model in a terminal with ANSI escape sequences and takes keys
// from it in raw mode, so the programs run over SSH without a display.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "present/key_check_pace.h"
#include "present/presenter.h"
#include "present/terminal_keys.h"
#include "present/terminal_screen.h"
#include "screen/console.h"

struct termios;

namespace wx {

class TerminalPresenter : public Presenter {
 public:
  // Takes over the terminal: keys unechoed one by one (Ctrl-C still stops),
  // the alternate screen, the cursor hidden until line input shows it. Throws
  // PlatformError when inFd is not a terminal.
  explicit TerminalPresenter(const Console& console, int inFd = 0, int outFd = 1);
  ~TerminalPresenter() override;
  TerminalPresenter(const TerminalPresenter&) = delete;
  TerminalPresenter& operator=(const TerminalPresenter&) = delete;

  std::optional<std::uint8_t> pollKey() override;
  std::optional<std::uint8_t> pollWaitingKey() override;
  std::uint8_t waitKey() override;
  // After a change of the terminal's size the screen is fitted to the new size
  // and painted anew.
  void refresh(bool force = false) override;
  bool waitReadable(int fd, int timeoutMs) override;
  // Restores the terminal's settings, cursor, colours and main screen.
  void shutdown() override;

  // Frames are at least this far apart unless forced.
  static constexpr std::chrono::milliseconds kFrameInterval{16};
  // How long the rest of a special key's sequence may take after its ESC.
  static constexpr int kEscapeWaitMs = 40;

 protected:
  // Nobody is left at a terminal whose input has ended (a closed session).
  bool hasKeyboard() override { return !ended_; }

 private:
  // Takes what the terminal has sent into keys_; without fresh, the kernel is
  // asked only when the pace allows.
  void readInput(bool fresh);
  void send(const std::string& bytes);
  // The terminal's size now; 0 where the terminal does not tell.
  TerminalSize querySize() const;

  const Console& console_;
  int in_;
  int out_;
  std::unique_ptr<::termios> saved_;
  bool active_ = false;
  bool ended_ = false;
  TerminalScreen screen_;
  TerminalSize size_;
  KeyDecoder decoder_;
  std::deque<std::uint8_t> keys_;
  KeyCheckPace pace_;
  std::uint64_t shownRevision_ = 0;
  bool shown_ = false;
  std::chrono::steady_clock::time_point lastFrame_{};
};

}  // namespace wx
