// The PC speaker: tones played one after the other, each blocking for its length.
#pragma once

namespace wx {

// Clock ticks per second of the tone durations (the PC timer's 18.2 Hz).
inline constexpr float kTicksPerSecond = 18.2f;

class Tones {
 public:
  virtual ~Tones() = default;
  virtual void play(float frequency, float ticks) = 0;
};

class Waiter;

// Keeps each tone's duration without sound (no audio device, or headless);
// waits through the presenter when there is one, so the screen stays alive.
class SilentTones : public Tones {
 public:
  explicit SilentTones(Waiter* waiter = nullptr) : waiter_(waiter) {}
  void play(float frequency, float ticks) override;

 private:
  Waiter* waiter_;
};

}  // namespace wx
