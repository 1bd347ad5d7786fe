// Speed of the Fuzz, Vov Ozer, TransAmp, Treble Booster, Liftra,
// Rurodaderi Zidaz and Digital LoFi as their components run them, at a rack
// rate of 88.2 kHz in blocks of 128 frames: the fuzzes and the TransAmp as
// a stereo pair with "Stereo" on (both models, the pair's click-free
// block), the others as one model in place; each with its per-block step.
// And each setter on its own, on a prepared, active model, alternating
// between two values, and the TransAmp's microphone-filter update.
// pct_realtime: percent of one core.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/dsp/bench_support.h"
#include "dsp/base/effect_base_stereo.h"
#include "dsp/models/big_fuzz_psi.h"
#include "dsp/models/fuzz_ace.h"
#include "dsp/models/gain_boost.h"
#include "dsp/models/lofi_hand.h"
#include "dsp/models/mulholland_drive.h"
#include "dsp/models/sans_amp.h"
#include "dsp/models/treble_booster.h"

namespace {

using namespace VL::DSP;

// A stereo pair (fuzzes) or a single model (boosters) over the plucked
// chord, block by block.
template <class M, bool kPair>
void blocks(benchmark::State& state) {
  using Unit = std::conditional_t<kPair, EffectBaseStereo<M>, M>;
  auto unit = std::make_unique<Unit>();
  unit->initialize();
  unit->prepare(float(state.range(0)), int32_t(state.range(1)), 1);
  unit->activate(false);
  if constexpr (kPair) unit->setStereo(true);
  Bench::chordBlocks(state, [&](float* const* channels, int32_t block) {
    if constexpr (kPair) {
      unit->processAmplifier(channels, block);
      unit->advanceBlock();
    } else {
      unit->process(channels, channels, block);
      unit->advanceBypassFade();
    }
  });
  unit->release();
}

BENCHMARK_TEMPLATE(blocks, FuzzAce, true)->Name("pair/Fuzz")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, BigFuzzPsi, true)->Name("pair/VovOzer")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, SansAmp, true)->Name("pair/TransAmp")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, MulhollandDrive, false)->Name("single/RurodaderiZidaz")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, OraTrebleBooster, false)->Name("single/TrebleBooster")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, GainBoost, false)->Name("single/Liftra")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, LoFiHand, false)->Name("single/DigitalLoFi")->Args({88200, 128});

const bool registered = [] {
  Bench::registerModelSetters<FuzzAce>("Fuzz", {{"Bass", &FuzzAce::setParamBass},
                                                {"Fuzz", &FuzzAce::setParamFuzz},
                                                {"Treble", &FuzzAce::setParamTreble},
                                                {"Volume", &FuzzAce::setParamVolume}});
  Bench::registerModelSetters<BigFuzzPsi>("VovOzer", {{"Bass", &BigFuzzPsi::setParamBass},
                                                      {"Sustain", &BigFuzzPsi::setParamSustain},
                                                      {"Tone", &BigFuzzPsi::setParamTone},
                                                      {"Treble", &BigFuzzPsi::setParamTreble},
                                                      {"Volume", &BigFuzzPsi::setParamVolume}});
  Bench::registerModelSetters<OraTrebleBooster>(
      "TrebleBooster", {{"Boost", &OraTrebleBooster::setParamBoost}, {"Bright", &OraTrebleBooster::setParamBright}});
  Bench::registerModelSetters<GainBoost>("Liftra", {{"Gain", &GainBoost::setParamGain}});
  Bench::registerModelSetters<LoFiHand>("DigitalLoFi", {{"SRate", &LoFiHand::setParamSRate},
                                                        {"Smooth", &LoFiHand::setParamSmooth},
                                                        {"BitCrush", &LoFiHand::setParamBitCrush},
                                                        {"DW", &LoFiHand::setParamDW}});
  Bench::registerModelSetters<SansAmp>("TransAmp", {{"Amp", &SansAmp::setParamAmp},
                                                    {"Bass", &SansAmp::setParamBass},
                                                    {"Drive", &SansAmp::setParamDrive},
                                                    {"Hot", &SansAmp::setParamHot},
                                                    {"MicPos", &SansAmp::setParamMicPos},
                                                    {"Treble", &SansAmp::setParamTreble},
                                                    {"Volume", &SansAmp::setParamVolume}});
  Bench::registerModelSetters<MulhollandDrive>("RurodaderiZidaz", {{"Drive", &MulhollandDrive::setParamDrive},
                                                                   {"Feedback", &MulhollandDrive::setParamFeedback},
                                                                   {"Tone", &MulhollandDrive::setParamTone},
                                                                   {"DW", &MulhollandDrive::setParamDW}});
  const std::pair<const char*, void (SansAmp::*)(bool) noexcept> transAmpSwitches[] = {
      {"CleanOn", &SansAmp::setParamCleanOn}, {"CabOn", &SansAmp::setParamCabOn}};
  for (const auto& [name, setter] : transAmpSwitches) {
    const auto s = setter;
    benchmark::RegisterBenchmark((std::string("setter/TransAmp/") + name).c_str(), [s](benchmark::State& state) {
      Bench::modelSetterCalls<SansAmp>(state, s, false, true);
    });
  }
  benchmark::RegisterBenchmark("setter/RurodaderiZidaz/FB", [](benchmark::State& state) {
    Bench::modelSetterCalls<MulhollandDrive>(state, &MulhollandDrive::setParamFB, false, true);
  });
  benchmark::RegisterBenchmark("update/TransAmp/MicFilter", [](benchmark::State& state) {
    Bench::setFlushToZero();
    auto model = std::make_unique<SansAmp>();
    model->initialize();
    model->prepare(88200.0f, 128, 1);
    model->activate(false);
    for (auto _ : state) {
      model->updateMicFilter();
      benchmark::DoNotOptimize(*model);
    }
    model->release();
  });
  return true;
}();

}  // namespace
