// Speed of the four-mode heads "Devavivaz" (OraRectifier) and "Cindral"
// (OraRectifierSignature) as the stereo pairs the components run: one block of the pair's amplifier routing and its
// per-block step, stereo off (one model on the mono sum) and on (both
// models), at a rack rate of 88.2 kHz (352.8 kHz inside the models) and
// 176.4 kHz, blocks of 128 frames; each setter on its own.
// Flush-to-zero and denormals-are-zero on, as the host interface sets them.
// pct_realtime: percent of one core the block takes at its rate. For
// "Cindral" also one tone-stack build (continuous system, discretisation
// and its stability check).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/dsp/bench_support.h"
#include "dsp/base/effect_base_stereo.h"
#include "dsp/models/rectifier.h"
#include "dsp/models/rectifier_signature.h"

namespace {

using VL::DSP::OraRectifier;
using VL::DSP::OraRectifierSignature;

// The pair as a new component sets it up, with a speaker load, prepared and
// active.
template <class Model = OraRectifier>
std::unique_ptr<VL::DSP::EffectBaseStereo<Model>> makePair(double rate, int32_t block, bool stereo) {
  auto pair = std::make_unique<VL::DSP::EffectBaseStereo<Model>>();
  pair->initialize();
  for (Model* model : {&pair->left(), &pair->right()}) {
    model->setSpeakerLoad(4, &VL::DSP::speakerLoadRecords[4]);
    model->setParamHz(true);
  }
  pair->prepare(float(rate), block, 1);
  pair->activate(false);
  pair->setStereo(stereo);
  return pair;
}

template <class Model = OraRectifier>
void amplifierBlocks(benchmark::State& state, bool stereo) {
  VL::DSP::Bench::amplifierPairBlocks(
      state, [stereo](double rate, int32_t block) { return makePair<Model>(rate, block, stereo); });
}

void BM_RectifierStereoOff(benchmark::State& state) { amplifierBlocks(state, false); }
void BM_RectifierStereoOn(benchmark::State& state) { amplifierBlocks(state, true); }
BENCHMARK(BM_RectifierStereoOff)->Args({88200, 128})->Args({176400, 128});
BENCHMARK(BM_RectifierStereoOn)->Args({88200, 128})->Args({176400, 128});

void BM_SignatureStereoOff(benchmark::State& state) { amplifierBlocks<OraRectifierSignature>(state, false); }
void BM_SignatureStereoOn(benchmark::State& state) { amplifierBlocks<OraRectifierSignature>(state, true); }
BENCHMARK(BM_SignatureStereoOff)->Args({88200, 128})->Args({176400, 128});
BENCHMARK(BM_SignatureStereoOn)->Args({88200, 128})->Args({176400, 128});

void BM_SignatureToneStackBuild(benchmark::State& state) {
  VL::DSP::StateSpaceToneStack out;
  float bass = 0.3f;
  for (auto _ : state) {
    bass = bass > 0.9f ? 0.1f : bass + 0.01f;
    benchmark::DoNotOptimize(VL::DSP::signatureToneStack(bass, 0.5f, 0.6f, 0.4f, 1, 352800.0f, out));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SignatureToneStackBuild);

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

const bool kSignatureSetters = [] {
  using M = OraRectifierSignature;
  VL::DSP::Bench::registerModelSetters<M>("Signature", {{"Master", &M::setParamMaster},
                                                        {"Gain", &M::setParamGain},
                                                        {"Presence", &M::setParamPresence},
                                                        {"Variac", &M::setParamVariac},
                                                        {"Sag", &M::setParamSag},
                                                        {"Response", &M::setParamResponse},
                                                        {"Bias", &M::setParamBias}});
  return true;
}();

void BM_SignatureSetParamMode(benchmark::State& s) {
  VL::DSP::Bench::modelSetterCalls<OraRectifierSignature>(s, &OraRectifierSignature::setParamMode, 0, 2);
}
BENCHMARK(BM_SignatureSetParamMode);

}  // namespace
