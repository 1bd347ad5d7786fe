// Speed of the shared DSP building blocks at the rack's rate of 88,200 Hz:
// the core adapter's block (plain, and during its dry/wet crossfade), a
// model-sized parameter ramp stepped per sample, the per-block step of the
// largest model ramp, the per-frame step of a core ramp, and exp2-table
// lookups as setters use them. Blocks of 64 and 512 frames. The counter
// "pct_realtime" is the share of one core the work takes at real time
// (time per block / block duration x 100).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bench/dsp/bench_support.h"
#include "dsp/base/dsp_core_adapter.h"
#include "dsp/base/exp2_table.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/base/ramped_value_array.h"

namespace {

constexpr double kRate = 88200.0;

// Flush-to-zero and denormals-are-zero, as the host interface sets them
// around every block.
using VL::DSP::Bench::setFlushToZero;

// A core with a little work per sample (a one-pole low-pass per channel).
class OnePoleCore : public VL::FXPLUGIN::IDSPCore {
 public:
  bool prepare(float, int32_t) override { return true; }
  void enable() noexcept override {}
  void bypass() noexcept override {}
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept override {
    for (int c = 0; c < 2; ++c) {
      float s = state_[c];
      for (int32_t i = 0; i < frames; ++i) {
        s += 0.1f * (inputs[c][i] - s);
        outputs[c][i] = s;
      }
      state_[c] = s;
    }
  }
  void setParameter(int32_t, float) noexcept override {}
  float getParameter(int32_t) noexcept override { return 0.0f; }

 private:
  float state_[2] = {};
};

struct Stereo {
  explicit Stereo(int frames) : left(size_t(frames)), right(size_t(frames)) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (float& v : left) v = d(rng);
    for (float& v : right) v = d(rng);
    channels[0] = left.data();
    channels[1] = right.data();
  }
  std::vector<float> left, right;
  float* channels[2];
};

void adapterBlock(benchmark::State& state, bool crossfading) {
  const int frames = int(state.range(0));
  VL::DSP::IDSPCoreToEffectBaseAdapter<OnePoleCore> adapter;
  adapter.initialize();
  adapter.prepare(float(kRate), frames, 1);
  adapter.activate(false);
  Stereo in(frames);
  Stereo work(frames);
  for (auto _ : state) {
    if (crossfading && !adapter.fading()) {
      // Keep a fade running: turn it round whenever it ends.
      if (adapter.state() == VL::DSP::EffectBase::Active)
        adapter.deactivate(true);
      else
        adapter.activate(true);
    }
    std::copy(in.left.begin(), in.left.end(), work.left.begin());
    std::copy(in.right.begin(), in.right.end(), work.right.begin());
    adapter.process(work.channels, work.channels, frames);
    adapter.endOfBlock();
    benchmark::DoNotOptimize(work.left[0]);
  }
  VL::DSP::Bench::setRealtimeCounter(state, frames, kRate);
}

void BM_CoreAdapterPlain(benchmark::State& state) { adapterBlock(state, false); }
BENCHMARK(BM_CoreAdapterPlain)->Arg(64)->Arg(512);

void BM_CoreAdapterCrossfade(benchmark::State& state) { adapterBlock(state, true); }
BENCHMARK(BM_CoreAdapterCrossfade)->Arg(64)->Arg(512);

// A 12-lane model ramp always ramping: per-sample increments and the block
// step, as an amplifier model spends them.
void BM_ParameterRamp12(benchmark::State& state) {
  const int frames = int(state.range(0));
  VL::DSP::ParameterRamp<12> ramp;
  ramp.setRampLength(kRate, frames);
  float sink = 0.0f;
  int block = 0;
  for (auto _ : state) {
    if (!ramp.ramping) {
      for (int i = 0; i < 12; ++i) ramp.setTarget(i, (block & 1) ? 0.0f : float(i));
      ++block;
    }
    for (int n = 0; n < frames; ++n) {
      ramp.addIncrements();
      sink += ramp.current[n % 12];
    }
    ramp.advance();
    benchmark::DoNotOptimize(sink);
  }
  VL::DSP::Bench::setRealtimeCounter(state, frames, kRate);
}
BENCHMARK(BM_ParameterRamp12)->Arg(64)->Arg(512);

// The per-block step of a 28-lane model ramp (the largest the amplifier
// models use) that takes new targets in every block: every lane's
// increment is computed, squared and compared. The worst case of the step.
void BM_ParameterRamp28AdvancePending(benchmark::State& state) {
  setFlushToZero();
  VL::DSP::ParameterRamp<28> ramp;
  ramp.setRampLength(kRate * 4.0, 4 * 128);
  for (int i = 0; i < 28; ++i) ramp.setTarget(i, 0.5f + float(i));
  for (auto _ : state) {
    ramp.pending = true;  // the same targets again: the same work each time
    ramp.advance();
    benchmark::DoNotOptimize(ramp.increment);
  }
}
BENCHMARK(BM_ParameterRamp28AdvancePending);

// The same step while a ramp counts down (no new targets).
void BM_ParameterRamp28AdvanceCounting(benchmark::State& state) {
  setFlushToZero();
  VL::DSP::ParameterRamp<28> ramp;
  ramp.setRampLength(kRate * 4.0, 4 * 128);
  for (auto _ : state) {
    ramp.blocksLeft = 1000;
    ramp.advance();
    benchmark::DoNotOptimize(ramp.blocksLeft);
  }
}
BENCHMARK(BM_ParameterRamp28AdvanceCounting);

// The per-frame step of a core's 8-value ramp while it moves.
void BM_RampedValueArray8(benchmark::State& state) {
  const int frames = int(state.range(0));
  VL::DSP::RampedValueArray<8> ramp;
  ramp.setRampTime(float(kRate), frames, 20);
  float sink = 0.0f;
  int block = 0;
  for (auto _ : state) {
    if (!ramp.moving) {
      for (int i = 0; i < 8; ++i) ramp.setPending(i, (block & 1) ? 0.0f : float(i + 1));
      ++block;
    }
    for (int n = 0; n < frames; ++n) {
      ramp.advance();
      sink += ramp.current[n & 7];
    }
    ramp.blockStep();
    benchmark::DoNotOptimize(sink);
  }
  VL::DSP::Bench::setRealtimeCounter(state, frames, kRate);
}
BENCHMARK(BM_RampedValueArray8)->Arg(64)->Arg(512);

// One exp2-table lookup per frame (a setter's worth of work per sample).
void BM_Exp2Lookup(benchmark::State& state) {
  const int frames = int(state.range(0));
  std::vector<float> indexes(static_cast<size_t>(frames));
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> d(-10.0f, 2410.0f);
  for (float& x : indexes) x = d(rng);
  for (auto _ : state) {
    float sum = 0.0f;
    for (float x : indexes) sum += VL::DSP::exp2Lookup(x);
    benchmark::DoNotOptimize(sum);
  }
  VL::DSP::Bench::setRealtimeCounter(state, frames, kRate);
}
BENCHMARK(BM_Exp2Lookup)->Arg(64)->Arg(512);

}  // namespace
