// Speed of the Fuzz, Vov Ozer, Treble Booster, Liftra and Digital LoFi as their
// components run them, at a rack rate of 88.2 kHz in blocks of 128 frames:
// the fuzzes as a stereo pair with "Stereo" on (both models, the pair's
// click-free block), the boosters as one model in place; each with its
// per-block step. And each setter on its own, on a prepared, active model,
// alternating between two values. pct_realtime: percent of one core.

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
#include "dsp/models/treble_booster.h"

namespace {

using namespace VL::DSP;

// A stereo pair (fuzzes) or a single model (boosters) over the plucked
// chord, block by block.
template <class M, bool kPair>
void blocks(benchmark::State& state) {
  Bench::setFlushToZero();
  const double rate = double(state.range(0));
  const int32_t block = int32_t(state.range(1));
  using Unit = std::conditional_t<kPair, EffectBaseStereo<M>, M>;
  auto unit = std::make_unique<Unit>();
  unit->initialize();
  unit->prepare(float(rate), block, 1);
  unit->activate(false);
  if constexpr (kPair) unit->setStereo(true);
  const std::vector<float> left = Bench::pluckedChord(rate, 0.0), right = Bench::pluckedChord(rate, 0.7);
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
    if constexpr (kPair) {
      unit->processAmplifier(pointers, block);
      unit->advanceBlock();
    } else {
      unit->process(pointers, pointers, block);
      unit->advanceBypassFade();
    }
    benchmark::DoNotOptimize(channels[1][0]);
  }
  Bench::setRealtimeCounter(state, block, rate);
  unit->release();
}

BENCHMARK_TEMPLATE(blocks, FuzzAce, true)->Name("pair/Fuzz")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, BigFuzzPsi, true)->Name("pair/VovOzer")->Args({88200, 128});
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
  return true;
}();

}  // namespace
