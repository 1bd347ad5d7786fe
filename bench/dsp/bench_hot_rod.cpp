// Speed of the "Zez Iroz+" head (HotRodAmp as the stereo pair the
// component runs): one block of the pair's amplifier routing and its
// per-block step, stereo off (one model on the mono sum) and on (both
// models), at a rack rate of 88.2 kHz (352.8 kHz inside the models), blocks
// of 128 frames; the same with both circuit filters crossfading all the
// time; one circuit-filter rebuild; each setter on its own.
// Flush-to-zero and denormals-are-zero on, as the host interface sets them.
// pct_realtime: percent of one core the block takes at its rate.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "bench/dsp/bench_support.h"
#include "dsp/base/effect_base_stereo.h"
#include "dsp/models/hot_rod.h"

namespace {

using Pair = VL::DSP::EffectBaseStereo<VL::DSP::HotRodAmp>;
using VL::DSP::HotRodAmp;
using VL::DSP::Bench::setFlushToZero;

// The pair prepared and playing the overdrive channel.
auto pairMaker(bool stereo) {
  return [stereo](double rate, int32_t block) {
    auto pair = std::make_unique<Pair>();
    pair->initialize();
    pair->prepare(float(rate), block, 1);
    pair->activate(false);
    pair->setStereo(stereo);
    pair->left().setParamOverdriveChannel(true);
    pair->right().setParamOverdriveChannel(true);
    return pair;
  };
}

void BM_HotRodStereoOff(benchmark::State& state) { VL::DSP::Bench::amplifierPairBlocks(state, pairMaker(false)); }
void BM_HotRodStereoOn(benchmark::State& state) { VL::DSP::Bench::amplifierPairBlocks(state, pairMaker(true)); }
BENCHMARK(BM_HotRodStereoOff)->Args({88200, 128});
BENCHMARK(BM_HotRodStereoOn)->Args({88200, 128});

// Both filters fading all the time: a new Treble and Overdrive value
// whenever the fades have landed.
void BM_HotRodStereoOffFading(benchmark::State& state) {
  auto pair = pairMaker(false)(double(state.range(0)), int32_t(state.range(1)));
  int32_t n = 0;
  VL::DSP::Bench::chordBlocks(state, [&](float* const* slots, int32_t block) {
    HotRodAmp& m = pair->left();
    if (!m.kernelState().fa.fading() && !m.kernelState().fb.fading()) {
      const float v = float(n++ % 100) / 100.0f;
      m.setParamTreble(v);
      m.setParamPreampOverdrive(v);
    }
    pair->processAmplifier(slots, block);
    pair->advanceBlock();
  });
  pair->release();
}
BENCHMARK(BM_HotRodStereoOffFading)->Args({88200, 128});

// One rebuild of each circuit filter: the model off (a rebuild replaces
// the filter at once), the filter stale, one block-end step.
void rebuilds(benchmark::State& state, bool toneStack) {
  setFlushToZero();
  auto model = std::make_unique<HotRodAmp>();
  model->initialize();
  model->prepare(88200.0f, 128, 1);
  bool flip = false;
  for (auto _ : state) {
    const float v = flip ? 0.2f : 0.8f;
    flip = !flip;
    if (toneStack)
      model->setParamTreble(v);
    else
      model->setParamPreampOverdrive(v);
    model->advanceBypassFade();
    benchmark::DoNotOptimize(model->kernelState());
  }
  model->release();
}
void BM_HotRodToneStackRebuild(benchmark::State& state) { rebuilds(state, true); }
void BM_HotRodGainNetworkRebuild(benchmark::State& state) { rebuilds(state, false); }
BENCHMARK(BM_HotRodToneStackRebuild);
BENCHMARK(BM_HotRodGainNetworkRebuild);

// The setters, one benchmark each.
const bool kSetters = [] {
  VL::DSP::Bench::registerModelSetters<HotRodAmp>("HotRod", {{"PreampNormal", &HotRodAmp::setParamPreampNormal},
                                                             {"PreampOverdrive", &HotRodAmp::setParamPreampOverdrive},
                                                             {"Bass", &HotRodAmp::setParamBass},
                                                             {"Middle", &HotRodAmp::setParamMiddle},
                                                             {"Treble", &HotRodAmp::setParamTreble},
                                                             {"Master", &HotRodAmp::setParamMaster},
                                                             {"Presence", &HotRodAmp::setParamPresence},
                                                             {"Depth", &HotRodAmp::setParamDepth},
                                                             {"Variac", &HotRodAmp::setParamVariac},
                                                             {"Sag", &HotRodAmp::setParamSag},
                                                             {"Response", &HotRodAmp::setParamResponse},
                                                             {"Bias", &HotRodAmp::setParamBias}});
  for (auto [name, setter] : {std::pair<const char*, void (HotRodAmp::*)(bool) noexcept>{
                                  "OverdriveChannel", &HotRodAmp::setParamOverdriveChannel},
                              {"Hz", &HotRodAmp::setParamHz}}) {
    const auto s = setter;
    benchmark::RegisterBenchmark((std::string("setter/HotRod/") + name).c_str(), [s](benchmark::State& st) {
      VL::DSP::Bench::modelSetterCalls<HotRodAmp>(st, s, true, false);
    });
  }
  return true;
}();

}  // namespace
