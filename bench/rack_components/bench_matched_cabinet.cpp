// "Matched Cabinet" on one core at the rack's rate of 88.2 kHz in blocks of
// 128 frames, flush-to-zero and denormals-are-zero on:
//   BM_MatchedCabinetBlock       one block and its block step with entry
//                                24's 4,096-tap pair (96 kHz, converted
//                                once) as a stereo impulse
//   BM_MatchedCabinetRegister    the 29 entries registered into an empty
//                                registry
// pct_realtime: percent of one core the block takes at its rate.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <xmmintrin.h>

#include "rack/components/matched_cabinet.h"
#include "rack/tables/matched_cabinet_entries.h"

namespace {

constexpr double kRate = 88200.0;
constexpr int32_t kBlock = 128;

void BM_MatchedCabinetBlock(benchmark::State& state) {
  _mm_setcsr(_mm_getcsr() | 0x8040);
  VL::DSP::MatchedCabinetResources resources;
  auto cab = std::make_unique<VL::DSP::MatchedCabinet>();
  cab->attachResources(&resources);
  cab->initialize();
  cab->prepare(float(kRate), kBlock, 1);
  cab->setParamStereo(true);
  cab->setParamCabinet(24);
  cab->setParamVolume(0.7f);
  cab->activate(false);
  // The worker's rebuild, done here, then the hand-over blocks.
  while (cab->loadPendingImpulse()) {
  }
  std::vector<float> left(kBlock), right(kBlock);
  for (int b = 0; b < 200; ++b) {
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {left.data(), right.data()};
    cab->advanceBlock();
    cab->processBlock(in, out, kBlock);
  }
  uint32_t seed = 1;
  for (auto _ : state) {
    for (int32_t i = 0; i < kBlock; ++i) {
      seed = seed * 1664525u + 1013904223u;
      left[size_t(i)] = right[size_t(i)] = float(int32_t(seed >> 9) - (1 << 22)) * 1e-7f;
    }
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {left.data(), right.data()};
    cab->advanceBlock();
    cab->processBlock(in, out, kBlock);
    benchmark::DoNotOptimize(left[0]);
  }
  state.counters["pct_realtime"] = benchmark::Counter(
      (double(kBlock) / kRate) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  cab->release();
}
BENCHMARK(BM_MatchedCabinetBlock);

void BM_MatchedCabinetRegister(benchmark::State& state) {
  for (auto _ : state) {
    VL::ORA::TABLES::MatchedCabinetRegistry registry;
    VL::ORA::TABLES::registerMatchedCabinets(registry);
    benchmark::DoNotOptimize(registry.first());
  }
}
BENCHMARK(BM_MatchedCabinetRegister)->Unit(benchmark::kMicrosecond);

}  // namespace
