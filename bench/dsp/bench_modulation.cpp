// Speed of the LFO modulation effects: one block of 128 frames at a rack
// rate of 88.2 kHz, processed in place with the per-block step, for
// "Tremolo", "Vodarazu Zeve", "Flanger", "Ensemble", "Dadeza Dedi" (8
// notches) and "Voduzi Vevove" (2 and 5 notches, the strongest colour), and
// one "Zidi Duz" model with its chorus member on; their rate setters (the
// tempo-sync helper or the octave grid), the phasers' other setters and the
// "Voduzi Vevove" network's redesign. Flush-to-zero and
// denormals-are-zero on, as the host interface sets them.
// pct_realtime: percent of one core the block takes at its rate.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/dsp/bench_support.h"
#include "dsp/models/ensemble.h"
#include "dsp/models/flange_mistress.h"
#include "dsp/models/flanger_tc.h"
#include "dsp/coefficients/ora_phaser_bt_coefficients.h"
#include "dsp/models/ora_phaser_bt.h"
#include "dsp/models/jazz_amp.h"
#include "dsp/models/ora_tremolo.h"
#include "dsp/models/phaser_mxr.h"

namespace {

constexpr double kRate = 88200.0;
constexpr int32_t kBlock = 128;

void step(VL::DSP::OraTremolo& m) { m.advanceBypassFade(); }
void step(VL::DSP::FlangeMistress& m) { m.advanceBypassFade(); }
void step(VL::DSP::FlangerTC& m) { m.advanceBlock(); }
void step(VL::DSP::OraEnsemble& m) { m.advanceBypassFade(); }
void step(VL::DSP::JazzAmp& m) { m.advanceBypassFade(); }

// The component halves' notch, colour-strength and rotate setters.
struct Mxr : VL::DSP::PhaserMXR {
  using PhaserMXR::requestNotches;
};
struct Bt : VL::DSP::OraPhaserBT {
  using OraPhaserBT::requestSections;
  using OraPhaserBT::setColourStrengthIndex;
  using OraPhaserBT::setSpread;
};
void step(Mxr& m) { m.advanceBypassFade(); }
void step(Bt& m) { m.advanceBypassFade(); }

template <class M, class SetUp>
void blocks(benchmark::State& state, SetUp setUp) {
  VL::DSP::Bench::setFlushToZero();
  auto model = std::make_unique<M>();
  model->initialize();
  model->prepare(float(kRate), kBlock, 1);
  model->tempoChanged(120.0);
  setUp(*model);
  model->activate(false);
  const std::vector<float> left = VL::DSP::Bench::pluckedChord(kRate, 0.0);
  const std::vector<float> right = VL::DSP::Bench::pluckedChord(kRate, 0.7);
  std::vector<float> l(kBlock), r(kBlock);
  float* channels[2] = {l.data(), r.data()};
  size_t at = 0;
  for (auto _ : state) {
    if (at + kBlock > left.size()) at = 0;
    for (int32_t i = 0; i < kBlock; ++i) {
      l[size_t(i)] = left[at + size_t(i)];
      r[size_t(i)] = right[at + size_t(i)];
    }
    at += kBlock;
    step(*model);
    model->process(channels, channels, kBlock);
    benchmark::DoNotOptimize(l.data());
  }
  VL::DSP::Bench::setRealtimeCounter(state, kBlock, kRate);
}

void BM_TremoloBlock(benchmark::State& state) {
  blocks<VL::DSP::OraTremolo>(state, [](VL::DSP::OraTremolo& m) {
    m.setParamIntens(0.8f);
    m.setParamStereo(true);
  });
}
BENCHMARK(BM_TremoloBlock);

void BM_VodarazuZeveBlock(benchmark::State& state) {
  blocks<VL::DSP::FlangeMistress>(state, [](VL::DSP::FlangeMistress& m) {
    m.setParamDepth(0.7f);
    m.setParamColor(0.8f);
    m.setParamDryWet(0.5f);
    m.setParamRotate(0.25f);
  });
}
BENCHMARK(BM_VodarazuZeveBlock);

void BM_FlangerBlock(benchmark::State& state) {
  blocks<VL::DSP::FlangerTC>(state, [](VL::DSP::FlangerTC& m) {
    m.setIntensity(0.8f);
    m.setWidth(0.7f);
    m.setStereo(1);
  });
}
BENCHMARK(BM_FlangerBlock);

void BM_DadezaDediBlock(benchmark::State& state) {
  blocks<Mxr>(state, [](Mxr& m) {
    m.requestNotches(8);
    m.setParamDepth(0.8f);
    m.setParamColor(0.7f);
    m.setParamRotate(0.25f);
    m.setParamRate(0.8f);
  });
}
BENCHMARK(BM_DadezaDediBlock);

void BM_VoduziVevoveBlock(benchmark::State& state) {
  const auto notches = int32_t(state.range(0));
  blocks<Bt>(state, [notches](Bt& m) {
    m.requestSections(notches);
    m.setParamColor(true);
    m.setColourStrengthIndex(3);
    m.setSpread(0.5f);
    m.setParamRate(0.8f);
  });
}
BENCHMARK(BM_VoduziVevoveBlock)->Arg(2)->Arg(5);

void BM_VoduziVevoveNetworkRedesign(benchmark::State& state) {
  double f = 0.85;
  for (auto _ : state) {
    benchmark::DoNotOptimize(VL::DSP::phaserBtNetwork(f, 5, kRate));
    f = -f;
  }
}
BENCHMARK(BM_VoduziVevoveNetworkRedesign);

void BM_DadezaDediSetNotches(benchmark::State& state) {
  VL::DSP::Bench::modelSetterCalls<Mxr>(state, &Mxr::requestNotches, 3, 8);
}
BENCHMARK(BM_DadezaDediSetNotches);

void BM_VoduziVevoveSetNotches(benchmark::State& state) {
  VL::DSP::Bench::modelSetterCalls<Bt>(state, &Bt::requestSections, 1, 5);
}
BENCHMARK(BM_VoduziVevoveSetNotches);

const bool registered = [] {
  using VL::DSP::OraPhaserBT;
  using VL::DSP::PhaserMXR;
  VL::DSP::Bench::registerModelSetters<PhaserMXR>("Dadeza Dedi", {{"Rate", &PhaserMXR::setParamRate},
                                                                  {"Depth", &PhaserMXR::setParamDepth},
                                                                  {"Freq", &PhaserMXR::setParamFrequency},
                                                                  {"Color", &PhaserMXR::setParamColor},
                                                                  {"Rotate", &PhaserMXR::setParamRotate},
                                                                  {"Mix", &PhaserMXR::setParamDryWet}});
  VL::DSP::Bench::registerModelSetters<OraPhaserBT>("Voduzi Vevove", {{"Rate", &OraPhaserBT::setParamRate},
                                                                      {"Sweep Min", &OraPhaserBT::setParamFreq1},
                                                                      {"Sweep Max", &OraPhaserBT::setParamFreq2},
                                                                      {"Mix", &OraPhaserBT::setParamDryWet}});
  return true;
}();
void BM_EnsembleBlock(benchmark::State& state) {
  blocks<VL::DSP::OraEnsemble>(state, [](VL::DSP::OraEnsemble& m) {
    m.setParamMix(0.7f);
    m.setParamChorusIntens(0.8f);
    m.setParamStereo(1.0f);
  });
}
BENCHMARK(BM_EnsembleBlock);

void BM_ZidiDuzChorusBlock(benchmark::State& state) {
  blocks<VL::DSP::JazzAmp>(state, [](VL::DSP::JazzAmp& m) {
    m.setParamVibChorSwitch(VL::DSP::JazzAmp::kChorus);
    m.setParamDepth(0.7f);
  });
}
BENCHMARK(BM_ZidiDuzChorusBlock);

void BM_TremoloSetRate(benchmark::State& state) {
  VL::DSP::Bench::modelSetterCalls<VL::DSP::OraTremolo>(state, &VL::DSP::OraTremolo::setParamRate, 0.2f, 0.7f);
}
BENCHMARK(BM_TremoloSetRate);

void BM_VodarazuZeveSetRate(benchmark::State& state) {
  VL::DSP::Bench::modelSetterCalls<VL::DSP::FlangeMistress>(state, &VL::DSP::FlangeMistress::setParamRate, 0.2f, 0.7f);
}
BENCHMARK(BM_VodarazuZeveSetRate);

void BM_FlangerSetRate(benchmark::State& state) {
  VL::DSP::Bench::modelSetterCalls<VL::DSP::FlangerTC>(state, &VL::DSP::FlangerTC::setLFORate, 0.2f, 0.7f);
}
BENCHMARK(BM_FlangerSetRate);

void BM_EnsembleSetRate(benchmark::State& state) {
  VL::DSP::Bench::modelSetterCalls<VL::DSP::OraEnsemble>(state, &VL::DSP::OraEnsemble::setParamChorusIntens, 0.2f,
                                                         0.7f);
}
BENCHMARK(BM_EnsembleSetRate);

void BM_EnsembleSetBass(benchmark::State& state) {
  VL::DSP::Bench::modelSetterCalls<VL::DSP::OraEnsemble>(state, &VL::DSP::OraEnsemble::setParamBass, 0.2f, 0.7f);
}
BENCHMARK(BM_EnsembleSetBass);

void BM_ZidiDuzSetVolume(benchmark::State& state) {
  VL::DSP::Bench::modelSetterCalls<VL::DSP::JazzAmp>(state, &VL::DSP::JazzAmp::setParamVolume, 0.2f, 0.7f);
}
BENCHMARK(BM_ZidiDuzSetVolume);

}  // namespace
