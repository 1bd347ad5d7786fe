// Speed of the sample-rate converter in the configurations the host
// interface runs at a 44.1 kHz host rate: the host's four inputs up by 2
// and the rack's two outputs down by 2, in 512-frame host blocks. The
// counter "pct_realtime" is the share of one core the conversion takes at
// real time (time per block / block duration x 100).

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/dsp/bench_support.h"
#include "dsp/base/sample_rate_converter.h"

namespace {

using VL::AB::SampleRateConverter;

constexpr int kHostFrames = 512;
constexpr double kHostRate = 44100.0;

struct Signal {
  std::vector<std::vector<float>> in, out;
  std::vector<const float*> inPtr;
  std::vector<float*> outPtr;

  Signal(int channels, int inFrames, int outFrames) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (int c = 0; c < channels; ++c) {
      in.emplace_back(size_t(inFrames));
      for (float& v : in.back()) v = d(rng);
      out.emplace_back(size_t(outFrames) + 16);
    }
    for (auto& v : in) inPtr.push_back(v.data());
    for (auto& v : out) outPtr.push_back(v.data());
  }
};

void BM_UpBy2FourChannels(benchmark::State& state) {
  SampleRateConverter src;
  src.configure(44100.0f, 88200.0f, 4, 2);
  Signal s(4, kHostFrames, 2 * kHostFrames);
  for (auto _ : state) {
    const int m = src.outputFrameCount(kHostFrames);
    src.process(s.inPtr.data(), kHostFrames, s.outPtr.data(), m, 4);
    benchmark::DoNotOptimize(s.out[0][0]);
  }
  VL::DSP::Bench::setRealtimeCounter(state, kHostFrames, kHostRate);
}
BENCHMARK(BM_UpBy2FourChannels);

void BM_DownBy2TwoChannels(benchmark::State& state) {
  SampleRateConverter src;
  src.configure(88200.0f, 44100.0f, 2, 2);
  Signal s(2, 2 * kHostFrames, kHostFrames);
  for (auto _ : state) {
    const int m = src.outputFrameCount(2 * kHostFrames);
    src.process(s.inPtr.data(), 2 * kHostFrames, s.outPtr.data(), m, 2);
    benchmark::DoNotOptimize(s.out[0][0]);
  }
  VL::DSP::Bench::setRealtimeCounter(state, kHostFrames, kHostRate);
}
BENCHMARK(BM_DownBy2TwoChannels);

// Both together, as one host block costs.
void BM_HostRoundTrip(benchmark::State& state) {
  SampleRateConverter up, down;
  up.configure(44100.0f, 88200.0f, 4, 2);
  down.configure(88200.0f, 44100.0f, 2, 2);
  Signal in(4, kHostFrames, 2 * kHostFrames);
  Signal out(2, 2 * kHostFrames, kHostFrames);
  for (auto _ : state) {
    up.process(in.inPtr.data(), kHostFrames, in.outPtr.data(), up.outputFrameCount(kHostFrames), 4);
    down.process(out.inPtr.data(), 2 * kHostFrames, out.outPtr.data(), down.outputFrameCount(2 * kHostFrames), 2);
    benchmark::DoNotOptimize(out.out[0][0]);
  }
  VL::DSP::Bench::setRealtimeCounter(state, kHostFrames, kHostRate);
}
BENCHMARK(BM_HostRoundTrip);

// The arbitrary-ratio mode (48 kHz to 44.1 kHz, quality 2), stereo.
void BM_Arbitrary48To44Stereo(benchmark::State& state) {
  SampleRateConverter src;
  src.configure(48000.0f, 44100.0f, 2, 2);
  Signal s(2, 557, kHostFrames + 4);
  for (auto _ : state) {
    const int m = src.outputFrameCount(557);
    src.process(s.inPtr.data(), 557, s.outPtr.data(), m, 2);
    benchmark::DoNotOptimize(s.out[0][0]);
  }
  VL::DSP::Bench::setRealtimeCounter(state, kHostFrames, kHostRate);
}
BENCHMARK(BM_Arbitrary48To44Stereo);

}  // namespace
