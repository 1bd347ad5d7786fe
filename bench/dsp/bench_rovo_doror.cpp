// Speed of the Rovo Doror head (OraHiWatt as the stereo pair the component
// runs): one block of the pair's amplifier routing and its per-block step,
// stereo off (one model on the mono sum) and on (both models), at a rack
// rate of 88.2 kHz (352.8 kHz inside the models), blocks of 128 frames,
// with a speaker load; each setter on its own. Flush-to-zero and
// denormals-are-zero on, as the host interface sets them.
// pct_realtime: percent of one core the block takes at its rate.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/dsp/bench_support.h"
#include "dsp/base/effect_base_stereo.h"
#include "dsp/models/hi_watt.h"

namespace {

using Pair = VL::DSP::EffectBaseStereo<VL::DSP::OraHiWatt>;
using VL::DSP::OraHiWatt;

std::unique_ptr<Pair> makePair(double rate, int32_t block, bool stereo) {
  auto pair = std::make_unique<Pair>();
  pair->initialize();
  for (OraHiWatt* model : {&pair->left(), &pair->right()}) {
    model->setParamVolBril(0.8f);
    model->setSpeakerLoad(23, &VL::DSP::speakerLoadRecords[23]);
  }
  pair->prepare(float(rate), block, 1);
  pair->activate(false);
  pair->setStereo(stereo);
  return pair;
}

void amplifierBlocks(benchmark::State& state, bool stereo) {
  VL::DSP::Bench::chordBlocks(
      state, [stereo](double rate, int32_t block) { return makePair(rate, block, stereo); },
      [](Pair& pair, float* const* slots, int32_t block) {
        pair.processAmplifier(slots, block);
        pair.advanceBlock();
      });
}

void BM_RovoDororStereoOff(benchmark::State& state) { amplifierBlocks(state, false); }
void BM_RovoDororStereoOn(benchmark::State& state) { amplifierBlocks(state, true); }
BENCHMARK(BM_RovoDororStereoOff)->Args({88200, 128});
BENCHMARK(BM_RovoDororStereoOn)->Args({88200, 128});

void BM_RovoDororSetParamHz(benchmark::State& s) {
  VL::DSP::Bench::modelSetterCalls<OraHiWatt>(s, &OraHiWatt::setParamHz, true, false);
}
BENCHMARK(BM_RovoDororSetParamHz);

const bool kSettersRegistered = [] {
  VL::DSP::Bench::registerModelSetters<OraHiWatt>("RovoDoror", {{"VolNorm", &OraHiWatt::setParamVolNorm},
                                                                {"VolBril", &OraHiWatt::setParamVolBril},
                                                                {"Bass", &OraHiWatt::setParamBass},
                                                                {"Middle", &OraHiWatt::setParamMiddle},
                                                                {"Treble", &OraHiWatt::setParamTreble},
                                                                {"Master", &OraHiWatt::setParamMaster},
                                                                {"Presence", &OraHiWatt::setParamPresence},
                                                                {"Variac", &OraHiWatt::setParamVariac},
                                                                {"Sag", &OraHiWatt::setParamSag},
                                                                {"Response", &OraHiWatt::setParamResponse},
                                                                {"Bias", &OraHiWatt::setParamBias}});
  return true;
}();

}  // namespace
