#pragma once

// The generator's own seeded random numbers (SplitMix64): the same seed
// gives the same sequence on every build and machine.

#include <cstdint>

namespace IrGen {

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}

  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
  double uniform(double low, double high) { return low + (high - low) * uniform(); }
  // Approximately normal, mean 0 and deviation 1 (sum of twelve uniforms).
  double normal() {
    double sum = 0.0;
    for (int i = 0; i < 12; ++i) sum += uniform();
    return sum - 6.0;
  }

 private:
  uint64_t state_;
};

// A seed from a few small numbers, mixed so that neighbours differ widely.
inline uint64_t seedOf(uint64_t a, uint64_t b = 0, uint64_t c = 0) {
  Random r((a * 0x100000001B3ull) ^ (b << 20) ^ (c << 40) ^ 0xA5A5F00DCAFEull);
  return r.next();
}

}  // namespace IrGen
