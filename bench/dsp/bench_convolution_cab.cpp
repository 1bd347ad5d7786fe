// The cabinet convolution base at the rack's rate of 88,200 Hz with 128-frame
// blocks, on one core.
//   BM_CabinetBlock<taps>            one block of the audio thread with a
//                                    stereo impulse, no hand-over;
//                                    "pct_realtime" is the share of one core
//   BM_CabinetHandoverBlock<taps>    the same over whole hand-over cycles (a
//                                    new impulse every 40 blocks: 14 blocks
//                                    of warm-up and 14 of crossfade run both
//                                    engines), averaged per block
//   BM_CabinetHandoverSpread<taps>   20 s of such cycles block by block with
//                                    the thread's CPU clock around every
//                                    block, each block measured once: median,
//                                    99th percentile and slowest block, and
//                                    the slowest over the median
//   BM_CabinetLoadsBesideAudio       a worker thread loading impulses while
//                                    an audio thread runs a block every
//                                    1.45 ms: the audio thread's block times,
//                                    each measured once, as above
//   BM_CabinetRebuild<rate>          the worker's pass for a 0.5 s stereo
//                                    impulse: build (copy), convert from the
//                                    given rate, load into the spare engine

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <xmmintrin.h>

#include "bench/dsp/bench_support.h"
#include "dsp/models/convolution/convolution_cab_base.h"

namespace {

constexpr double kRate = 88200.0;
constexpr int32_t kBlock = 128;
// Blocks between two new impulses in the hand-over runs.
constexpr size_t kCycle = 40;

// A cabinet whose impulse is one of two stereo pairs, chosen by `which`.
class BenchCab final : public VL::DSP::ConvolutionCabBase {
 public:
  BenchCab(size_t taps, double rate) : ConvolutionCabBase(-21.0f, 9.0f, false), rate_(rate) {
    for (int p = 0; p < 2; ++p) {
      pairs_[p][0] = VL::DSP::Bench::decayingImpulse(taps, unsigned(1 + 2 * p), 5.0);
      pairs_[p][1] = VL::DSP::Bench::decayingImpulse(taps, unsigned(2 + 2 * p), 5.0);
    }
  }
  std::atomic<int> which{0};

 protected:
  bool fillImpulse(VL::AB::AudioBlock& block, double& sampleRate, bool& stereo) override {
    const auto& pair = pairs_[which.load() & 1];
    const uint32_t frames = uint32_t(pair[0].size());
    block.resizeIfChanged(2, frames);
    std::copy(pair[0].begin(), pair[0].end(), block.channel(0));
    std::copy(pair[1].begin(), pair[1].end(), block.channel(1));
    sampleRate = rate_;
    stereo = true;
    return true;
  }

 private:
  double rate_;
  std::vector<float> pairs_[2][2];
};

// A running cabinet with its resources, playing impulse 0.
struct Rig {
  explicit Rig(size_t taps, double impulseRate = kRate) : cab(taps, impulseRate) {
    cab.attachResources(&resources);
    cab.initialize();
    cab.prepare(float(kRate), kBlock, 1);
    cab.setParamVolume(0.7f);
    cab.setParamAir(0.5f);
    cab.requestRebuild();
    cab.loadPendingImpulse();
    cab.activate(false);
  }
  ~Rig() { cab.release(); }
  // The next impulse, loaded on this thread (the model is running: it is
  // handed over by the blocks that follow).
  void nextImpulse() {
    cab.which.fetch_add(1);
    cab.requestRebuild();
    cab.loadPendingImpulse();
  }
  void block(const float* left, const float* right, float* outLeft, float* outRight) {
    const float* in[2] = {left, right};
    float* out[2] = {outLeft, outRight};
    cab.advanceBlock();
    cab.processBlock(in, out, kBlock);
  }
  VL::DSP::ConvolutionResources resources;
  BenchCab cab;
};

// Denormals flushed to zero on input and output (FTZ and DAZ), as on the
// rack's audio thread.
void flushDenormals() { _mm_setcsr(_mm_getcsr() | 0x8040u); }

using VL::DSP::Bench::threadMicroseconds;

void BM_CabinetBlock(benchmark::State& state) {
  flushDenormals();
  Rig rig(size_t(state.range(0)));
  const std::vector<float> left = VL::DSP::Bench::noise(1 << 20, 5, 0.5f),
                           right = VL::DSP::Bench::noise(1 << 20, 6, 0.5f);
  std::vector<float> outL(kBlock), outR(kBlock);
  size_t at = 0;
  for (auto _ : state) {
    rig.block(left.data() + at, right.data() + at, outL.data(), outR.data());
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
    at = (at + kBlock) & ((1 << 20) - 1);
  }
  VL::DSP::Bench::setRealtimeCounter(state, kBlock, kRate);
}

void BM_CabinetHandoverBlock(benchmark::State& state) {
  flushDenormals();
  Rig rig(size_t(state.range(0)));
  const std::vector<float> left = VL::DSP::Bench::noise(1 << 20, 5, 0.5f),
                           right = VL::DSP::Bench::noise(1 << 20, 6, 0.5f);
  std::vector<float> outL(kBlock), outR(kBlock);
  size_t at = 0, blocks = 0;
  for (auto _ : state) {
    if (blocks++ % kCycle == 0) {
      state.PauseTiming();
      rig.nextImpulse();
      state.ResumeTiming();
    }
    rig.block(left.data() + at, right.data() + at, outL.data(), outR.data());
    benchmark::DoNotOptimize(outL.data());
    at = (at + kBlock) & ((1 << 20) - 1);
  }
  VL::DSP::Bench::setRealtimeCounter(state, kBlock, kRate);
}

void BM_CabinetHandoverSpread(benchmark::State& state) {
  flushDenormals();
  const size_t taps = size_t(state.range(0));
  const size_t blocks = size_t(20.0 * kRate) / kBlock;
  const std::vector<float> left = VL::DSP::Bench::noise(blocks * kBlock, 7, 0.5f),
                           right = VL::DSP::Bench::noise(blocks * kBlock, 8, 0.5f);
  std::vector<float> outL(kBlock), outR(kBlock);
  std::vector<double> times(blocks, 0.0);
  for (auto _ : state) {
    Rig rig(taps);
    for (size_t b = 0; b < blocks; ++b) {
      if (b % kCycle == 0) rig.nextImpulse();
      const double t0 = threadMicroseconds();
      rig.block(left.data() + b * kBlock, right.data() + b * kBlock, outL.data(), outR.data());
      times[b] = threadMicroseconds() - t0;
      benchmark::DoNotOptimize(outL.data());
    }
  }
  VL::DSP::Bench::setSpreadCounters(state, times);
}

void BM_CabinetLoadsBesideAudio(benchmark::State& state) {
  flushDenormals();
  const size_t taps = size_t(state.range(0));
  const int loads = int(state.range(1));
  std::vector<double> times;
  times.reserve(1 << 20);
  for (auto _ : state) {
    Rig rig(taps);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
      flushDenormals();
      const std::vector<float> left = VL::DSP::Bench::noise(kBlock, 9, 0.5f),
                               right = VL::DSP::Bench::noise(kBlock, 10, 0.5f);
      std::vector<float> outL(kBlock), outR(kBlock);
      auto next = std::chrono::steady_clock::now();
      while (!stop.load()) {
        next += std::chrono::microseconds(1451);
        std::this_thread::sleep_until(next);
        const double t0 = threadMicroseconds();
        rig.block(left.data(), right.data(), outL.data(), outR.data());
        if (times.size() < times.capacity()) times.push_back(threadMicroseconds() - t0);
      }
    });
    // The worker: a new impulse whenever the last one is handed over.
    for (int k = 0; k < loads; ++k) {
      rig.cab.which.fetch_add(1);
      rig.cab.requestRebuild();
      while (rig.cab.loadPendingImpulse() || rig.resources.rebuildPending.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      while (rig.resources.handover.load() != VL::DSP::ConvolutionResources::kIdle)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop.store(true);
    audio.join();
  }
  VL::DSP::Bench::setSpreadCounters(state, times);
}

void BM_CabinetRebuild(benchmark::State& state) {
  flushDenormals();
  const double rate = double(state.range(0));
  // 0.5 s at the impulse's own rate.
  Rig rig(size_t(rate * 0.5), rate);
  rig.cab.deactivate(false);
  for (auto _ : state) {
    rig.cab.which.fetch_add(1);
    rig.cab.requestRebuild();
    const bool again = rig.cab.loadPendingImpulse();
    benchmark::DoNotOptimize(again);
  }
  state.counters["loaded_frames"] = double(rig.resources.loadedFrames.load());
}

}  // namespace

// 0.3 s at 88.2 kHz in stereo (26,460 taps per channel).
BENCHMARK(BM_CabinetBlock)->Arg(26460);
BENCHMARK(BM_CabinetHandoverBlock)->Arg(26460);
BENCHMARK(BM_CabinetHandoverSpread)->Arg(26460)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CabinetLoadsBesideAudio)->Args({26460, 100})->Iterations(1)->Unit(benchmark::kMillisecond);
// A 0.5 s stereo impulse recorded at 44.1 kHz (converted) and at the
// engine's rate.
BENCHMARK(BM_CabinetRebuild)->Arg(44100)->Arg(88200)->Unit(benchmark::kMillisecond);
