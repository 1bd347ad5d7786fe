// Helpers shared by the DSP benchmarks: test signals and the real-time share
// counter every benchmark reports.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace VL::DSP::Bench {

// Reports "pct_realtime": the share of one core that processing `frames` at
// `rate` per iteration costs (100 means exactly real time).
inline void setRealtimeCounter(benchmark::State& state, double frames, double rate) {
  state.counters["pct_realtime"] = benchmark::Counter(
      (frames / rate) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Seeded uniform noise in [-amplitude, amplitude].
inline std::vector<float> noise(size_t n, unsigned seed, float amplitude) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-amplitude, amplitude);
  std::vector<float> v(n);
  for (float& x : v) x = d(rng);
  return v;
}

// A noise impulse decaying by e^-decay over its length, like a cabinet or
// room response.
inline std::vector<float> decayingImpulse(size_t taps, unsigned seed, double decay) {
  std::vector<float> h = noise(taps, seed, 0.5f);
  for (size_t i = 0; i < taps; ++i) h[i] *= float(std::exp(-decay * double(i) / double(taps)));
  return h;
}

}  // namespace VL::DSP::Bench
