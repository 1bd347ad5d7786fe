// Speed of the reverbs: one block of 128 frames at a rack rate of 88.2 kHz
// with the per-block step, flush-to-zero and denormals-are-zero on as the
// host interface sets them. "FrostVerb" alone, its stereo pair with
// "Stereo" on (two reverbs, one per side, as the component runs them), the
// four-spring tank of "Spring Reverb", and the 28-line network of
// "Daradori"; the network's prepare at 176.4 kHz (sizing, allocating and
// clearing its lines, off the audio thread).
// pct_realtime: percent of one core the block takes at its rate.

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/dsp/bench_support.h"
#include "dsp/base/effect_base_stereo.h"
#include "dsp/models/fdn28_reverb.h"
#include "dsp/models/frost_verb.h"
#include "dsp/models/spring_reverb.h"

namespace {

constexpr double kRate = 88200.0;
constexpr int32_t kBlock = 128;

void setUpReverb(VL::DSP::FrostVerb& m) {
  m.setParamColor(0.5f);
  m.setParamIce(0.6f);
  m.setParamSize(0.7f);
  m.setParamMix(0.5f);
}

void BM_FrostVerb(benchmark::State& state) {
  _mm_setcsr(_mm_getcsr() | 0x8040);
  auto model = std::make_unique<VL::DSP::FrostVerb>();
  model->initialize();
  setUpReverb(*model);
  model->prepare(float(kRate), kBlock, 1);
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
  VL::DSP::Bench::setRealtimeCounter(state, double(kBlock), kRate);
}
BENCHMARK(BM_FrostVerb);

// The stereo pair's click-free block on four channels, both reverbs running.
void BM_FrostVerbStereoPair(benchmark::State& state) {
  _mm_setcsr(_mm_getcsr() | 0x8040);
  auto pair = std::make_unique<VL::DSP::EffectBaseStereo<VL::DSP::FrostVerb>>();
  pair->initialize();
  setUpReverb(pair->left());
  setUpReverb(pair->right());
  pair->prepare(float(kRate), kBlock, 1);
  pair->setStereo(true);
  pair->activate(false);
  const std::vector<float> input = VL::DSP::Bench::noise(size_t(kRate), 9, 0.3f);
  std::vector<float> ch[4] = {std::vector<float>(kBlock), std::vector<float>(kBlock), std::vector<float>(kBlock),
                              std::vector<float>(kBlock)};
  float* channels[4] = {ch[0].data(), ch[1].data(), ch[2].data(), ch[3].data()};
  size_t at = 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < kBlock; ++i) {
      ch[0][size_t(i)] = input[(at + size_t(i)) % input.size()];
      ch[1][size_t(i)] = -ch[0][size_t(i)];
    }
    at += kBlock;
    pair->processAmplifier(channels, kBlock);
    pair->advanceBlock();
    benchmark::DoNotOptimize(ch[0].data());
  }
  VL::DSP::Bench::setRealtimeCounter(state, double(kBlock), kRate);
}
BENCHMARK(BM_FrostVerbStereoPair);

void BM_SpringReverb(benchmark::State& state) {
  _mm_setcsr(_mm_getcsr() | 0x8040);
  auto model = std::make_unique<VL::DSP::SpringReverbStereo>();
  model->initialize();
  model->prepare(float(kRate), kBlock, 1);
  model->setParamReverb(0.7f);
  model->setParamReverbTime(0.5f);
  model->setParamSpringLength(0.5f);
  model->activate(false);
  const std::vector<float> input = VL::DSP::Bench::noise(size_t(kRate), 11, 0.3f);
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
  VL::DSP::Bench::setRealtimeCounter(state, double(kBlock), kRate);
}
BENCHMARK(BM_SpringReverb);

void BM_Daradori(benchmark::State& state) {
  _mm_setcsr(_mm_getcsr() | 0x8040);
  auto model = std::make_unique<VL::DSP::FDN28Reverb>();
  model->initialize();
  model->prepare(float(kRate), kBlock, 1);
  model->selectPreset(int32_t(state.range(0)));
  model->setSize(0.7f);
  model->setWidth(0.8f);
  model->setEq(0.3f);
  model->activate(false);
  const std::vector<float> input = VL::DSP::Bench::noise(size_t(kRate), 13, 0.3f);
  std::vector<float> left(kBlock), right(kBlock);
  float* channels[2] = {left.data(), right.data()};
  size_t at = 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < kBlock; ++i) {
      left[size_t(i)] = input[(at + size_t(i)) % input.size()];
      right[size_t(i)] = -left[size_t(i)];
    }
    at += kBlock;
    model->process(channels, channels, kBlock);
    model->advanceBypassFade();
    benchmark::DoNotOptimize(left.data());
  }
  VL::DSP::Bench::setRealtimeCounter(state, double(kBlock), kRate);
}
// "General" and "Flutter" (the longest lines).
BENCHMARK(BM_Daradori)->Arg(0)->Arg(7);

// Prepare at 176.4 kHz from a model prepared at 88.2 kHz: the lines are
// sized, allocated and cleared again (281,744 floats).
void BM_DaradoriPrepare(benchmark::State& state) {
  auto model = std::make_unique<VL::DSP::FDN28Reverb>();
  model->initialize();
  for (auto _ : state) {
    state.PauseTiming();
    model->prepare(88200.0f, kBlock, 1);
    state.ResumeTiming();
    model->prepare(176400.0f, kBlock, 1);
    benchmark::DoNotOptimize(model.get());
  }
}
BENCHMARK(BM_DaradoriPrepare)->Unit(benchmark::kMicrosecond);

}  // namespace
