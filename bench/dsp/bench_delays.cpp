// Speed of the tempo-synced delays: one block of 128 frames at a rack rate
// of 88.2 kHz, processed in place with the per-block step, for "Quad Delay"
// (modulated taps, feedback), "Twin Delay" (synced times, feedback, cross
// feedback), "Decklane Delay" (crossfading between two divisions, the
// filter in the loop) and "Decklane Reverb"; and a synced rate update (a
// tempo change re-deriving the note value's rate). Flush-to-zero and
// denormals-are-zero on, as the host interface sets them.
// pct_realtime: percent of one core the block takes at its rate.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/dsp/bench_support.h"
#include "dsp/base/sync_helper.h"
#include "dsp/models/dk3_delay.h"
#include "dsp/models/dk3_reverb.h"
#include "dsp/models/dual_delay.h"
#include "dsp/models/quad_delay.h"

namespace {

constexpr double kRate = 88200.0;
constexpr int32_t kBlock = 128;

using VL::DSP::Bench::setFlushToZero;

template <class M, class SetUp>
void blocks(benchmark::State& state, SetUp setUp) {
  setFlushToZero();
  auto model = std::make_unique<M>();
  model->initialize();
  model->prepare(float(kRate), kBlock, 1);
  model->tempoChanged(120.0);
  setUp(*model);
  model->activate(false);
  const std::vector<float> input = VL::DSP::Bench::noise(size_t(kRate), 7, 0.3f);
  std::vector<float> left(kBlock), right(kBlock);
  float* channels[2] = {left.data(), right.data()};
  size_t at = 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < kBlock; ++i) left[size_t(i)] = right[size_t(i)] = input[(at + size_t(i)) % input.size()];
    at += kBlock;
    model->process(channels, channels, kBlock);
    model->advanceBypassFade();
    benchmark::DoNotOptimize(left.data());
  }
  VL::DSP::Bench::setRealtimeCounter(state, kBlock, kRate);
}

void BM_QuadDelayBlock(benchmark::State& state) {
  blocks<VL::DSP::QuadDelay>(state, [](VL::DSP::QuadDelay& m) {
    m.setParamFeedback(0.6f);
    m.setParamDiffusion(0.5f);
    m.setParamModDepth(0.5f);
    m.setParamWet(0.5f);
  });
}

void BM_TwinDelayBlock(benchmark::State& state) {
  blocks<VL::DSP::DualDelay>(state, [](VL::DSP::DualDelay& m) {
    m.setParamSync(true);
    m.setParamFeedbackLeft(0.5f);
    m.setParamFeedbackRight(0.4f);
    m.setParamCrossFeedback(0.3f);
    m.setParamPreDelayLeft(0.1f);
  });
}

void BM_DecklaneDelayBlock(benchmark::State& state) {
  blocks<VL::DSP::DK3Delay>(state, [](VL::DSP::DK3Delay& m) {
    m.setParamRate(0.55f);  // between two divisions: both reads and the crossfade
    m.setParamFB(0.6f);
    m.setParamFilt(0.3f);
    m.setParamSpread(true);
  });
}

void BM_DecklaneReverbBlock(benchmark::State& state) {
  blocks<VL::DSP::DK3Reverb>(state, [](VL::DSP::DK3Reverb& m) {
    m.setParamSize(0.7f);
    m.setParamLP(0.6f);
    m.setParamHP(0.3f);
    m.setParamDW(0.5f);
  });
}

void BM_SyncedRateUpdate(benchmark::State& state) {
  VL::DSP::SyncHelper helper;
  helper.setRange(0.033333335, 9.756098);
  helper.setNoteRange(13, 37);
  helper.setCurve(VL::DSP::SyncCurve::PitchPower, 2.0);
  helper.setSampleRate(kRate);
  helper.tempoChanged(120.0);
  helper.setSynced(true);
  helper.setControlPosition(0.4);
  double bpm = 100.0;
  for (auto _ : state) {
    helper.tempoChanged(bpm);
    bpm = bpm > 180.0 ? 100.0 : bpm + 0.5;
    benchmark::DoNotOptimize(helper.rate());
  }
}

}  // namespace

BENCHMARK(BM_QuadDelayBlock);
BENCHMARK(BM_TwinDelayBlock);
BENCHMARK(BM_DecklaneDelayBlock);
BENCHMARK(BM_DecklaneReverbBlock);
BENCHMARK(BM_SyncedRateUpdate);
