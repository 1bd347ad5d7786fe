// Speed of the stage-table drive pedals as their components run them: a
// stereo pair with "Stereo" on (both models, the pair's click-free block)
// at a rack rate of 88.2 kHz (352.8 kHz inside the clippers) in blocks of
// 128 frames, with the per-block step; and each setter on its own, on a
// prepared, active model, alternating between two values.
// Flush-to-zero and denormals-are-zero on, as the host interface sets them.
// pct_realtime: percent of one core the block takes at its rate.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/dsp/bench_support.h"
#include "dsp/base/effect_base_stereo.h"
#include "dsp/models/cat.h"
#include "dsp/models/demon.h"
#include "dsp/models/distortion.h"
#include "dsp/models/jackhammer.h"
#include "dsp/models/scorcher.h"
#include "dsp/models/zone.h"

namespace {

using namespace VL::DSP;

template <class M>
void pairBlocks(benchmark::State& state) {
  Bench::amplifierPairBlocks(state, [](double rate, int32_t block) {
    auto pair = std::make_unique<EffectBaseStereo<M>>();
    pair->initialize();
    pair->prepare(float(rate), block, 1);
    pair->activate(false);
    pair->setStereo(true);
    return pair;
  });
}

BENCHMARK_TEMPLATE(pairBlocks, Scorcher)->Args({88200, 128});
BENCHMARK_TEMPLATE(pairBlocks, Cat)->Args({88200, 128});
BENCHMARK_TEMPLATE(pairBlocks, Demon)->Args({88200, 128});
BENCHMARK_TEMPLATE(pairBlocks, Distortion)->Args({88200, 128});
BENCHMARK_TEMPLATE(pairBlocks, Zone)->Args({88200, 128});
BENCHMARK_TEMPLATE(pairBlocks, JackHammer)->Args({88200, 128});

const bool registered = [] {
  Bench::registerModelSetters<Scorcher>("Scorcher", {{"Volume", &Scorcher::setParamVolume},
                                                     {"Drive", &Scorcher::setParamDrive},
                                                     {"Bright", &Scorcher::setParamBright},
                                                     {"Bass", &Scorcher::setParamBass},
                                                     {"Tone", &Scorcher::setParamTone},
                                                     {"Clean", &Scorcher::setParamClean}});
  Bench::registerModelSetters<Cat>("Cat", {{"Balls", &Cat::setParamBalls},
                                           {"Bass", &Cat::setParamBass},
                                           {"Distortion", &Cat::setParamDistortion},
                                           {"Filter", &Cat::setParamFilter},
                                           {"Tone", &Cat::setParamTone},
                                           {"Treble", &Cat::setParamTreble},
                                           {"Volume", &Cat::setParamVolume}});
  Bench::registerModelSetters<Demon>("Demon", {{"Bass", &Demon::setParamBass},
                                               {"BassF", &Demon::setParamBassF},
                                               {"BoostF", &Demon::setParamBoostF},
                                               {"BottomF", &Demon::setParamBottomF},
                                               {"BrightF", &Demon::setParamBrightF},
                                               {"Gain", &Demon::setParamGain},
                                               {"Mid", &Demon::setParamMid},
                                               {"MidF", &Demon::setParamMidF},
                                               {"Treble", &Demon::setParamTreble},
                                               {"TrebleF", &Demon::setParamTrebleF},
                                               {"Volume", &Demon::setParamVolume}});
  Bench::registerModelSetters<Distortion>("Distortion", {{"Bass", &Distortion::setParamBass},
                                                         {"Drive", &Distortion::setParamDrive},
                                                         {"Mid", &Distortion::setParamMid},
                                                         {"Tone", &Distortion::setParamTone},
                                                         {"Treble", &Distortion::setParamTreble},
                                                         {"Volume", &Distortion::setParamVolume}});
  Bench::registerModelSetters<Zone>("ZeRavu", {{"Bass", &Zone::setParamBass},
                                               {"Distortion", &Zone::setParamDistortion},
                                               {"Mid", &Zone::setParamMid},
                                               {"MidFreq", &Zone::setParamMidFreq},
                                               {"PreBass", &Zone::setParamPreBass},
                                               {"PreMidFreq", &Zone::setParamPreMidFreq},
                                               {"PreMidQ", &Zone::setParamPreMidQ},
                                               {"PreTreble", &Zone::setParamPreTreble},
                                               {"Treble", &Zone::setParamTreble},
                                               {"Volume", &Zone::setParamVolume}});
  Bench::registerModelSetters<JackHammer>("Zuroruzeduza", {{"Bass", &JackHammer::setParamBass},
                                                           {"Contour", &JackHammer::setParamContour},
                                                           {"Frequency", &JackHammer::setParamFrequency},
                                                           {"Gain", &JackHammer::setParamGain},
                                                           {"Treble", &JackHammer::setParamTreble},
                                                           {"Volume", &JackHammer::setParamVolume}});
  return true;
}();

void BM_DemonSetParamScoop(benchmark::State& state) {
  auto model = std::make_unique<Demon>();
  model->initialize();
  model->prepare(88200.0f, 128, 1);
  model->activate(false);
  bool flip = false;
  for (auto _ : state) {
    model->setParamScoop(flip = !flip);
    benchmark::DoNotOptimize(model->ramp());
  }
  model->release();
}
BENCHMARK(BM_DemonSetParamScoop);

void BM_ZuroruzeduzaSetParamMode(benchmark::State& state) {
  auto model = std::make_unique<JackHammer>();
  model->initialize();
  model->prepare(88200.0f, 128, 1);
  model->activate(false);
  bool flip = false;
  for (auto _ : state) {
    model->setParamMode(flip = !flip);
    benchmark::DoNotOptimize(model->ramp());
  }
  model->release();
}
BENCHMARK(BM_ZuroruzeduzaSetParamMode);

}  // namespace
