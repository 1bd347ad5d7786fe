// Speed of the Rezu 800 amplifier (OraJCM as the stereo pair the component
// runs): one block of the pair's amplifier routing and its per-block step,
// stereo off (one model on the mono sum) and on (both models), at a rack
// rate of 88.2 kHz (352.8 kHz inside the models) and 176.4 kHz, blocks of
// 128 frames; each setter on its own; a speaker-load hand-over.
// Flush-to-zero and denormals-are-zero on, as the host interface sets them.
// pct_realtime: percent of one core the block takes at its rate.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/dsp/bench_support.h"
#include "dsp/base/effect_base_stereo.h"
#include "dsp/models/jcm.h"

namespace {

using Pair = VL::DSP::EffectBaseStereo<VL::DSP::OraJCM>;
using VL::DSP::OraJCM;

// The pair as a new component sets it up, with a speaker load, prepared and
// active.
std::unique_ptr<Pair> makePair(double rate, int32_t block, bool stereo) {
  auto pair = std::make_unique<Pair>();
  pair->initialize();
  for (OraJCM* model : {&pair->left(), &pair->right()}) model->setSpeakerLoad(10, &VL::DSP::speakerLoadRecords[10]);
  pair->prepare(float(rate), block, 1);
  pair->activate(false);
  pair->setStereo(stereo);
  return pair;
}

void amplifierBlocks(benchmark::State& state, bool stereo) {
  VL::DSP::Bench::amplifierPairBlocks(state,
                                      [stereo](double rate, int32_t block) { return makePair(rate, block, stereo); });
}

void BM_JCMStereoOff(benchmark::State& state) { amplifierBlocks(state, false); }
void BM_JCMStereoOn(benchmark::State& state) { amplifierBlocks(state, true); }
BENCHMARK(BM_JCMStereoOff)->Args({88200, 128})->Args({176400, 128});
BENCHMARK(BM_JCMStereoOn)->Args({88200, 128})->Args({176400, 128});

// One setter call on a prepared, active model, alternating between two
// values so that every call changes something.
template <class Setter, class Value>
void setterCalls(benchmark::State& state, Setter setter, Value a, Value b) {
  VL::DSP::Bench::modelSetterCalls<OraJCM>(state, setter, a, b);
}

void BM_JCMSetParamPreVolume(benchmark::State& s) { setterCalls(s, &OraJCM::setParamPreVolume, 0.2f, 0.8f); }
void BM_JCMSetParamMaster(benchmark::State& s) { setterCalls(s, &OraJCM::setParamMaster, 0.2f, 0.8f); }
void BM_JCMSetParamBass(benchmark::State& s) { setterCalls(s, &OraJCM::setParamBass, 0.2f, 0.8f); }
void BM_JCMSetParamMid(benchmark::State& s) { setterCalls(s, &OraJCM::setParamMid, 0.2f, 0.8f); }
void BM_JCMSetParamTreble(benchmark::State& s) { setterCalls(s, &OraJCM::setParamTreble, 0.2f, 0.8f); }
void BM_JCMSetParamPresence(benchmark::State& s) { setterCalls(s, &OraJCM::setParamPresence, 0.2f, 0.8f); }
void BM_JCMSetParamHiGain(benchmark::State& s) { setterCalls(s, &OraJCM::setParamHiGain, true, false); }
void BM_JCMSetParamHz(benchmark::State& s) { setterCalls(s, &OraJCM::setParamHz, true, false); }
void BM_JCMSetParamVariac(benchmark::State& s) { setterCalls(s, &OraJCM::setParamVariac, 0.2f, 0.8f); }
void BM_JCMSetParamSag(benchmark::State& s) { setterCalls(s, &OraJCM::setParamSag, 0.2f, 0.8f); }
void BM_JCMSetParamResponse(benchmark::State& s) { setterCalls(s, &OraJCM::setParamResponse, 0.2f, 0.8f); }
void BM_JCMSetParamBias(benchmark::State& s) { setterCalls(s, &OraJCM::setParamBias, 0.2f, 0.8f); }
void BM_JCMSetParamAQ4Mode(benchmark::State& s) { setterCalls(s, &OraJCM::setParamAQ4Mode, true, false); }
BENCHMARK(BM_JCMSetParamPreVolume);
BENCHMARK(BM_JCMSetParamMaster);
BENCHMARK(BM_JCMSetParamBass);
BENCHMARK(BM_JCMSetParamMid);
BENCHMARK(BM_JCMSetParamTreble);
BENCHMARK(BM_JCMSetParamPresence);
BENCHMARK(BM_JCMSetParamHiGain);
BENCHMARK(BM_JCMSetParamHz);
BENCHMARK(BM_JCMSetParamVariac);
BENCHMARK(BM_JCMSetParamSag);
BENCHMARK(BM_JCMSetParamResponse);
BENCHMARK(BM_JCMSetParamBias);
BENCHMARK(BM_JCMSetParamAQ4Mode);

// A speaker-load hand-over: the bank formed from a record.
void BM_JCMSetSpeakerLoad(benchmark::State& state) { VL::DSP::Bench::speakerLoadHandOvers<OraJCM>(state); }
BENCHMARK(BM_JCMSetSpeakerLoad);

}  // namespace
