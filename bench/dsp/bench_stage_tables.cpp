// Speed of the parts the amplifier models share: positioning a stage table
// (setInputRange, run once per table when a model's tables are built), a
// stage evaluated per sample, and the stereo pair's block loop and
// per-block step around a light model. Flush-to-zero and
// denormals-are-zero on, as the host interface sets them.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench/dsp/bench_support.h"
#include "dsp/base/effect_base_stereo.h"
#include "dsp/models/shared/stage_lookup.h"
#include "dsp/models/shared/stage_tables.h"

namespace {

using namespace VL::DSP::WaveShapingTables;

constexpr double kRate = 88200.0;

using VL::DSP::Bench::setFlushToZero;

// One setInputRange of a table with its model's range: the fill of 256
// value and slope pairs and, for the searched stages, the operating-point
// search.
template <class Table>
void setInputRangeLoop(benchmark::State& state, const InputRange& range) {
  setFlushToZero();
  Table table;
  for (auto _ : state) {
    applyInputRange(table, range);
    benchmark::DoNotOptimize(table.values());
  }
}
void BM_SetInputRangeAC30IntoA1a(benchmark::State& s) { setInputRangeLoop<AC30IntoA1a>(s, kAC30IntoA1aRange); }
void BM_SetInputRangeAC30A1atoK2a(benchmark::State& s) { setInputRangeLoop<AC30A1atoK2a>(s, kAC30A1atoK2aRange); }
void BM_SetInputRangeAC30MixtoA5B(benchmark::State& s) { setInputRangeLoop<AC30MixtoA5B>(s, kAC30MixtoA5BRange); }
void BM_SetInputRangeAC30MixtoA5A(benchmark::State& s) { setInputRangeLoop<AC30MixtoA5A>(s, kAC30MixtoA5ARange); }
void BM_SetInputRangeAC30G89toI89(benchmark::State& s) { setInputRangeLoop<AC30G89toI89>(s, kAC30G89toI89Range); }
BENCHMARK(BM_SetInputRangeAC30IntoA1a);
BENCHMARK(BM_SetInputRangeAC30A1atoK2a);
BENCHMARK(BM_SetInputRangeAC30MixtoA5B);
BENCHMARK(BM_SetInputRangeAC30MixtoA5A);
BENCHMARK(BM_SetInputRangeAC30G89toI89);

// The input stage evaluated once per frame on a guitar-level signal, with
// its feedback state.
void BM_StageLookup(benchmark::State& state) {
  setFlushToZero();
  const int frames = int(state.range(0));
  const StageLookup stage = StageLookup::of(ac30StageTables().intoA1a);
  std::vector<float> input(size_t(frames), 0.0f);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> d(-0.02f, 0.02f);
  for (float& x : input) x = d(rng);
  float feedback = 0.0f;
  for (auto _ : state) {
    for (float x : input) {
      const float y = stage.evaluate(x, feedback);
      feedback += 0.001f * (y - feedback);
    }
    benchmark::DoNotOptimize(feedback);
  }
  VL::DSP::Bench::setRealtimeCounter(state, frames, kRate);
}
BENCHMARK(BM_StageLookup)->Arg(64)->Arg(512);

// A light mono model: a one-pole low-pass of the mono sum, crossfaded by
// its bypass lane.
class OnePoleModel : public VL::DSP::EffectBase {
 public:
  using CopiedAsImage = OnePoleModel;

  void process(float* const* in, float* const* out, int32_t frames) noexcept {
    for (int32_t i = 0; i < frames; ++i) {
      ramp_.addIncrements();
      const float dry = (in[0][i] + in[1][i]) * 0.5f;
      state_ += 0.1f * (dry - state_);
      const float y = dry + ramp_.current[3] * (state_ - dry);
      out[0][i] = y;
      out[1][i] = y;
    }
  }
  void advanceBypassFade() noexcept { EffectBase::advanceBypassFade(ramp_); }

 protected:
  bool onInitialize() override { return true; }
  void onRelease() override {}
  void onPrepare(float rate, int32_t blockSize, int32_t) override { ramp_.setRampLength(rate, blockSize); }
  void onReset() override { state_ = 0.0f; }
  void onActivate(bool fade) noexcept override { ramp_.applyBypassGain(3, 1.0f, fade); }
  void onDeactivate(bool fade) noexcept override { ramp_.applyBypassGain(3, 0.0f, fade); }

 private:
  VL::DSP::ParameterRamp<4> ramp_;
  float state_ = 0.0f;
};

// The pair in stereo: both models, the right side's gain, the block step.
void BM_StereoPairBlock(benchmark::State& state) {
  setFlushToZero();
  const int frames = int(state.range(0));
  auto pair = std::make_unique<VL::DSP::EffectBaseStereo<OnePoleModel>>();
  pair->initialize();
  pair->prepare(float(kRate), frames, 1);
  pair->activate(false);
  pair->setStereo(true);
  std::vector<std::vector<float>> buffers(4, std::vector<float>(size_t(frames), 0.25f));
  float* channels[4] = {buffers[0].data(), buffers[1].data(), buffers[2].data(), buffers[3].data()};
  for (auto _ : state) {
    pair->process(channels, channels, frames);
    pair->advanceBlock();
    benchmark::DoNotOptimize(buffers[2][0]);
  }
  VL::DSP::Bench::setRealtimeCounter(state, frames, kRate);
  pair->release();
}
BENCHMARK(BM_StereoPairBlock)->Arg(64)->Arg(512);

}  // namespace
