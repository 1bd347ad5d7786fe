// Speed of the "Sparkle Reverb" amplifier (OraFender as the stereo pair its
// component runs), with its spring reverb and tremolo on: one block of the
// pair's amplifier routing and its per-block step, stereo off (one model on
// the mono sum) and on (both models), at a rack rate of 88.2 kHz (352.8 kHz
// inside the models) and 176.4 kHz, blocks of 128 frames; each setter on
// its own. Flush-to-zero and denormals-are-zero on, as the host interface
// sets them. pct_realtime: percent of one core the block takes at its rate.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/dsp/bench_support.h"
#include "dsp/base/effect_base_stereo.h"
#include "dsp/models/fender.h"

namespace {

using VL::DSP::OraFender;

std::unique_ptr<VL::DSP::EffectBaseStereo<OraFender>> makePair(double rate, int32_t block, bool stereo) {
  auto pair = std::make_unique<VL::DSP::EffectBaseStereo<OraFender>>();
  pair->initialize();
  for (OraFender* model : {&pair->left(), &pair->right()}) {
    model->setSpeakerLoad(13, &VL::DSP::speakerLoadRecords[13]);
    model->setParamReverbOn(true);
    model->setParamVibratoOn(true);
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

void BM_FenderStereoOff(benchmark::State& state) { amplifierBlocks(state, false); }
void BM_FenderStereoOn(benchmark::State& state) { amplifierBlocks(state, true); }
BENCHMARK(BM_FenderStereoOff)->Args({88200, 128})->Args({176400, 128});
BENCHMARK(BM_FenderStereoOn)->Args({88200, 128})->Args({176400, 128});

const bool registered = [] {
  VL::DSP::Bench::registerModelSetters<OraFender>("Fender", {{"Volume", &OraFender::setParamVolume},
                                                             {"Bass", &OraFender::setParamBass},
                                                             {"Mid", &OraFender::setParamMid},
                                                             {"Treble", &OraFender::setParamTreble},
                                                             {"Variac", &OraFender::setParamVariac},
                                                             {"Bias", &OraFender::setParamBias},
                                                             {"Sag", &OraFender::setParamSag},
                                                             {"Response", &OraFender::setParamResponse},
                                                             {"ReverbLevel", &OraFender::setParamReverbLevel},
                                                             {"ReverbTime", &OraFender::setParamReverbTime},
                                                             {"ReverbSize", &OraFender::setParamReverbSize},
                                                             {"VibIntens", &OraFender::setParamVibIntens},
                                                             {"VibSpeed", &OraFender::setParamVibSpeed}});
  return true;
}();

}  // namespace
