// Speed of the rack's fixed signal path at its rate of 88,200 Hz, one core,
// denormals flushed (FTZ/DAZ) as on the rack's audio thread:
//   BM_NoiseReductionStereo/<block>   the noise reduction kernel on a pair
//                                     (De-Hiss 0.5, as the input gate runs it)
//   BM_NoiseReductionNoHiss/<block>   the same with the hiss filter off
//   BM_OraLimiter/<block>             the output stage's limiter (Limit
//                                     0.49999, Hold 0, Release 0.5) limiting
//                                     a +12 dBFS signal
//   BM_FixedPathDefaults/<block>      input stage (gain 0 dB, both channels,
//                                     gate on), the tape-deck gain applied
//                                     through its link, preset volume at its
//                                     defaults, master gain lanes and the
//                                     output limiter, each with its block step
// The counter "pct_realtime" is the share of one core the work takes at real
// time (time per block / block duration x 100). Signals are made outside the
// timed loops, which copy the next input block in and process it in place.

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bench/dsp/bench_support.h"
#include "dsp/base/gain_ramp_link.h"
#include "dsp/kernels/gain_lanes.h"
#include "dsp/models/audio_input_stage.h"
#include "dsp/models/noise_reduction.h"
#include "dsp/models/ora_limiter.h"
#include "dsp/models/preset_volume.h"

namespace {

constexpr double kRate = 88200.0;
constexpr size_t kSignalFrames = size_t(1) << 18;

void flushDenormals() { _mm_setcsr(_mm_getcsr() | 0x8040u); }

// A guitar-like test signal: decaying plucks over a little noise, so the
// gate opens and closes.
std::vector<float> signal(unsigned seed, float level) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<float> v(kSignalFrames);
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = double(i % 44100) / kRate;
    const double pluck = std::exp(-4.0 * t) * std::sin(2.0 * M_PI * 196.0 * t + 0.3 * std::sin(2.0 * M_PI * 3.0 * t));
    v[i] = level * float(pluck) + 1e-3f * d(rng);
  }
  return v;
}

struct Source {
  Source(float level) : left(signal(1, level)), right(signal(2, level)) {}
  // The next block of the signal into `l` and `r`.
  void next(float* l, float* r, int32_t frames) {
    if (at + size_t(frames) > left.size()) at = 0;
    std::copy(left.begin() + long(at), left.begin() + long(at) + frames, l);
    std::copy(right.begin() + long(at), right.begin() + long(at) + frames, r);
    at += size_t(frames);
  }
  std::vector<float> left, right;
  size_t at = 0;
};

void noiseReduction(benchmark::State& state, float hiss) {
  flushDenormals();
  const int32_t frames = int32_t(state.range(0));
  VL::DSP::NoiseReduction nr;
  nr.initialize();
  nr.setParamThreshold(0.1f);
  nr.setParamRelease(0.5f);
  nr.setParamHissFilter(hiss);
  nr.prepare(float(kRate), frames, 1);
  nr.activate(false);
  Source source(0.3f);
  std::vector<float> l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames));
  float* ch[2] = {l.data(), r.data()};
  for (auto _ : state) {
    source.next(l.data(), r.data(), frames);
    nr.process(ch, ch, frames);
    nr.advanceLearnCountdown();
    benchmark::DoNotOptimize(l.data());
    benchmark::DoNotOptimize(r.data());
  }
  VL::DSP::Bench::setRealtimeCounter(state, frames, kRate);
  nr.release();
}

void BM_NoiseReductionStereo(benchmark::State& state) { noiseReduction(state, 0.5f); }
BENCHMARK(BM_NoiseReductionStereo)->Arg(64)->Arg(128)->Arg(512);

void BM_NoiseReductionNoHiss(benchmark::State& state) { noiseReduction(state, 0.0f); }
BENCHMARK(BM_NoiseReductionNoHiss)->Arg(128);

// The limiter at the output stage's settings, running.
void startOutputLimiter(VL::DSP::OraLimiter& limiter, int32_t frames) {
  limiter.initialize();
  limiter.setParamLimit(0.49999f);
  limiter.setParamHold(0.0f);
  limiter.setParamRelease(0.5f);
  limiter.prepare(float(kRate), frames, 1);
  limiter.activate(false);
}

void BM_OraLimiter(benchmark::State& state) {
  flushDenormals();
  const int32_t frames = int32_t(state.range(0));
  VL::DSP::OraLimiter limiter;
  startOutputLimiter(limiter, frames);
  Source source(4.0f);  // about +12 dBFS
  std::vector<float> l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames));
  for (auto _ : state) {
    source.next(l.data(), r.data(), frames);
    limiter.processStereo(l.data(), r.data(), frames);
    limiter.advanceBypassFade();
    benchmark::DoNotOptimize(l.data());
    benchmark::DoNotOptimize(r.data());
  }
  VL::DSP::Bench::setRealtimeCounter(state, frames, kRate);
  limiter.release();
}
BENCHMARK(BM_OraLimiter)->Arg(64)->Arg(128)->Arg(512);

// The whole fixed path at its defaults, in the rack's order.
void BM_FixedPathDefaults(benchmark::State& state) {
  flushDenormals();
  const int32_t frames = int32_t(state.range(0));
  VL::DSP::AudioInputStage input;
  input.initialize();
  input.setAmp(0.5f);
  input.setLeftChannelOn(true);
  input.setRightChannelOn(true);
  input.setGate(true);
  input.setThreshold(0.1f);
  input.prepare(float(kRate), frames, 1);
  input.activate(false);

  VL::DSP::GainRampLink tapeDeckLink;
  VL::DSP::PresetVolume preset;
  preset.initialize();
  preset.attachTapeDeckLink(&tapeDeckLink);
  preset.prepare(float(kRate), frames, 1);
  preset.activate(false);

  VL::DSP::OraLimiter limiter;
  startOutputLimiter(limiter, frames);

  VL::DSP::LaneRamp master;  // the output stage's master gain, 0 dB
  master.snap(1.0f);

  Source source(0.3f);
  const size_t n = static_cast<size_t>(frames);
  std::vector<float> l(n), r(n), dryL(n), dryR(n);
  float* presetChannels[4] = {l.data(), r.data(), dryL.data(), dryR.data()};
  for (auto _ : state) {
    source.next(l.data(), r.data(), frames);
    input.process(l.data(), r.data(), frames);
    // The first tape deck at rest: the dry copy, then the tape-deck gain.
    std::copy(l.begin(), l.end(), dryL.begin());
    std::copy(r.begin(), r.end(), dryR.begin());
    VL::DSP::GainRampLink::apply(&tapeDeckLink, l.data(), r.data(), frames);
    preset.process(presetChannels, frames);
    VL::DSP::applyGainLanes(master.gain, l.data(), r.data(), frames);
    limiter.processStereo(l.data(), r.data(), frames);
    input.advanceBlock();
    preset.advanceBlock();
    master.advance(1.0f / float(frames * 14), 14);
    limiter.advanceBypassFade();
    benchmark::DoNotOptimize(l.data());
    benchmark::DoNotOptimize(r.data());
  }
  VL::DSP::Bench::setRealtimeCounter(state, frames, kRate);
  input.release();
  preset.release();
  limiter.release();
}
BENCHMARK(BM_FixedPathDefaults)->Arg(64)->Arg(128)->Arg(512);

}  // namespace
