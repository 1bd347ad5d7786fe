// Speed of the Jump head (OraJCMmk2 as the stereo pair the component runs):
// one block of the pair's amplifier routing and its per-block step, stereo
// off (one model on the mono sum) and on (both models), at a rack rate of
// 88.2 kHz (352.8 kHz inside the models), blocks of 128 frames, with a
// speaker load; the same with "Preamp" moving every block, so the volume
// network is re-formed on every sub-sample; each setter on its own.
// Flush-to-zero and denormals-are-zero on, as the host interface sets them.
// pct_realtime: percent of one core the block takes at its rate.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/dsp/bench_support.h"
#include "dsp/base/effect_base_stereo.h"
#include "dsp/models/jump.h"

namespace {

using Pair = VL::DSP::EffectBaseStereo<VL::DSP::OraJCMmk2>;
using VL::DSP::OraJCMmk2;

std::unique_ptr<Pair> makePair(double rate, int32_t block, bool stereo) {
  auto pair = std::make_unique<Pair>();
  pair->initialize();
  for (OraJCMmk2* model : {&pair->left(), &pair->right()}) {
    model->setParamHiGain(true);
    model->setSpeakerLoad(9, &VL::DSP::speakerLoadRecords[9]);
  }
  pair->prepare(float(rate), block, 1);
  pair->activate(false);
  pair->setStereo(stereo);
  return pair;
}

void amplifierBlocks(benchmark::State& state, bool stereo, bool refreshing) {
  int32_t n = 0;
  VL::DSP::Bench::chordBlocks(
      state, [stereo](double rate, int32_t block) { return makePair(rate, block, stereo); },
      [&](Pair& pair, float* const* slots, int32_t block) {
        if (refreshing) {
          // A new position every block keeps the ramp, and so the refresh,
          // running all the time.
          const float v = float(n++ % 100) / 100.0f;
          pair.left().setParamPreVolume(v);
          pair.right().setParamPreVolume(v);
        }
        pair.processAmplifier(slots, block);
        pair.advanceBlock();
      });
}

void BM_JumpStereoOff(benchmark::State& state) { amplifierBlocks(state, false, false); }
void BM_JumpStereoOn(benchmark::State& state) { amplifierBlocks(state, true, false); }
void BM_JumpStereoOffRefreshing(benchmark::State& state) { amplifierBlocks(state, false, true); }
void BM_JumpStereoOnRefreshing(benchmark::State& state) { amplifierBlocks(state, true, true); }
BENCHMARK(BM_JumpStereoOff)->Args({88200, 128});
BENCHMARK(BM_JumpStereoOn)->Args({88200, 128});
BENCHMARK(BM_JumpStereoOffRefreshing)->Args({88200, 128});
BENCHMARK(BM_JumpStereoOnRefreshing)->Args({88200, 128});

void BM_JumpSetParamHiGain(benchmark::State& s) {
  VL::DSP::Bench::modelSetterCalls<OraJCMmk2>(s, &OraJCMmk2::setParamHiGain, true, false);
}
void BM_JumpSetParamHz(benchmark::State& s) {
  VL::DSP::Bench::modelSetterCalls<OraJCMmk2>(s, &OraJCMmk2::setParamHz, true, false);
}
BENCHMARK(BM_JumpSetParamHiGain);
BENCHMARK(BM_JumpSetParamHz);

const bool kSettersRegistered = [] {
  VL::DSP::Bench::registerModelSetters<OraJCMmk2>("Jump", {{"PreVolume", &OraJCMmk2::setParamPreVolume},
                                                           {"Master", &OraJCMmk2::setParamMaster},
                                                           {"Bass", &OraJCMmk2::setParamBass},
                                                           {"Mid", &OraJCMmk2::setParamMid},
                                                           {"Treble", &OraJCMmk2::setParamTreble},
                                                           {"Presence", &OraJCMmk2::setParamPresence},
                                                           {"Variac", &OraJCMmk2::setParamVariac},
                                                           {"Sag", &OraJCMmk2::setParamSag},
                                                           {"Response", &OraJCMmk2::setParamResponse},
                                                           {"Bias", &OraJCMmk2::setParamBias}});
  return true;
}();

}  // namespace
