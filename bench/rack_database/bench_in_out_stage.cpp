// Speed of the rack's input and output stage (the "Rack" component's DSP
// object) at the rack's rate of 88,200 Hz in blocks of 128 frames, one core,
// denormals flushed (FTZ/DAZ) as on the rack's audio thread:
//   BM_InOutStage/<limiter>   per block: the host's stereo input into the
//                             rack's pairs, signal plus mix times the master
//                             gain lanes (a master-volume change every 100
//                             blocks keeps a ramp running), the limiter, the
//                             delivery to the host's two outputs with their
//                             peaks, and the block step; the limiter on (1)
//                             limiting a +12 dBFS signal, or off (0)
// The counter "pct_realtime" is the share of one core the work takes at real
// time (time per block / block duration x 100). Signals are made outside the
// timed loop, which reads the next host block from them.

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "rack/component/audio_system_data.h"
#include "rack/component/in_out_processor.h"

namespace {

constexpr double kRate = 88200.0;
constexpr int32_t kBlock = 128;
constexpr size_t kSignalFrames = size_t(1) << 16;

void flushDenormals() { _mm_setcsr(_mm_getcsr() | 0x8040u); }

// A decaying 196 Hz pluck repeated every half second, at about +12 dBFS.
std::vector<float> pluck(double phase) {
  std::vector<float> v(kSignalFrames);
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = double(i % 44100) / kRate;
    v[i] = float(4.0 * std::exp(-4.0 * t) * std::sin(2.0 * M_PI * 196.0 * t + phase));
  }
  return v;
}

void BM_InOutStage(benchmark::State& state) {
  flushDenormals();
  const bool limiter = state.range(0) != 0;
  VL::ORA::AUDIO::InOutProcessor stage;
  stage.initialize();
  stage.prepare(float(kRate), kBlock, 1);
  stage.activate(false);
  stage.setLimiterOnOff(limiter);
  std::vector<float> pairs[6];
  for (auto& p : pairs) p.assign(size_t(kBlock), 0.0f);
  stage.setBuffers({pairs[0].data(), pairs[1].data()}, {pairs[2].data(), pairs[3].data()},
                   {pairs[4].data(), pairs[5].data()});
  const std::vector<float> left = pluck(0.0), right = pluck(0.5);
  std::vector<float> outLeft(static_cast<size_t>(kBlock)), outRight(static_cast<size_t>(kBlock));
  float* outputs[2] = {outLeft.data(), outRight.data()};
  size_t at = 0;
  int64_t blocks = 0;
  for (auto _ : state) {
    if (at + size_t(kBlock) > left.size()) at = 0;
    const float* inputs[2] = {left.data() + at, right.data() + at};
    VL::ORA::COMP::AudioSystemData slice;
    slice.mainInput = inputs;
    slice.mainInputChannels = 2;
    slice.output = outputs;
    slice.outputChannels = 2;
    slice.frames = kBlock;
    if (++blocks % 100 == 0) stage.setMasterAmp((blocks / 100) % 2 == 0 ? 0.8653675f : 0.7f);
    float peaks[2];
    stage.processInput(slice, 0, kBlock);
    stage.processOutput(slice, 0, kBlock, peaks);
    stage.updateGainRamp();
    benchmark::DoNotOptimize(peaks);
    benchmark::DoNotOptimize(outLeft.data());
    at += size_t(kBlock);
  }
  state.counters["pct_realtime"] = benchmark::Counter(
      (double(kBlock) / kRate) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InOutStage)->Arg(1)->Arg(0);

}  // namespace
