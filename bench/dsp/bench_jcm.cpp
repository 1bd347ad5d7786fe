// Speed of the Rezu 800 amplifier (OraJCM as the stereo pair the component
// runs): one block of the pair's amplifier routing and its per-block step,
// stereo off (one model on the mono sum) and on (both models), at a rack
// rate of 88.2 kHz (352.8 kHz inside the models) and 176.4 kHz, blocks of
// 128 frames; each setter on its own; a speaker-load hand-over.
// Flush-to-zero and denormals-are-zero on, as the host interface sets them.
// pct_realtime: percent of one core the block takes at its rate.

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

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

void setFlushToZero() { _mm_setcsr(_mm_getcsr() | 0x8040); }

// Two seconds of a plucked chord, differently on each side.
std::vector<float> pluckedChord(double rate, double phase) {
  std::vector<float> x(static_cast<size_t>(2.0 * rate));
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i % size_t(rate / 2.0)) / rate;
    const double env = std::exp(-t * 6.0);
    x[i] = float(0.3 * env *
                 (std::sin(2.0 * M_PI * 110.0 * t + phase) + 0.5 * std::sin(2.0 * M_PI * 164.8 * t) +
                  0.3 * std::sin(2.0 * M_PI * 220.0 * t + 2.0 * phase)));
  }
  return x;
}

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
  setFlushToZero();
  const double rate = double(state.range(0));
  const int32_t block = int32_t(state.range(1));
  auto pair = makePair(rate, block, stereo);
  const std::vector<float> left = pluckedChord(rate, 0.0), right = pluckedChord(rate, 0.7);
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
    pair->processAmplifier(pointers, block);
    pair->advanceBlock();
    benchmark::DoNotOptimize(channels[1][0]);
  }
  VL::DSP::Bench::setRealtimeCounter(state, block, rate);
  pair->release();
}

void BM_JCMStereoOff(benchmark::State& state) { amplifierBlocks(state, false); }
void BM_JCMStereoOn(benchmark::State& state) { amplifierBlocks(state, true); }
BENCHMARK(BM_JCMStereoOff)->Args({88200, 128})->Args({176400, 128});
BENCHMARK(BM_JCMStereoOn)->Args({88200, 128})->Args({176400, 128});

// One setter call on a prepared, active model, alternating between two
// values so that every call changes something.
template <class Value>
void setterCalls(benchmark::State& state, void (OraJCM::*setter)(Value) noexcept, Value a, Value b) {
  setFlushToZero();
  auto model = std::make_unique<OraJCM>();
  model->initialize();
  model->prepare(88200.0f, 128, 1);
  model->activate(false);
  bool flip = false;
  for (auto _ : state) {
    (model.get()->*setter)(flip ? a : b);
    flip = !flip;
    benchmark::DoNotOptimize(model->ramp());
  }
  model->release();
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
void BM_JCMSetSpeakerLoad(benchmark::State& state) {
  auto model = std::make_unique<OraJCM>();
  model->initialize();
  model->prepare(88200.0f, 128, 1);
  int32_t index = 0;
  for (auto _ : state) {
    model->setSpeakerLoad(index, &VL::DSP::speakerLoadRecords[index]);
    index = (index + 1) % 27;
    benchmark::DoNotOptimize(model->kernelCoefficients());
  }
  model->release();
}
BENCHMARK(BM_JCMSetSpeakerLoad);

}  // namespace
