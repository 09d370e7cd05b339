// Pseudo-random numbers for the signal tone and the test data.
#pragma once

#include <cstdint>
#include <random>

namespace wx {

class Random {
 public:
  virtual ~Random() = default;
  // Uniform in [0, 1).
  virtual float next() = 0;
};

class SeededRandom : public Random {
 public:
  explicit SeededRandom(std::uint32_t seed) : engine_(seed) {}
  float next() override;

 private:
  std::mt19937 engine_;
};

}  // namespace wx
