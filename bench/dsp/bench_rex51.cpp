// Speed of the Rex 51 head (Rex51Amp as the stereo pair the component
// runs): one block of the pair's amplifier routing and its per-block step,
// stereo off (one model on the mono sum) and on (both models), at a rack
// rate of 88.2 kHz (352.8 kHz inside the models), blocks of 128 frames;
// the same with the three circuit filters crossfading all the time; the
// three filter rebuilds together; each setter on its own.
// Flush-to-zero and denormals-are-zero on, as the host interface sets them.
// pct_realtime: percent of one core the block takes at its rate.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/dsp/bench_support.h"
#include "dsp/base/effect_base_stereo.h"
#include "dsp/models/rex51.h"

namespace {

using Pair = VL::DSP::EffectBaseStereo<VL::DSP::Rex51Amp>;
using VL::DSP::Rex51Amp;

using VL::DSP::Bench::setFlushToZero;

std::vector<float> pluckedChord(double rate, double phase) {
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

std::unique_ptr<Pair> makePair(double rate, int32_t block, bool stereo) {
  auto pair = std::make_unique<Pair>();
  pair->initialize();
  pair->prepare(float(rate), block, 1);
  pair->activate(false);
  pair->setStereo(stereo);
  return pair;
}

void amplifierBlocks(benchmark::State& state, bool stereo, bool fading) {
  setFlushToZero();
  const double rate = double(state.range(0));
  const int32_t block = int32_t(state.range(1));
  auto pair = makePair(rate, block, stereo);
  const std::vector<float> left = pluckedChord(rate, 0.0), right = pluckedChord(rate, 0.7);
  std::vector<std::vector<float>> channels(4, std::vector<float>(size_t(block)));
  float* pointers[4] = {channels[0].data(), channels[1].data(), channels[2].data(), channels[3].data()};
  size_t position = 0;
  int32_t n = 0;
  for (auto _ : state) {
    if (position + size_t(block) > left.size()) position = 0;
    for (int32_t i = 0; i < block; ++i) {
      channels[0][size_t(i)] = left[position + size_t(i)];
      channels[1][size_t(i)] = right[position + size_t(i)];
    }
    position += size_t(block);
    if (fading) {
      // A new value every block: each filter is rebuilt as soon as its fade
      // lands, so all three fade nearly all the time.
      const float v = float(n++ % 100) / 100.0f;
      for (Rex51Amp* m : {&pair->left(), &pair->right()}) {
        m->setParamBass(v);
        m->setParamPreGainLead(v);
        m->setParamPresence(v);
      }
    }
    pair->processAmplifier(pointers, block);
    pair->advanceBlock();
    benchmark::DoNotOptimize(channels[1][0]);
  }
  VL::DSP::Bench::setRealtimeCounter(state, block, rate);
  pair->release();
}

void BM_Rex51StereoOff(benchmark::State& state) { amplifierBlocks(state, false, false); }
void BM_Rex51StereoOn(benchmark::State& state) { amplifierBlocks(state, true, false); }
void BM_Rex51StereoOffFading(benchmark::State& state) { amplifierBlocks(state, false, true); }
BENCHMARK(BM_Rex51StereoOff)->Args({88200, 128});
BENCHMARK(BM_Rex51StereoOn)->Args({88200, 128});
BENCHMARK(BM_Rex51StereoOffFading)->Args({88200, 128});

// The three rebuilds together: the model off (a rebuild replaces the
// filter at once), all three stale, one block-end step.
void BM_Rex51ThreeRebuilds(benchmark::State& state) {
  setFlushToZero();
  auto model = std::make_unique<Rex51Amp>();
  model->initialize();
  model->prepare(88200.0f, 128, 1);
  bool flip = false;
  for (auto _ : state) {
    const float v = flip ? 0.2f : 0.8f;
    flip = !flip;
    model->setParamTreble(v);
    model->setParamPreGainLead(v);
    model->setParamResonance(v);
    model->advanceBypassFade();
    benchmark::DoNotOptimize(model->kernelState());
  }
  model->release();
}
BENCHMARK(BM_Rex51ThreeRebuilds);

template <class Value>
void setterCalls(benchmark::State& state, void (Rex51Amp::*setter)(Value) noexcept, Value a, Value b) {
  setFlushToZero();
  auto model = std::make_unique<Rex51Amp>();
  model->initialize();
  model->prepare(88200.0f, 128, 1);
  model->activate(false);
  bool flip = false;
  for (auto _ : state) {
    (model.get()->*setter)(flip ? a : b);
    flip = !flip;
    benchmark::DoNotOptimize(model->ramp());
  }
  model->release();
}

#define REX51_FLOAT_SETTER(name)                                                            \
  void BM_Rex51##name(benchmark::State& s) { setterCalls(s, &Rex51Amp::name, 0.2f, 0.8f); } \
  BENCHMARK(BM_Rex51##name)
#define REX51_BOOL_SETTER(name)                                                              \
  void BM_Rex51##name(benchmark::State& s) { setterCalls(s, &Rex51Amp::name, true, false); } \
  BENCHMARK(BM_Rex51##name)

REX51_FLOAT_SETTER(setParamPreGainRhythm);
REX51_FLOAT_SETTER(setParamPreGainLead);
REX51_FLOAT_SETTER(setParamBass);
REX51_FLOAT_SETTER(setParamMiddle);
REX51_FLOAT_SETTER(setParamTreble);
REX51_FLOAT_SETTER(setParamPostGain);
REX51_FLOAT_SETTER(setParamResonance);
REX51_FLOAT_SETTER(setParamPresence);
REX51_FLOAT_SETTER(setParamVariac);
REX51_FLOAT_SETTER(setParamSag);
REX51_FLOAT_SETTER(setParamResponse);
REX51_FLOAT_SETTER(setParamBias);
REX51_BOOL_SETTER(setParamHz);
REX51_BOOL_SETTER(setParamLeadChannel);
REX51_BOOL_SETTER(setParamHiGainInput);
REX51_BOOL_SETTER(setParamBright);
REX51_BOOL_SETTER(setParamCrunch);

}  // namespace
