// The volume pedal: its gain law, the clamped bend, the switch to unity and
// the ramp.

#include "dsp/models/smooth_volume.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "dsp/coefficients/smooth_volume_coefficients.h"
#include "support/alloc_counter.h"

using VL::DSP::SmoothVolume;

namespace {

constexpr float kRate = 44100.0f;
constexpr int32_t kBlock = 128;

float decibels(float gain) { return 20.0f * std::log10(gain); }

}  // namespace

TEST(SmoothVolume, TheGainLawAtItsCorners) {
  struct Case {
    float pedal, volume, minimum, half, db;
  } cases[] = {
      {0.0f, 0.5f, 0.0f, 0.5f, -80.0f},                                   // pedal 0, Min -80 dB, Volume 0 dB
      {0.5f, 0.5f, 0.5f, 0.5f, -20.0f},                                   // everything at half: -40 dB x 0.5
      {1.0f, 0.5f, 0.0f, 0.5f, 0.0f},                                     // full travel is Volume whatever Min
      {1.0f, 1.0f, 0.3f, 0.9f, 20.0f},   {0.5f, 0.5f, 0.0f, 1.0f, 0.0f},  // Half 1 at half travel: full level
      {0.5f, 0.5f, 0.0f, 0.0f, -80.0f},                                   // Half 0: the minimum
      {0.75f, 0.5f, 0.0f, 1.0f, 0.0f},                                    // bent past the end: clamped, never above
      {0.25f, 0.5f, 0.0f, 0.0f, -80.0f},
  };
  for (const Case& c : cases) {
    SmoothVolume v;
    ASSERT_TRUE(v.initialize());
    v.setParamPedal(c.pedal);
    v.setParamVolume(c.volume);
    v.setParamMin(c.minimum);
    v.setParamMid(c.half);
    EXPECT_NEAR(decibels(v.gain()), c.db, 0.01f) << c.pedal << " " << c.half;
    v.release();
  }
}

TEST(SmoothVolume, ItRampsWhileActiveAndPassesUnityWhenOff) {
  SmoothVolume v;
  ASSERT_TRUE(v.initialize());
  v.prepare(kRate, kBlock, 1);
  EXPECT_EQ(v.ramp().rampBlocks, 7);  // 20 ms of 128-frame blocks
  v.setParamPedal(0.5f);
  v.setParamVolume(0.5f);
  v.setParamMin(0.5f);
  v.setParamMid(0.5f);
  v.activate(false);
  std::array<float, kBlock> l{}, r{};
  const auto run = [&](float in) {
    l.fill(in);
    r.fill(in);
    float* pair[2] = {l.data(), r.data()};
    v.process(pair, pair, kBlock);
    v.advanceBypassFade();
  };
  run(1.0f);
  EXPECT_NEAR(decibels(l.back()), -20.0f, 0.01f);
  // A move ramps over whole blocks without allocating.
  {
    ampora::test::ScopedAllocationCounter counter;
    v.setParamPedal(1.0f);
    run(1.0f);
    run(1.0f);
    EXPECT_GT(l.front(), 0.1f);
    EXPECT_LT(l.back(), 1.0f);
    for (int b = 0; b < 8; ++b) run(1.0f);
    EXPECT_EQ(counter.allocations(), 0u);
  }
  EXPECT_FLOAT_EQ(l.back(), 1.0f);
  // While off, moves change nothing; switching off fades to unity, then Off.
  v.setParamPedal(0.0f);
  v.deactivate(true);
  for (int b = 0; b < 10; ++b) run(0.5f);
  EXPECT_EQ(v.state(), SmoothVolume::Off);
  EXPECT_EQ(l.back(), 0.5f);
  // Bad values are refused or kept within range.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f, 2.0f}) {
    v.setParamMin(bad);
    v.setParamMid(bad);
    v.setParamVolume(bad);
    v.setParamPedal(bad);
    EXPECT_TRUE(std::isfinite(v.gain())) << bad;
  }
  v.release();
}
