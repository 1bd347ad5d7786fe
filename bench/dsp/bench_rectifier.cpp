// Speed of the Devavivaz amplifier (OraRectifier as the stereo pair the
// component runs): one block of the pair's amplifier routing and its
// per-block step, stereo off (one model on the mono sum) and on (both
// models), at a rack rate of 88.2 kHz (352.8 kHz inside the models) and
// 176.4 kHz, blocks of 128 frames; each setter on its own.
// Flush-to-zero and denormals-are-zero on, as the host interface sets them.
// pct_realtime: percent of one core the block takes at its rate.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/dsp/bench_support.h"
#include "dsp/base/effect_base_stereo.h"
#include "dsp/models/rectifier.h"

namespace {

using Pair = VL::DSP::EffectBaseStereo<VL::DSP::OraRectifier>;
using VL::DSP::OraRectifier;

// The pair as a new component sets it up, with a speaker load, prepared and
// active.
std::unique_ptr<Pair> makePair(double rate, int32_t block, bool stereo) {
  auto pair = std::make_unique<Pair>();
  pair->initialize();
  for (OraRectifier* model : {&pair->left(), &pair->right()}) {
    model->setSpeakerLoad(4, &VL::DSP::speakerLoadRecords[4]);
    model->setParamHz(true);
  }
  pair->prepare(float(rate), block, 1);
  pair->activate(false);
  pair->setStereo(stereo);
  return pair;
}

void amplifierBlocks(benchmark::State& state, bool stereo) {
  VL::DSP::Bench::amplifierPairBlocks(state,
                                      [stereo](double rate, int32_t block) { return makePair(rate, block, stereo); });
}

void BM_RectifierStereoOff(benchmark::State& state) { amplifierBlocks(state, false); }
void BM_RectifierStereoOn(benchmark::State& state) { amplifierBlocks(state, true); }
BENCHMARK(BM_RectifierStereoOff)->Args({88200, 128})->Args({176400, 128});
BENCHMARK(BM_RectifierStereoOn)->Args({88200, 128})->Args({176400, 128});

const bool kSetters = [] {
  VL::DSP::Bench::registerModelSetters<OraRectifier>("Rectifier", {{"Master", &OraRectifier::setParamMaster},
                                                                   {"Gain", &OraRectifier::setParamGain},
                                                                   {"Bass", &OraRectifier::setParamBass},
                                                                   {"Mid", &OraRectifier::setParamMid},
                                                                   {"Treble", &OraRectifier::setParamTreble},
                                                                   {"Presence", &OraRectifier::setParamPresence},
                                                                   {"Variac", &OraRectifier::setParamVariac},
                                                                   {"Sag", &OraRectifier::setParamSag},
                                                                   {"Response", &OraRectifier::setParamResponse},
                                                                   {"Bias", &OraRectifier::setParamBias}});
  return true;
}();

void BM_RectifierSetParamMode(benchmark::State& s) {
  VL::DSP::Bench::modelSetterCalls<OraRectifier>(s, &OraRectifier::setParamMode, 0, 2);
}
void BM_RectifierSetParamHz(benchmark::State& s) {
  VL::DSP::Bench::modelSetterCalls<OraRectifier>(s, &OraRectifier::setParamHz, true, false);
}
BENCHMARK(BM_RectifierSetParamMode);
BENCHMARK(BM_RectifierSetParamHz);

}  // namespace
