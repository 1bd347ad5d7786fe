// Speed of the dynamics as their components run them, at a rack rate of
// 88.2 kHz in blocks of 128 frames: the noise gate, the limiter, the volume
// pedal and the three compressors, one model each in place on the plucked
// chord (the compressors with their side-chain slots, silent), each with its
// per-block step. And each setter on its own, on a prepared, active model,
// alternating between two values. pct_realtime: percent of one core.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/dsp/bench_support.h"
#include "dsp/models/compressor_pedal.h"
#include "dsp/models/fb_comp_lite.h"
#include "dsp/models/noise_gate.h"
#include "dsp/models/ora_limiter.h"
#include "dsp/models/smooth_volume.h"
#include "dsp/models/tube_compressor.h"

namespace {

using namespace VL::DSP;

void blockStep(NoiseGate& m) { m.advanceHold(); }
template <class M>
void blockStep(M& m) {
  m.advanceBypassFade();
}

template <class M>
void blocks(benchmark::State& state) {
  Bench::setFlushToZero();
  const double rate = double(state.range(0));
  const int32_t block = int32_t(state.range(1));
  auto unit = std::make_unique<M>();
  unit->initialize();
  unit->prepare(float(rate), block, 1);
  unit->activate(false);
  const std::vector<float> left = Bench::pluckedChord(rate, 0.0), right = Bench::pluckedChord(rate, 0.7);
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
    unit->process(pointers, pointers, block);
    blockStep(*unit);
    benchmark::DoNotOptimize(channels[1][0]);
  }
  Bench::setRealtimeCounter(state, block, rate);
  unit->release();
}

BENCHMARK_TEMPLATE(blocks, NoiseGate)->Name("single/NoiseGate")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, OraLimiter)->Name("single/Limiter")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, SmoothVolume)->Name("single/VolumePedal")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, CompressorPedal)->Name("single/StompCompressor")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, TubeCompressor)->Name("single/TubeCompressor")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, FBCompLite)->Name("single/FastComp")->Args({88200, 128});

// The gate has no ramp: its setters are measured here.
void gateSetter(benchmark::State& state, void (NoiseGate::*setter)(float) noexcept) {
  Bench::setFlushToZero();
  auto gate = std::make_unique<NoiseGate>();
  gate->initialize();
  gate->prepare(88200.0f, 128, 1);
  gate->activate(false);
  bool flip = false;
  for (auto _ : state) {
    (gate.get()->*setter)(flip ? 0.2f : 0.8f);
    flip = !flip;
    benchmark::DoNotOptimize(gate->coefficients());
  }
  gate->release();
}

const bool registered = [] {
  for (const auto& [name, setter] : std::vector<std::pair<const char*, void (NoiseGate::*)(float) noexcept>>{
           {"setter/NoiseGate/Attack", &NoiseGate::setParamAttack},
           {"setter/NoiseGate/Hold", &NoiseGate::setParamHold},
           {"setter/NoiseGate/Release", &NoiseGate::setParamRelease},
           {"setter/NoiseGate/Threshold", &NoiseGate::setThresholdLevel}}) {
    const auto s = setter;
    benchmark::RegisterBenchmark(name, [s](benchmark::State& state) { gateSetter(state, s); });
  }
  Bench::registerModelSetters<OraLimiter>("Limiter", {{"Limit", &OraLimiter::setParamLimit},
                                                      {"Release", &OraLimiter::setParamRelease},
                                                      {"Hold", &OraLimiter::setParamHold},
                                                      {"Volume", &OraLimiter::setParamVolume}});
  Bench::registerModelSetters<SmoothVolume>("VolumePedal", {{"Pedal", &SmoothVolume::setParamPedal},
                                                            {"Volume", &SmoothVolume::setParamVolume},
                                                            {"Min", &SmoothVolume::setParamMin},
                                                            {"Mid", &SmoothVolume::setParamMid}});
  Bench::registerModelSetters<CompressorPedal>("StompCompressor", {{"Attack", &CompressorPedal::setParamAttack},
                                                                   {"Release", &CompressorPedal::setParamRelease},
                                                                   {"Sustain", &CompressorPedal::setParamSustain},
                                                                   {"Threshold", &CompressorPedal::setParamThreshold},
                                                                   {"Volume", &CompressorPedal::setParamVolume}});
  Bench::registerModelSetters<TubeCompressor>("TubeCompressor", {{"InputGain", &TubeCompressor::setInputGain},
                                                                 {"OutputGain", &TubeCompressor::setOutputGain},
                                                                 {"Drive", &TubeCompressor::setDrive},
                                                                 {"Threshold", &TubeCompressor::setThreshold},
                                                                 {"Ratio", &TubeCompressor::setRatio},
                                                                 {"Knee", &TubeCompressor::setKnee},
                                                                 {"Dynamic", &TubeCompressor::setDynamic},
                                                                 {"Attack", &TubeCompressor::setAttack},
                                                                 {"Release", &TubeCompressor::setRelease}});
  Bench::registerModelSetters<FBCompLite>("FastComp", {{"InGain", &FBCompLite::setParamInGain},
                                                       {"OutGain", &FBCompLite::setParamOutGain},
                                                       {"Attack", &FBCompLite::setParamAttack}});
  return true;
}();

}  // namespace
