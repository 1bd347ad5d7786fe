// The convolution engine at the rack's rate of 88,200 Hz with 128-frame
// blocks, on one core.
//   BM_ConvolverMono/Stereo<taps>   one block; "pct_realtime" is the share of
//                                   one core the engine takes at real time
//   BM_ConvolverBlockSpread         20 s of audio block by block with the
//                                   thread's CPU clock around every block,
//                                   each block measured once: median,
//                                   99th percentile and slowest block and
//                                   the slowest over the median (the
//                                   transforms from B = 512 up are spread,
//                                   so no block pays for one whole)
//   BM_MachineBlockSpread           the same measure of a fixed amount of
//                                   work (about the engine's median block):
//                                   the spread the machine itself adds
//                                   (preemption, interrupts, a virtual
//                                   machine's steal), to read the engine's
//                                   slowest block against
//   BM_ConvolverResetAndBlock       a restart of a running stereo engine
//                                   and its next block (the restart clears
//                                   nothing in bulk)
//   BM_ConvolverSetUp               setting up a 4 s stereo impulse on a
//                                   fresh engine (a new working block and new
//                                   plans), as the loader thread does

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "bench/dsp/bench_support.h"
#include "dsp/base/convolution/convolver.h"

namespace {

constexpr double kRate = 88200.0;
constexpr int32_t kBlock = 128;

std::unique_ptr<VL::DSP::Convolver> makeEngine(int32_t channels, size_t taps) {
  auto engine = std::make_unique<VL::DSP::Convolver>();
  engine->initialize();
  const std::vector<float> left = VL::DSP::Bench::decayingImpulse(taps, 1, 3.0),
                           right = VL::DSP::Bench::decayingImpulse(taps, 2, 3.0);
  const float* h[2] = {left.data(), right.data()};
  engine->setImpulseResponse(h, channels, int64_t(taps));
  engine->prepare(float(kRate), kBlock, 1);
  engine->activate(false);
  return engine;
}

void convolverBlock(benchmark::State& state, int32_t channels) {
  const size_t taps = size_t(state.range(0));
  auto engine = makeEngine(channels, taps);
  // A long stretch of input, so the blocks run through whole cycles of the
  // longest partitions.
  const std::vector<float> left = VL::DSP::Bench::noise(1 << 20, 3, 1.0f),
                           right = VL::DSP::Bench::noise(1 << 20, 4, 1.0f);
  std::vector<float> outL(kBlock), outR(kBlock);
  size_t at = 0;
  for (auto _ : state) {
    const float* in[2] = {left.data() + at, right.data() + at};
    float* out[2] = {outL.data(), outR.data()};
    engine->process(in, out, kBlock);
    engine->advanceBypassFade();
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
    at = (at + kBlock) & ((1 << 20) - 1);
  }
  VL::DSP::Bench::setRealtimeCounter(state, kBlock, kRate);
  engine->release();
}

void BM_ConvolverMono(benchmark::State& state) { convolverBlock(state, 1); }
void BM_ConvolverStereo(benchmark::State& state) { convolverBlock(state, 2); }

// 20 s of audio, each block measured once as it ran (a slow block is never
// replaced by a faster repetition of it): median, 99th percentile and
// slowest block. With AMPORA_BENCH_DUMP set the slowest blocks are listed.
void BM_ConvolverBlockSpread(benchmark::State& state) {
  const int32_t channels = int32_t(state.range(1));
  auto engine = makeEngine(channels, size_t(state.range(0)));
  const size_t blocks = size_t(20.0 * kRate) / kBlock;
  const std::vector<float> left = VL::DSP::Bench::noise(blocks * kBlock, 5, 1.0f),
                           right = VL::DSP::Bench::noise(blocks * kBlock, 6, 1.0f);
  std::vector<float> outL(kBlock), outR(kBlock);
  std::vector<double> times(blocks, 0.0);
  for (auto _ : state) {
    engine->onReset();
    for (size_t b = 0; b < blocks; ++b) {
      const float* in[2] = {left.data() + b * kBlock, right.data() + b * kBlock};
      float* out[2] = {outL.data(), outR.data()};
      const double t0 = VL::DSP::Bench::threadMicroseconds();
      engine->process(in, out, kBlock);
      engine->advanceBypassFade();
      times[b] = VL::DSP::Bench::threadMicroseconds() - t0;
      benchmark::DoNotOptimize(outL.data());
    }
  }
  if (std::getenv("AMPORA_BENCH_DUMP") != nullptr) {
    std::vector<size_t> order(blocks);
    for (size_t i = 0; i < blocks; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return times[a] > times[b]; });
    for (size_t i = 0; i < 20; ++i) std::fprintf(stderr, "block %zu: %.1f us\n", order[i], times[order[i]]);
  }
  VL::DSP::Bench::setSpreadCounters(state, times);
  engine->release();
}

// A fixed workload of about the engine's median block (a dependent chain
// over a cache-resident array, so it neither vectorises away nor waits on
// memory), measured block by block as BM_ConvolverBlockSpread measures the
// engine: whatever spread it shows comes from the machine, not the work.
void BM_MachineBlockSpread(benchmark::State& state) {
  const size_t blocks = size_t(20.0 * kRate) / kBlock;
  std::vector<float> work(2048, 1.0f);
  std::vector<double> times(blocks, 0.0);
  for (auto _ : state) {
    for (size_t b = 0; b < blocks; ++b) {
      const double t0 = VL::DSP::Bench::threadMicroseconds();
      float sum = 0.0f;
      for (int32_t round = 0; round < int32_t(state.range(0)); ++round)
        for (float& x : work) {
          sum = sum * 0.999f + x;
          x = sum * 1e-4f + 1.0f;
        }
      benchmark::DoNotOptimize(sum);
      times[b] = VL::DSP::Bench::threadMicroseconds() - t0;
    }
  }
  VL::DSP::Bench::setSpreadCounters(state, times);
}

// The restart of a running engine (power switched on again), as the audio
// thread makes it, and the first block after it.
void BM_ConvolverResetAndBlock(benchmark::State& state) {
  auto engine = makeEngine(2, size_t(state.range(0)));
  const std::vector<float> x = VL::DSP::Bench::noise(1 << 16, 7, 1.0f);
  std::vector<float> outL(kBlock), outR(kBlock);
  for (size_t at = 0; at + kBlock <= x.size(); at += kBlock) {
    const float* in[2] = {x.data() + at, x.data() + at};
    float* out[2] = {outL.data(), outR.data()};
    engine->process(in, out, kBlock);
  }
  for (auto _ : state) {
    engine->onReset();
    const float* in[2] = {x.data(), x.data()};
    float* out[2] = {outL.data(), outR.data()};
    engine->process(in, out, kBlock);
    benchmark::DoNotOptimize(outL.data());
  }
  engine->release();
}

void BM_ConvolverSetUp(benchmark::State& state) {
  const size_t taps = size_t(state.range(0));
  const std::vector<float> left = VL::DSP::Bench::decayingImpulse(taps, 7, 3.0),
                           right = VL::DSP::Bench::decayingImpulse(taps, 8, 3.0);
  const float* h[2] = {left.data(), right.data()};
  for (auto _ : state) {
    VL::DSP::Convolver engine;
    engine.initialize();
    const bool ok = engine.setImpulseResponse(h, 2, int64_t(taps));
    benchmark::DoNotOptimize(ok);
    state.PauseTiming();
    engine.release();
    state.ResumeTiming();
  }
}

}  // namespace

// 2 s at 88.2 kHz (176,400 taps); 4 s (352,800 taps) for comparison.
BENCHMARK(BM_ConvolverMono)->Arg(176400)->Arg(352800);
BENCHMARK(BM_ConvolverStereo)->Arg(176400)->Arg(352800);
// 0.7 s, 2 s and 24 s.
BENCHMARK(BM_ConvolverBlockSpread)
    ->Args({61740, 2})
    ->Args({176400, 1})
    ->Args({176400, 2})
    ->Args({2116800, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// Rounds over 2,048 values: about 35 µs a block.
BENCHMARK(BM_MachineBlockSpread)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);
// 0.5 s and 10 s.
BENCHMARK(BM_ConvolverResetAndBlock)->Arg(44100)->Arg(882000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvolverSetUp)->Arg(352800)->Unit(benchmark::kMillisecond);
