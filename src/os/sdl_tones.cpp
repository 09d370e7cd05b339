#include "os/sdl_tones.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "os/deadline.h"
#include "os/sdl_library.h"
#include "os/waiting.h"

namespace wx {
namespace {

// As with the silent tones: beyond this a tone is as good as endless.
constexpr float kLongestTicks = 1.0e6f;

double toneSeconds(float ticks) { return std::min(ticks, kLongestTicks) / static_cast<double>(kTicksPerSecond); }

// Samples asked of the device at a time: about 12 ms at 44.1 kHz, so a tone
// starts soon after it is asked for.
constexpr Uint16 kDeviceSamples = 512;
// How far the queue runs ahead of the device while a long tone plays.
constexpr double kQueueAheadSeconds = 0.05;
// The longest wait between two looks at the queue.
constexpr int kRefillWaitMs = 10;

// Where there is no sound card, the audio libraries tell so on standard error
// at length; the program just goes on silently, so their lines would only
// garble the terminal.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    saved_ = fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (saved_ >= 0) dup2(null, 2);
    ::close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::size_t toneSampleCount(float ticks, int sampleRate) {
  if (!(ticks > 0.0f) || sampleRate <= 0) return 0;
  return static_cast<std::size_t>(std::llround(toneSeconds(ticks) * sampleRate));
}

void squareWave(float frequency, int sampleRate, std::int16_t amplitude, std::size_t first,
                std::span<std::int16_t> out) {
  const bool playable = frequency > 0.0f && sampleRate > 0 && frequency < sampleRate / 2.0f;
  if (!playable) {
    std::fill(out.begin(), out.end(), std::int16_t{0});
    return;
  }
  // The phase of each sample follows from its index alone, so a tone queued in
  // pieces is one unbroken wave.
  const double cyclesPerSample = static_cast<double>(frequency) / sampleRate;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const double cycles = static_cast<double>(first + k) * cyclesPerSample;
    out[k] = cycles - std::floor(cycles) < 0.5 ? amplitude : static_cast<std::int16_t>(-amplitude);
  }
}

std::unique_ptr<SdlTones> SdlTones::open(Waiter* waiter) {
  const SdlLibrary* sdl = sdlLibrary();
  if (!sdl) return nullptr;
  sdl->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  QuietStandardError quiet;
  if (sdl->initSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kDeviceSamples;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device = sdl->openAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    sdl->quitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  sdl->pauseAudioDevice(device, 0);
  return std::unique_ptr<SdlTones>(new SdlTones(device, have.freq, waiter));
}

SdlTones::SdlTones(std::uint32_t device, int sampleRate, Waiter* waiter)
    : device_(device), sampleRate_(sampleRate), waiter_(waiter) {}

SdlTones::~SdlTones() {
  const SdlLibrary* sdl = sdlLibrary();
  sdl->closeAudioDevice(device_);
  sdl->quitSubSystem(SDL_INIT_AUDIO);
}

void SdlTones::waitMs(int ms) {
  if (waiter_) {
    waiter_->waitReadable(-1, ms);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

// The tone's time is kept by the clock, as the silent tones keep it; the queue
// only has to stay ahead of the device. The previous tone's last samples may
// still be queued: this one follows them without a gap.
void SdlTones::play(float frequency, float ticks) {
  if (!(ticks > 0.0f)) return;
  const Deadline end(std::chrono::duration_cast<Deadline::Clock::duration>(
      std::chrono::duration<double>(toneSeconds(ticks))));
  const std::size_t total = toneSampleCount(ticks, sampleRate_);
  const auto ahead = static_cast<std::size_t>(kQueueAheadSeconds * sampleRate_);
  std::size_t queued = 0;
  const SdlLibrary* sdl = sdlLibrary();
  for (;;) {
    while (queued < total) {
      const std::size_t waiting = sdl->getQueuedAudioSize(device_) / sizeof(std::int16_t);
      if (waiting >= ahead) break;
      chunk_.resize(std::min(total - queued, ahead - waiting));
      squareWave(frequency, sampleRate_, kAmplitude, queued, chunk_);
      if (sdl->queueAudio(device_, chunk_.data(), static_cast<Uint32>(chunk_.size() * sizeof(std::int16_t))) != 0) {
        queued = total;  // the device has gone: the tone keeps its time in silence
        break;
      }
      queued += chunk_.size();
    }
    const int left = end.msLeft();
    if (left == 0) break;
    waitMs(std::min(left, kRefillWaitMs));
  }
}

std::unique_ptr<Tones> makeTones(Waiter* waiter, bool audible) {
  if (audible) {
    if (auto tones = SdlTones::open(waiter)) return tones;
  }
  return std::make_unique<SilentTones>(waiter);
}

}  // namespace wx
