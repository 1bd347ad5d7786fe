// Speed of the Bass Vuz bass head (OraSVT as the stereo pair the component
// runs): one block of the pair's amplifier routing and its per-block step,
// stereo off (one model on the mono sum) and on (both models), at a rack
// rate of 88.2 kHz (352.8 kHz inside the tube stages) and 176.4 kHz,
// blocks of 128 frames, with the graphic equaliser on; the same while the
// tone bands glide every block; each setter on its own; a speaker-load
// hand-over. Flush-to-zero and denormals-are-zero on, as the host
// interface sets them. pct_realtime: percent of one core the block takes
// at its rate.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/dsp/bench_support.h"
#include "dsp/base/effect_base_stereo.h"
#include "dsp/models/svt.h"

namespace {

using Pair = VL::DSP::EffectBaseStereo<VL::DSP::OraSVT>;
using VL::DSP::OraSVT;

// The pair as a played head: speaker load, graphic equaliser on with two
// bands moved, prepared and active.
std::unique_ptr<Pair> makePair(double rate, int32_t block, bool stereo) {
  auto pair = std::make_unique<Pair>();
  pair->initialize();
  for (OraSVT* model : {&pair->left(), &pair->right()}) {
    model->setSpeakerLoad(1, &VL::DSP::speakerLoadRecords[1]);
    model->setParamGraphicOn(true);
    model->setParamGraphic90Hz(0.8f);
    model->setParamGraphic2kHz(0.3f);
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

void BM_SVTStereoOff(benchmark::State& state) { amplifierBlocks(state, false); }
void BM_SVTStereoOn(benchmark::State& state) { amplifierBlocks(state, true); }
BENCHMARK(BM_SVTStereoOff)->Args({88200, 128})->Args({176400, 128});
BENCHMARK(BM_SVTStereoOn)->Args({88200, 128})->Args({176400, 128});

// The worst case of the tone cascade: a band moved before every block, so
// the host-rate sections are formed again on every frame.
void BM_SVTStereoOffBandsGliding(benchmark::State& state) {
  VL::DSP::Bench::setFlushToZero();
  auto pair = makePair(88200.0, 128, false);
  const std::vector<float> chord = VL::DSP::Bench::pluckedChord(88200.0, 0.0);
  std::vector<float> left(128), right(128);
  size_t at = 0;
  float knob = 0.2f;
  for (auto _ : state) {
    for (size_t i = 0; i < 128; ++i) left[i] = right[i] = chord[(at + i) % chord.size()];
    at += 128;
    knob = knob > 0.5f ? 0.2f : 0.8f;
    pair->left().setParamGraphic500Hz(knob);
    float* io[2] = {left.data(), right.data()};
    pair->left().process(io, io, 128);
    pair->left().advanceBypassFade();
    benchmark::DoNotOptimize(left.data());
  }
  VL::DSP::Bench::setRealtimeCounter(state, 128.0, 88200.0);
}
BENCHMARK(BM_SVTStereoOffBandsGliding);

// A speaker-load hand-over: the bank formed from a record, the level again.
void BM_SVTSetSpeakerLoad(benchmark::State& state) { VL::DSP::Bench::speakerLoadHandOvers<OraSVT>(state); }
BENCHMARK(BM_SVTSetSpeakerLoad);

template <class Value>
void switchCalls(benchmark::State& state, void (OraSVT::*setter)(Value) noexcept) {
  VL::DSP::Bench::modelSetterCalls<OraSVT>(state, setter, Value(true), Value(false));
}
void BM_SVTSetParamUltraLo(benchmark::State& s) { switchCalls(s, &OraSVT::setParamUltraLo); }
void BM_SVTSetParamBright(benchmark::State& s) { switchCalls(s, &OraSVT::setParamBright); }
void BM_SVTSetParamUltraHi(benchmark::State& s) { switchCalls(s, &OraSVT::setParamUltraHi); }
void BM_SVTSetParamGraphicOn(benchmark::State& s) { switchCalls(s, &OraSVT::setParamGraphicOn); }
void BM_SVTSetParamAQ4Mode(benchmark::State& s) { switchCalls(s, &OraSVT::setParamAQ4Mode); }
BENCHMARK(BM_SVTSetParamUltraLo);
BENCHMARK(BM_SVTSetParamBright);
BENCHMARK(BM_SVTSetParamUltraHi);
BENCHMARK(BM_SVTSetParamGraphicOn);
BENCHMARK(BM_SVTSetParamAQ4Mode);

const bool kSettersRegistered = [] {
  VL::DSP::Bench::registerModelSetters<OraSVT>("SVT", {{"Volume", &OraSVT::setParamVolume},
                                                       {"Gain", &OraSVT::setParamGain},
                                                       {"Drive", &OraSVT::setParamDrive},
                                                       {"Bass", &OraSVT::setParamBass},
                                                       {"Mid", &OraSVT::setParamMid},
                                                       {"MidFreq", &OraSVT::setParamMidFreq},
                                                       {"Treble", &OraSVT::setParamTreble},
                                                       {"Graphic40Hz", &OraSVT::setParamGraphic40Hz},
                                                       {"Graphic10kHz", &OraSVT::setParamGraphic10kHz},
                                                       {"GraphicVolume", &OraSVT::setParamGraphicVolume}});
  return true;
}();

}  // namespace
