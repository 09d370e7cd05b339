// The PC speaker through SDL2 audio: a square wave of each tone's frequency for
// its duration, played one after the other, each blocking for its length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "os/tones.h"

namespace wx {

class Waiter;

// Samples a tone of `ticks` clock ticks lasts at sampleRate.
std::size_t toneSampleCount(float ticks, int sampleRate);

// Samples [first, first + out.size()) of a square wave of frequency Hz at
// sampleRate, starting high. Silence where the frequency is not above 0 or not
// below half the sample rate (the device cannot play it).
void squareWave(float frequency, int sampleRate, std::int16_t amplitude, std::size_t first,
                std::span<std::int16_t> out);

class SdlTones : public Tones {
 public:
  // Opens the default audio device; none (nullptr) where there is no audio
  // device. Waits go through presenter when there is one, so the screen stays
  // alive while a tone plays.
  static std::unique_ptr<SdlTones> open(Waiter* waiter);
  ~SdlTones() override;
  SdlTones(const SdlTones&) = delete;
  SdlTones& operator=(const SdlTones&) = delete;

  void play(float frequency, float ticks) override;

  int sampleRate() const { return sampleRate_; }

  // Loudness of the wave, a quarter of full scale.
  static constexpr std::int16_t kAmplitude = 8192;

 private:
  SdlTones(std::uint32_t device, int sampleRate, Waiter* waiter);
  void waitMs(int ms);

  std::uint32_t device_;
  int sampleRate_;
  Waiter* waiter_;
  std::vector<std::int16_t> chunk_;
};

// SdlTones where there is an audio device, SilentTones otherwise; silent
// without asking for a device when audible is false.
std::unique_ptr<Tones> makeTones(Waiter* waiter, bool audible);

}  // namespace wx
