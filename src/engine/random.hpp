// Seedable random draws with the engine's own mapping from generator bits, so one seed gives the
// same numbers on every build and standard library.
#pragma once

#include <cstdint>

namespace crowdhop::engine {

class Random {
 public:
  virtual ~Random() = default;
  // An integer from `first` (included) towards `second` (excluded), running either way:
  // (-2, -6) gives -2..-5. Equal bounds give that value.
  virtual int32_t range(int32_t first, int32_t second) = 0;
  // A float from `a` to `b`, both ends included.
  virtual float range(float a, float b) = 0;
  virtual void seed(uint64_t s) = 0;
};

// PCG32 (permuted congruential generator): small, fast and statistically sound.
class Pcg32 final : public Random {
 public:
  explicit Pcg32(uint64_t seed = 0x853c49e6748fea9bULL) { this->seed(seed); }
  void seed(uint64_t s) override;
  uint32_t next();
  // Uniform in [0, bound) without modulo bias.
  uint32_t below(uint32_t bound);
  int32_t range(int32_t first, int32_t second) override;
  float range(float a, float b) override;

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

}  // namespace crowdhop::engine
