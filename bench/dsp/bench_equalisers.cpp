// Speed of the four equalisers as their components run them, one model in
// place on the channel pair at a rack rate of 88.2 kHz in blocks of 128
// frames, with the per-block step; a graphic band moving every block (the
// coefficients follow the ramp frame by frame); an 800-column curve fill of
// each panel; and each setter on its own (the graphic's band setter through
// setBand). pct_realtime: percent of one core.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/dsp/bench_support.h"
#include "dsp/models/custom_eq.h"
#include "dsp/models/eq_graphic.h"
#include "dsp/models/eq_param.h"
#include "dsp/models/eq_shelf.h"

namespace {

using namespace VL::DSP;

void endBlock(EQ_Param& m) { m.advanceBlock(); }
void endBlock(EQ_Graphic& m) { m.advanceBlock(); }
void endBlock(EQ_Shelf& m) { m.advanceBlock(); }
void endBlock(CustomEQ& m) { m.advanceBypassFade(); }

template <class M>
std::unique_ptr<M> started(float rate, int32_t block) {
  auto m = std::make_unique<M>();
  m->initialize();
  m->prepare(rate, block, 1);
  m->activate(false);
  return m;
}

template <class M, bool kMoving = false>
void blocks(benchmark::State& state) {
  auto m = started<M>(float(state.range(0)), int32_t(state.range(1)));
  int32_t n = 0;
  Bench::chordBlocks(state, [&](float* const* channels, int32_t block) {
    if constexpr (kMoving) m->setBand(3, float(++n % 20) / 20.0f);
    m->process(channels, channels, block);
    endBlock(*m);
  });
  m->release();
}

BENCHMARK_TEMPLATE(blocks, EQ_Graphic)->Name("single/EQGraphic")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, EQ_Graphic, true)->Name("single/EQGraphicBandMoving")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, EQ_Param)->Name("single/EQParametric")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, EQ_Shelf)->Name("single/EQShelving")->Args({88200, 128});
BENCHMARK_TEMPLATE(blocks, CustomEQ)->Name("single/CustomEQ")->Args({88200, 128});

template <class M>
void curveFill(benchmark::State& state) {
  auto m = started<M>(88200.0f, 128);
  std::vector<int32_t> rows(800);
  for (auto _ : state) {
    m->fillResponseCurve(rows.data(), 800, 116);
    benchmark::DoNotOptimize(rows[0]);
  }
  m->release();
}

BENCHMARK_TEMPLATE(curveFill, EQ_Graphic)->Name("curve/EQGraphic800")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(curveFill, EQ_Param)->Name("curve/EQParametric800")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(curveFill, EQ_Shelf)->Name("curve/EQShelving800")->Unit(benchmark::kMicrosecond);

void graphicBandSetter(benchmark::State& state) {
  auto m = started<EQ_Graphic>(88200.0f, 128);
  bool flip = false;
  for (auto _ : state) {
    m->setBand(5, flip ? 0.2f : 0.8f);
    flip = !flip;
    benchmark::DoNotOptimize(*m);
  }
  m->release();
}
BENCHMARK(graphicBandSetter)->Name("setter/EQGraphic/Band");

const bool registered = [] {
  Bench::registerModelSetters<EQ_Graphic>("EQGraphic", {{"PitchMin", &EQ_Graphic::setPitchMin},
                                                        {"PitchMax", &EQ_Graphic::setPitchMax},
                                                        {"GainRange", &EQ_Graphic::setGainRange},
                                                        {"Volume", &EQ_Graphic::setVolume}});
  Bench::registerModelSetters<EQ_Param>("EQParametric", {{"Freq1", &EQ_Param::setFreq_1},
                                                         {"Gain1", &EQ_Param::setGain_1},
                                                         {"Bandwidth1", &EQ_Param::setBandwidth_1},
                                                         {"Volume", &EQ_Param::setVolume}});
  Bench::registerModelSetters<EQ_Shelf>(
      "EQShelving",
      {{"Freq1", &EQ_Shelf::setFreq_1}, {"Gain2", &EQ_Shelf::setGain_2}, {"Volume", &EQ_Shelf::setVolume}});
  Bench::registerModelSetters<CustomEQ>("CustomEQ", {{"Tone", &CustomEQ::setParamTone},
                                                     {"Level", &CustomEQ::setParamLevel},
                                                     {"Pitch", &CustomEQ::setParamPitch},
                                                     {"Notch", &CustomEQ::setParamNotch}});
  return true;
}();

}  // namespace
