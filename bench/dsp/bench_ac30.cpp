// Speed of the VE Dor amplifier (OraAC30 as the stereo pair the component
// runs): one block of the pair's amplifier routing and its per-block step,
// stereo off (one model on the mono sum) and on (both models), at a rack
// rate of 88.2 kHz (352.8 kHz inside the models) and 176.4 kHz (705.6
// kHz), blocks of 128 frames (and 64 and 512); and each setter on its own.
// Flush-to-zero and denormals-are-zero on, as the host interface sets them.
// pct_realtime: percent of one core the block takes at its rate.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/dsp/bench_support.h"
#include "dsp/base/effect_base_stereo.h"
#include "dsp/models/ac30.h"

namespace {

using Pair = VL::DSP::EffectBaseStereo<VL::DSP::OraAC30>;

// The pair as the component sets it up: initialised, its defaults as a new
// VE Dor has them, a speaker load, prepared, active.
std::unique_ptr<Pair> makePair(double rate, int32_t block, bool stereo) {
  auto pair = std::make_unique<Pair>();
  pair->initialize();
  for (VL::DSP::OraAC30* model : {&pair->left(), &pair->right()}) {
    model->setParamNormalVolume(0.0f);
    model->setParamToneCut(0.0f);
    model->setParamTremoloDepth(0.0f);
    model->setParamAQ5Mode(false);
    model->setSpeakerLoad(3, &VL::DSP::speakerLoadRecords[3]);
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

void BM_AC30StereoOff(benchmark::State& state) { amplifierBlocks(state, false); }
void BM_AC30StereoOn(benchmark::State& state) { amplifierBlocks(state, true); }
BENCHMARK(BM_AC30StereoOff)->Args({88200, 128})->Args({88200, 64})->Args({88200, 512})->Args({176400, 128});
BENCHMARK(BM_AC30StereoOn)->Args({88200, 128})->Args({88200, 64})->Args({88200, 512})->Args({176400, 128});

// One setter call on a prepared, active model (targets only, no snap),
// alternating between two values so that every call changes something.
template <class Setter, class Value>
void setterCalls(benchmark::State& state, Setter setter, Value a, Value b) {
  VL::DSP::Bench::modelSetterCalls<VL::DSP::OraAC30>(state, setter, a, b);
}

void BM_AC30SetParamNormalVolume(benchmark::State& s) {
  setterCalls(s, &VL::DSP::OraAC30::setParamNormalVolume, 0.2f, 0.8f);
}
void BM_AC30SetParamBrilliantVolume(benchmark::State& s) {
  setterCalls(s, &VL::DSP::OraAC30::setParamBrilliantVolume, 0.2f, 0.8f);
}
void BM_AC30SetParamTreble(benchmark::State& s) { setterCalls(s, &VL::DSP::OraAC30::setParamTreble, 0.2f, 0.8f); }
void BM_AC30SetParamBass(benchmark::State& s) { setterCalls(s, &VL::DSP::OraAC30::setParamBass, 0.2f, 0.8f); }
void BM_AC30SetParamToneCut(benchmark::State& s) { setterCalls(s, &VL::DSP::OraAC30::setParamToneCut, 0.2f, 0.8f); }
void BM_AC30SetParamTremoloSpeed(benchmark::State& s) {
  setterCalls(s, &VL::DSP::OraAC30::setParamTremoloSpeed, 0.2f, 0.8f);
}
void BM_AC30SetParamTremoloDepth(benchmark::State& s) {
  setterCalls(s, &VL::DSP::OraAC30::setParamTremoloDepth, 0.2f, 0.8f);
}
void BM_AC30SetParamAQ5Mode(benchmark::State& s) { setterCalls(s, &VL::DSP::OraAC30::setParamAQ5Mode, true, false); }
void BM_AC30SetParamHz(benchmark::State& s) { setterCalls(s, &VL::DSP::OraAC30::setParamHz, true, false); }
void BM_AC30SetParamVariac(benchmark::State& s) { setterCalls(s, &VL::DSP::OraAC30::setParamVariac, 0.2f, 0.8f); }
void BM_AC30SetParamSag(benchmark::State& s) { setterCalls(s, &VL::DSP::OraAC30::setParamSag, 0.2f, 0.8f); }
void BM_AC30SetParamResponse(benchmark::State& s) { setterCalls(s, &VL::DSP::OraAC30::setParamResponse, 0.2f, 0.8f); }
void BM_AC30SetParamBias(benchmark::State& s) { setterCalls(s, &VL::DSP::OraAC30::setParamBias, 0.2f, 0.8f); }
BENCHMARK(BM_AC30SetParamNormalVolume);
BENCHMARK(BM_AC30SetParamBrilliantVolume);
BENCHMARK(BM_AC30SetParamTreble);
BENCHMARK(BM_AC30SetParamBass);
BENCHMARK(BM_AC30SetParamToneCut);
BENCHMARK(BM_AC30SetParamTremoloSpeed);
BENCHMARK(BM_AC30SetParamTremoloDepth);
BENCHMARK(BM_AC30SetParamAQ5Mode);
BENCHMARK(BM_AC30SetParamHz);
BENCHMARK(BM_AC30SetParamVariac);
BENCHMARK(BM_AC30SetParamSag);
BENCHMARK(BM_AC30SetParamResponse);
BENCHMARK(BM_AC30SetParamBias);

// A speaker-load hand-over: the bank formed from a record (two bilinear
// maps per section).
void BM_AC30SetSpeakerLoad(benchmark::State& state) {
  VL::DSP::Bench::setFlushToZero();
  auto model = std::make_unique<VL::DSP::OraAC30>();
  model->initialize();
  model->prepare(88200.0f, 128, 1);
  int32_t index = 0;
  for (auto _ : state) {
    model->setSpeakerLoad(index, &VL::DSP::speakerLoadRecords[index]);
    index = (index + 1) % VL::DSP::kNoSpeakerLoad;
    benchmark::DoNotOptimize(model->kernelState());
  }
  model->release();
}
BENCHMARK(BM_AC30SetSpeakerLoad);

}  // namespace
