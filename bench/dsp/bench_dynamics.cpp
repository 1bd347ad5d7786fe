// Speed of the dynamics as their components run them, at a rack rate of
// 88.2 kHz in blocks of 128 frames: the noise gate, the limiter, the volume
// pedal and the three compressors, one model each in place on the plucked
// chord (the compressors with their side-chain slots, silent), each with its
// per-block step. And each setter on its own, on a prepared, active model,
// alternating between two values. pct_realtime: percent of one core.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <utility>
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
  Bench::chordBlocks(
      state,
      [](double rate, int32_t block) {
        auto unit = std::make_unique<M>();
        unit->initialize();
        unit->prepare(float(rate), block, 1);
        unit->activate(false);
        return unit;
      },
      [](M& unit, float* const* slots, int32_t block) {
        unit.process(slots, slots, block);
        blockStep(unit);
      });
}

BENCHMARK_TEMPLATE(blocks, NoiseGate)->Name("single/NoiseGate")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, OraLimiter)->Name("single/Limiter")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, SmoothVolume)->Name("single/VolumePedal")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, CompressorPedal)->Name("single/StompCompressor")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, TubeCompressor)->Name("single/TubeCompressor")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, FBCompLite)->Name("single/FastComp")->Args({88200, 128});

const bool registered = [] {
  Bench::registerModelSetters<NoiseGate>("NoiseGate", {{"Attack", &NoiseGate::setParamAttack},
                                                       {"Hold", &NoiseGate::setParamHold},
                                                       {"Release", &NoiseGate::setParamRelease},
                                                       {"Threshold", &NoiseGate::setThresholdLevel}});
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
