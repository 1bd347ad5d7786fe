// Speed of the VE Dor through its component: the process and ramp callbacks
// the rack's lists run, on the component's DSP object, stereo off and on,
// at a rack rate of 88.2 kHz in blocks of 128 frames; and a parameter edit
// through the component (parameter, adaptor, both models' setter).
// Flush-to-zero and denormals-are-zero on, as the host interface sets them.
// pct_realtime: percent of one core the block takes at its rate.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/dsp/bench_support.h"
#include "rack/components/ve_dor.h"

namespace {

using VL::ORA::COMP::AC30;

using VL::DSP::Bench::setFlushToZero;

// A new VE Dor as the rack inserts it, prepared and running.
void startAmp(AC30& amp, float rate, int32_t block, bool stereo) {
  amp.configure();
  amp.audio()->initializeParameters();
  amp.audio()->prepare(rate, block);
  amp.audio()->findParameter("CASSt")->setValue(stereo);
  amp.audio()->applyPower(false);
}

void componentBlocks(benchmark::State& state, bool stereo) {
  setFlushToZero();
  const float rate = float(state.range(0));
  const int32_t block = int32_t(state.range(1));
  AC30 amp;
  startAmp(amp, rate, block, stereo);
  VL::ORA::COMP::AC30AU& audio = *amp.ac30Audio();
  const VL::ORA::COMP::ProcessCallback process = audio.processCallback();
  const VL::ORA::COMP::RampCallback ramp = audio.rampCallback();
  void* dsp = &audio.ownDsp();
  const std::vector<float> left = VL::DSP::Bench::noise(size_t(rate), 1, 0.3f);
  const std::vector<float> right = VL::DSP::Bench::noise(size_t(rate), 2, 0.3f);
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
    process(dsp, block, pointers);
    ramp(dsp);
    benchmark::DoNotOptimize(channels[1][0]);
  }
  VL::DSP::Bench::setRealtimeCounter(state, block, rate);
}

void BM_VeDorComponentMono(benchmark::State& state) { componentBlocks(state, false); }
void BM_VeDorComponentStereo(benchmark::State& state) { componentBlocks(state, true); }
BENCHMARK(BM_VeDorComponentMono)->Args({88200, 128});
BENCHMARK(BM_VeDorComponentStereo)->Args({88200, 128});

// One edit of "Treble" (three lanes and a pole on both models) through the
// parameter of a component outside the lists.
void BM_VeDorTrebleEdit(benchmark::State& state) {
  setFlushToZero();
  AC30 amp;
  startAmp(amp, 88200.0f, 128, false);
  VL::ORA::COMP::ParameterBase& treble = *amp.audio()->findParameter("Tb");
  float v = 0.0f;
  for (auto _ : state) {
    v = v < 0.99f ? v + 0.01f : 0.0f;
    treble.setValue(v);
  }
}
BENCHMARK(BM_VeDorTrebleEdit);

}  // namespace
