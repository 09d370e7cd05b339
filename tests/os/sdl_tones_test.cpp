/*
 * Checks tones at two levels. The wave tests call toneSampleCount() and squareWave() directly and
 * examine the samples, with no audio device. The device tests choose SDL's driver through
 * SDL_AUDIODRIVER, then time play() on what SdlTones::open() or makeTones() returns. The variable
 * has to be set before a device is opened, and the fixture puts its former value back.
 */
#include "os/sdl_tones.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wx {
namespace {

using namespace std::chrono_literals;

// A whole tone as play() queues it, in one piece.
std::vector<std::int16_t> toneSamples(float frequency, float ticks, int sampleRate) {
  std::vector<std::int16_t> samples(toneSampleCount(ticks, sampleRate));
  squareWave(frequency, sampleRate, SdlTones::kAmplitude, 0, samples);
  return samples;
}

// Changes of sign, counted from the samples alone.
int signChanges(const std::vector<std::int16_t>& s) {
  // Each comparison adds 0 or 1. A zero sample counts as not positive, so all-zero samples give 0
  // changes, as does an empty vector.
  int changes = 0;
  for (std::size_t i = 1; i < s.size(); ++i) changes += (s[i] > 0) != (s[i - 1] > 0);
  return changes;
}

TEST(ToneWave, LastsItsTicksAtTheSampleRate) {
  struct Case {
    float ticks;
    int rate;
    std::size_t samples;
  };
  // The count is rounded to the nearest sample, not cut off: 0.5 ticks at 44100 is 0.5 / 18.2 *
  // 44100 = 1211.5, so 1212. Zero, negative and NaN durations give no samples.
  const std::vector<Case> cases = {
      {18.2f, 44100, 44100},  // one second
      {0.5f, 44100, 1212},    // a signal tone's beep, 27.47 ms
      {9.1f, 48000, 24000},
      {1.0f, 8000, 440},
      {0.0f, 44100, 0},
      {-3.0f, 44100, 0},
      {std::numeric_limits<float>::quiet_NaN(), 44100, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toneSampleCount(c.ticks, c.rate), c.samples) << c.ticks << " at " << c.rate;
  }
}

TEST(ToneWave, IsASquareWaveOfTheFrequency) {
  struct Case {
    float frequency;
    int rate;
  };
  const std::vector<Case> cases = {{440, 44100}, {100, 44100}, {1000, 48000}, {3951, 44100},
                                   {37, 8000},   {150, 22050}, {10000, 44100}, {600, 48000}};
  for (const Case& c : cases) {
    const auto s = toneSamples(c.frequency, kTicksPerSecond, c.rate);  // one second
    ASSERT_EQ(s.size(), static_cast<std::size_t>(c.rate));
    for (std::int16_t v : s) ASSERT_TRUE(v == SdlTones::kAmplitude || v == -SdlTones::kAmplitude) << v;
    EXPECT_EQ(s[0], SdlTones::kAmplitude);
    // Two changes of sign per cycle; the sample grid may shift a change by one.
    const double counted = signChanges(s) / 2.0;
    // Over one second the cycles counted equal the frequency. 440 Hz has 880 half cycles with 879
    // changes between them, which counts as 439.5, so the tolerance must cover at least that half
    // cycle.
    EXPECT_NEAR(counted, c.frequency, 1.0) << c.frequency << " Hz at " << c.rate;
    // Every half cycle, high or low, lasts half a cycle to the nearest sample.
    const double half = c.rate / (2.0 * c.frequency);
    std::size_t runStart = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
      if (s[i] == s[i - 1]) continue;
      const auto run = static_cast<double>(i - runStart);
      // The run that starts at sample 0 is left out. So is the last one, because only a change of
      // sign closes a run and the end of the samples may cut it short.
      if (runStart > 0) {
        // For 440 Hz at 44100 half a cycle is 50.11 samples, so runs of 50 and 51 pass. For 1000
        // Hz at 48000 it is exactly 24, and no other length does.
        ASSERT_TRUE(run == std::floor(half) || run == std::ceil(half)) << run << " of " << half;
      }
      runStart = i;
    }
  }
}

TEST(ToneWave, WhatTheDeviceCannotPlayIsSilentButKeepsItsLength) {
  // 22050 is half the sample rate, the first frequency that is silent; 22049 below still sounds.
  for (float f : {22050.0f, 22051.0f, 30000.0f, 32767.0f, 0.0f, -440.0f,
                  std::numeric_limits<float>::quiet_NaN()}) {
    const auto s = toneSamples(f, 1.0f, 44100);
    // One tick is 44100 / 18.2 = 2423.08 samples, the same length an audible tone would have.
    EXPECT_EQ(s.size(), 2423u) << f;
    EXPECT_EQ(std::count(s.begin(), s.end(), 0), static_cast<long>(s.size())) << f;
  }
  EXPECT_NE(signChanges(toneSamples(22049.0f, 1.0f, 44100)), 0);
}

TEST(ToneWave, PiecesJoinIntoOneWave) {
  const auto whole = toneSamples(523.25f, 4.0f, 44100);
  std::vector<std::int16_t> joined(whole.size());
  // 777 samples are no whole number of half cycles (42.14 samples each), so pieces begin inside
  // one, and a wave restarted per piece would differ from the whole. The last of the 9692 samples
  // make a shorter piece.
  for (std::size_t at = 0; at < joined.size(); at += 777) {
    const std::size_t n = std::min<std::size_t>(777, joined.size() - at);
    squareWave(523.25f, 44100, SdlTones::kAmplitude, at, std::span<std::int16_t>(joined.data() + at, n));
  }
  EXPECT_EQ(joined, whole);
}

// SDL's dummy audio driver plays in real time without a sound card.
class ToneDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("SDL_AUDIODRIVER");
    // Copied, because a later setenv() may invalidate the pointer that getenv() returned.
    if (old) saved_ = old;
  }
  void TearDown() override {
    if (saved_) {
      setenv("SDL_AUDIODRIVER", saved_->c_str(), 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
  }
  // Empty when the variable was not set, which TearDown must tell apart from one set to an empty
  // text.
  std::optional<std::string> saved_;
};

TEST_F(ToneDevice, TonesBlockForTheirDurationOneAfterTheOther) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto tones = SdlTones::open(nullptr);
  ASSERT_NE(tones, nullptr);
  EXPECT_GT(tones->sampleRate(), 0);
  struct Case {
    std::vector<std::pair<float, float>> tones;  // (frequency, ticks)
    double seconds;
  };
  const std::vector<Case> cases = {
      {{{440, 9.1f}}, 0.5},
      {{{30000, 3.64f}}, 0.2},                   // silent, but its time passes
      {{{100, 0.5f}, {600, 0.5f}, {0, 0.5f}, {1000, 0.5f}}, 4 * 0.5 / 18.2},
      {{{440, 0.0f}, {440, -1.0f}}, 0.0},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    for (auto [f, t] : c.tones) tones->play(f, t);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // The lower bound fails a play() that queues its tone and returns at once; the upper one fails
    // when delays between tones add up to 50 ms.
    EXPECT_GE(took.count(), c.seconds - 0.001);
    EXPECT_LT(took.count(), c.seconds + 0.05);
  }
}

TEST_F(ToneDevice, WithoutAnAudioDeviceTonesAreSilentAndKeepTheirTime) {
  setenv("SDL_AUDIODRIVER", "none", 1);
  // SDL has no driver of this name, so there is no device to open.
  EXPECT_EQ(SdlTones::open(nullptr), nullptr);
  auto tones = makeTones(nullptr, true);
  EXPECT_NE(dynamic_cast<SilentTones*>(tones.get()), nullptr);
  const auto start = std::chrono::steady_clock::now();
  tones->play(440, 3.64f);
  // 3.64 ticks are 200 ms; one is left as tolerance.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 199ms);

  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The device would open now, yet false still gives SilentTones; with true the same call gives
  // SdlTones.
  EXPECT_NE(dynamic_cast<SilentTones*>(makeTones(nullptr, false).get()), nullptr);
  EXPECT_NE(dynamic_cast<SdlTones*>(makeTones(nullptr, true).get()), nullptr);
}

}  // namespace
}  // namespace wx
