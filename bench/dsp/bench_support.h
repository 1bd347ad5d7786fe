// Helpers shared by the DSP benchmarks: test signals and the real-time share
// counter every benchmark reports.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ctime>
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

// CPU time of the calling thread in microseconds: time the thread was not
// scheduled (other programs on a busy machine) does not count against a
// block.
inline double threadMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) * 1e-3;
}

// The spread of single block times (each block measured once, as it ran):
// "median_us", "p99_us", "max_us" and "max_over_median" (the target is
// below 3).
inline void setSpreadCounters(benchmark::State& state, std::vector<double> times) {
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  state.counters["median_us"] = median;
  state.counters["p99_us"] = times[times.size() * 99 / 100];
  state.counters["max_us"] = times.back();
  state.counters["max_over_median"] = median > 0.0 ? times.back() / median : 0.0;
}

}  // namespace VL::DSP::Bench
