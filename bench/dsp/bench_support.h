// Helpers shared by the DSP benchmarks: test signals and the real-time share
// counter every benchmark reports.
#pragma once

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dsp/coefficients/speaker_load_coefficients.h"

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

// Flush-to-zero and denormals-are-zero on, as the host interface sets them.
inline void setFlushToZero() { _mm_setcsr(_mm_getcsr() | 0x8040); }

// Two seconds of a plucked chord, differently on each side by `phase`.
inline std::vector<float> pluckedChord(double rate, double phase) {
  std::vector<float> x(static_cast<size_t>(2.0 * rate));
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i % size_t(rate / 2.0)) / rate;
    const double env = std::exp(-t * 6.0);
    x[i] = float(0.3 * env *
                 (std::sin(2.0 * M_PI * 110.0 * t + phase) + 0.5 * std::sin(2.0 * M_PI * 164.8 * t) +
                  0.3 * std::sin(2.0 * M_PI * 220.0 * t + 2.0 * phase)));
  }
  return x;
}

// Blocks of a plucked chord (left, and right at phase 0.7) fed to
// `run(slots, block)`: four slots, the chord's pair in place, then two
// silent ones (a stereo pair's own pair, or a side chain). FTZ/DAZ on; the
// state's ranges are the rate and the block size.
template <class Run>
void chordBlocks(benchmark::State& state, Run run) {
  setFlushToZero();
  const double rate = double(state.range(0));
  const int32_t block = int32_t(state.range(1));
  const std::vector<float> left = pluckedChord(rate, 0.0), right = pluckedChord(rate, 0.7);
  std::vector<std::vector<float>> channels(4, std::vector<float>(size_t(block)));
  float* pointers[4] = {channels[0].data(), channels[1].data(), channels[2].data(), channels[3].data()};
  size_t position = 0;
  for (auto _ : state) {
    if (position + size_t(block) > left.size()) position = 0;
    for (int32_t i = 0; i < block; ++i) {
      channels[0][size_t(i)] = left[position + size_t(i)];
      channels[1][size_t(i)] = right[position + size_t(i)];
    }
    position += size_t(block);
    run(pointers, block);
    benchmark::DoNotOptimize(channels[1][0]);
  }
  setRealtimeCounter(state, block, rate);
}

// The same through a unit as its component runs it: `makeUnit(rate, block)`
// returns the unit prepared and active, `runBlock(unit, slots, block)`
// processes one block.
template <class MakeUnit, class RunBlock>
void chordBlocks(benchmark::State& state, MakeUnit makeUnit, RunBlock runBlock) {
  auto unit = makeUnit(double(state.range(0)), int32_t(state.range(1)));
  chordBlocks(state, [&](float* const* slots, int32_t block) { runBlock(*unit, slots, block); });
  unit->release();
}

// The same through an amplifier's stereo pair (the pair's amplifier
// routing and its per-block step). `makePair(rate, block)` returns the pair
// prepared and active.
template <class MakePair>
void amplifierPairBlocks(benchmark::State& state, MakePair makePair) {
  chordBlocks(state, makePair, [](auto& pair, float* const* slots, int32_t block) {
    pair.processAmplifier(slots, block);
    pair.advanceBlock();
  });
}

// One setter call on a prepared, active model at 88.2 kHz in blocks of 128,
// alternating between two values so that every call changes something.
template <class Model, class Setter, class Value>
void modelSetterCalls(benchmark::State& state, Setter setter, Value a, Value b) {
  setFlushToZero();
  auto model = std::make_unique<Model>();
  model->initialize();
  model->prepare(88200.0f, 128, 1);
  model->activate(false);
  bool flip = false;
  for (auto _ : state) {
    (model.get()->*setter)(flip ? a : b);
    flip = !flip;
    benchmark::DoNotOptimize(model.get());
    benchmark::ClobberMemory();
  }
  model->release();
}

// Registers one benchmark a setter, named "setter/<model>/<name>": the
// setter called on a prepared, active model between 0.2 and 0.8.
template <class Model>
void registerModelSetters(const char* model,
                          std::vector<std::pair<const char*, void (Model::*)(float) noexcept>> setters) {
  for (const auto& [name, setter] : setters) {
    const auto s = setter;
    benchmark::RegisterBenchmark((std::string("setter/") + model + "/" + name).c_str(),
                                 [s](benchmark::State& state) { modelSetterCalls<Model>(state, s, 0.2f, 0.8f); });
  }
}

// Speaker-load hand-overs on a prepared model: the bank formed from each
// record of the table in turn.
template <class Model>
void speakerLoadHandOvers(benchmark::State& state) {
  auto model = std::make_unique<Model>();
  model->initialize();
  model->prepare(88200.0f, 128, 1);
  int32_t index = 0;
  for (auto _ : state) {
    model->setSpeakerLoad(index, &VL::DSP::speakerLoadRecords[index]);
    index = (index + 1) % 27;
    benchmark::DoNotOptimize(model.get());
    benchmark::ClobberMemory();
  }
  model->release();
}

}  // namespace VL::DSP::Bench
