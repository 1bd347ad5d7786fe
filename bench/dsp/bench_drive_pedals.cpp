// Speed of the stage-table drive pedals as their components run them: a
// stereo pair with "Stereo" on (both models, the pair's click-free block)
// at a rack rate of 88.2 kHz (352.8 kHz inside the clippers) in blocks of
// 128 frames, with the per-block step; and each setter on its own, on a
// prepared, active model, alternating between two values.
// Flush-to-zero and denormals-are-zero on, as the host interface sets them.
// pct_realtime: percent of one core the block takes at its rate.

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/dsp/bench_support.h"
#include "dsp/base/effect_base_stereo.h"
#include "dsp/models/cat.h"
#include "dsp/models/demon.h"
#include "dsp/models/distortion.h"
#include "dsp/models/jackhammer.h"
#include "dsp/models/scorcher.h"
#include "dsp/models/zone.h"

namespace {

using namespace VL::DSP;

void setFlushToZero() { _mm_setcsr(_mm_getcsr() | 0x8040); }

std::vector<float> guitar(double rate, double phase) {
  std::vector<float> x(static_cast<size_t>(2.0 * rate));
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i % size_t(rate / 2.0)) / rate;
    x[i] = float(0.3 * std::exp(-t * 6.0) *
                 (std::sin(2.0 * M_PI * 110.0 * t + phase) + 0.5 * std::sin(2.0 * M_PI * 164.8 * t)));
  }
  return x;
}

template <class M>
void pairBlocks(benchmark::State& state) {
  setFlushToZero();
  const double rate = double(state.range(0));
  const int32_t block = int32_t(state.range(1));
  auto pair = std::make_unique<EffectBaseStereo<M>>();
  pair->initialize();
  pair->prepare(float(rate), block, 1);
  pair->activate(false);
  pair->setStereo(true);
  const std::vector<float> left = guitar(rate, 0.0), right = guitar(rate, 0.7);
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
    pair->processAmplifier(pointers, block);
    pair->advanceBlock();
    benchmark::DoNotOptimize(channels[1][0]);
  }
  VL::DSP::Bench::setRealtimeCounter(state, block, rate);
  pair->release();
}

BENCHMARK_TEMPLATE(pairBlocks, Scorcher)->Args({88200, 128});
BENCHMARK_TEMPLATE(pairBlocks, Cat)->Args({88200, 128});
BENCHMARK_TEMPLATE(pairBlocks, Demon)->Args({88200, 128});
BENCHMARK_TEMPLATE(pairBlocks, Distortion)->Args({88200, 128});
BENCHMARK_TEMPLATE(pairBlocks, Zone)->Args({88200, 128});
BENCHMARK_TEMPLATE(pairBlocks, JackHammer)->Args({88200, 128});

template <class M>
void setterCalls(benchmark::State& state, void (M::*setter)(float) noexcept) {
  setFlushToZero();
  auto model = std::make_unique<M>();
  model->initialize();
  model->prepare(88200.0f, 128, 1);
  model->activate(false);
  bool flip = false;
  for (auto _ : state) {
    (model.get()->*setter)(flip ? 0.2f : 0.8f);
    flip = !flip;
    benchmark::DoNotOptimize(model->ramp());
  }
  model->release();
}

template <class M>
void registerSetters(const char* model, std::vector<std::pair<const char*, void (M::*)(float) noexcept>> setters) {
  for (const auto& [name, setter] : setters) {
    const auto s = setter;
    benchmark::RegisterBenchmark((std::string("setter/") + model + "/" + name).c_str(),
                                 [s](benchmark::State& state) { setterCalls<M>(state, s); });
  }
}

const bool registered = [] {
  registerSetters<Scorcher>("Scorcher", {{"Volume", &Scorcher::setParamVolume},
                                         {"Drive", &Scorcher::setParamDrive},
                                         {"Bright", &Scorcher::setParamBright},
                                         {"Bass", &Scorcher::setParamBass},
                                         {"Tone", &Scorcher::setParamTone},
                                         {"Clean", &Scorcher::setParamClean}});
  registerSetters<Cat>("Cat", {{"Balls", &Cat::setParamBalls},
                               {"Bass", &Cat::setParamBass},
                               {"Distortion", &Cat::setParamDistortion},
                               {"Filter", &Cat::setParamFilter},
                               {"Tone", &Cat::setParamTone},
                               {"Treble", &Cat::setParamTreble},
                               {"Volume", &Cat::setParamVolume}});
  registerSetters<Demon>("Demon", {{"Bass", &Demon::setParamBass},
                                   {"BassF", &Demon::setParamBassF},
                                   {"BoostF", &Demon::setParamBoostF},
                                   {"BottomF", &Demon::setParamBottomF},
                                   {"BrightF", &Demon::setParamBrightF},
                                   {"Gain", &Demon::setParamGain},
                                   {"Mid", &Demon::setParamMid},
                                   {"MidF", &Demon::setParamMidF},
                                   {"Treble", &Demon::setParamTreble},
                                   {"TrebleF", &Demon::setParamTrebleF},
                                   {"Volume", &Demon::setParamVolume}});
  registerSetters<Distortion>("Distortion", {{"Bass", &Distortion::setParamBass},
                                             {"Drive", &Distortion::setParamDrive},
                                             {"Mid", &Distortion::setParamMid},
                                             {"Tone", &Distortion::setParamTone},
                                             {"Treble", &Distortion::setParamTreble},
                                             {"Volume", &Distortion::setParamVolume}});
  registerSetters<Zone>("ZeRavu", {{"Bass", &Zone::setParamBass},
                                   {"Distortion", &Zone::setParamDistortion},
                                   {"Mid", &Zone::setParamMid},
                                   {"MidFreq", &Zone::setParamMidFreq},
                                   {"PreBass", &Zone::setParamPreBass},
                                   {"PreMidFreq", &Zone::setParamPreMidFreq},
                                   {"PreMidQ", &Zone::setParamPreMidQ},
                                   {"PreTreble", &Zone::setParamPreTreble},
                                   {"Treble", &Zone::setParamTreble},
                                   {"Volume", &Zone::setParamVolume}});
  registerSetters<JackHammer>("Zuroruzeduza", {{"Bass", &JackHammer::setParamBass},
                                               {"Contour", &JackHammer::setParamContour},
                                               {"Frequency", &JackHammer::setParamFrequency},
                                               {"Gain", &JackHammer::setParamGain},
                                               {"Treble", &JackHammer::setParamTreble},
                                               {"Volume", &JackHammer::setParamVolume}});
  return true;
}();

void BM_DemonSetParamScoop(benchmark::State& state) {
  auto model = std::make_unique<Demon>();
  model->initialize();
  model->prepare(88200.0f, 128, 1);
  model->activate(false);
  bool flip = false;
  for (auto _ : state) {
    model->setParamScoop(flip = !flip);
    benchmark::DoNotOptimize(model->ramp());
  }
  model->release();
}
BENCHMARK(BM_DemonSetParamScoop);

void BM_ZuroruzeduzaSetParamMode(benchmark::State& state) {
  auto model = std::make_unique<JackHammer>();
  model->initialize();
  model->prepare(88200.0f, 128, 1);
  model->activate(false);
  bool flip = false;
  for (auto _ : state) {
    model->setParamMode(flip = !flip);
    benchmark::DoNotOptimize(model->ramp());
  }
  model->release();
}
BENCHMARK(BM_ZuroruzeduzaSetParamMode);

}  // namespace
