#include "dsp/kernels/convolution_cab_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using VL::DSP::GainLanes;
using VL::DSP::LaneRamp;

namespace {

// A ramp of `step` per sample from `from`, applied in blocks of `frames`
// samples by each of the lane loops, against value(i) = from + i x step for
// every sample i, and the lanes afterwards holding the next four samples.
// The tolerance (1e-4) lies well below one step (5.6e-4), so a step too many
// or too few is caught, and above the rounding of 1,792 one-frame partial
// steps added in single precision.
TEST(GainLanesTest, EveryBlockLengthAdvancesTheLanesOneStepPerFrame) {
  const float from = 0.25f, step = 1.0f / 1792.0f;
  for (const int32_t frames : {1, 2, 3, 4, 5, 37, 128}) {
    SCOPED_TRACE(frames);
    const int32_t total = 1792;
    GainLanes gain, fade;
    gain.start(from, step);
    fade.start(from, step);
    std::vector<float> ones(static_cast<size_t>(frames)), dry(static_cast<size_t>(frames)),
        wet(static_cast<size_t>(frames)), mixed(static_cast<size_t>(frames));
    for (int32_t done = 0; done + frames <= total; done += frames) {
      std::fill(ones.begin(), ones.end(), 1.0f);
      VL::DSP::applyGainLanes(gain, ones.data(), nullptr, frames);
      std::fill(dry.begin(), dry.end(), 0.0f);
      std::fill(wet.begin(), wet.end(), 1.0f);
      VL::DSP::crossfadeChannel(fade, dry.data(), wet.data(), mixed.data(), frames);
      VL::DSP::advanceLanes(fade, frames);
      for (int32_t i = 0; i < frames; ++i) {
        const double expected = double(from) + double(done + i) * double(step);
        ASSERT_NEAR(ones[size_t(i)], expected, 1e-4) << done + i;
        ASSERT_NEAR(mixed[size_t(i)], expected, 1e-4) << done + i;
      }
      for (int l = 0; l < 4; ++l) {
        const double next = double(from) + double(done + frames + l) * double(step);
        ASSERT_NEAR(gain.lanes[l], next, 1e-4) << "lane " << l << " after " << done + frames;
        ASSERT_NEAR(fade.lanes[l], next, 1e-4) << "lane " << l << " after " << done + frames;
      }
    }
  }
}

TEST(LaneRampTest, ANewTargetRampsOverItsBlocksAndLandsExactlyANegligibleOneSnaps) {
  LaneRamp ramp;
  ramp.snap(1.0f);
  ramp.setTarget(0.5f);
  ramp.advance(1.0f / 1792.0f, 14);
  EXPECT_TRUE(ramp.gain.moving());
  EXPECT_EQ(ramp.countdown, 14);
  EXPECT_FLOAT_EQ(ramp.gain.increments[0], 4.0f * (0.5f - 1.0f) / 1792.0f);
  for (int b = 0; b < 13; ++b) ramp.advance(1.0f / 1792.0f, 14);
  EXPECT_TRUE(ramp.gain.moving());
  ramp.advance(1.0f / 1792.0f, 14);
  EXPECT_FALSE(ramp.gain.moving());
  for (float lane : ramp.gain.lanes) EXPECT_EQ(lane, 0.5f);

  // A per-sample step whose square is below 1e-15 snaps.
  ramp.setTarget(0.5f + 1e-5f);
  ramp.advance(1.0f / 1792.0f, 14);
  EXPECT_FALSE(ramp.gain.moving());
  EXPECT_EQ(ramp.countdown, 0);
  for (float lane : ramp.gain.lanes) EXPECT_EQ(lane, 0.5f + 1e-5f);
}

TEST(VolumeLearningTest, APeakAboveMinusSixDecibelsBringsTheGainDownToIt) {
  const float minimum = 0.0891251f;  // -21 dB
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float gain, peak, expected;
  } cases[] = {
      {2.8183830f, 0.5011872f, 2.8183830f},         // exactly -6 dBFS: unchanged
      {2.8183830f, 1.0f, 2.8183830f * 0.5011872f},  // 0 dBFS: -6 dB
      {1.0f, 0.3f, 1.0f},                           // below: unchanged
      {1.0f, 10.0f, 0.1f},                          // 0.0501 is below -21 dB: 0.1
      {1.0f, nan, 1.0f},
      {1.0f, 0.0f, 1.0f},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VL::DSP::learnedGain(c.gain, c.peak, minimum), c.expected) << c.gain << " " << c.peak;

  // The Volume position of a gain in -21 .. +9 dB.
  EXPECT_NEAR(VL::DSP::volumePosition(0.5011872f, -21.0f, 9.0f), 0.5f, 1e-6f);
  EXPECT_EQ(VL::DSP::volumePosition(100.0f, -21.0f, 9.0f), 1.0f);
  EXPECT_EQ(VL::DSP::volumePosition(0.001f, -21.0f, 9.0f), 0.0f);
  EXPECT_EQ(VL::DSP::volumePosition(0.0f, -21.0f, 9.0f), 0.0f);
  EXPECT_EQ(VL::DSP::volumePosition(1.0f, 9.0f, 9.0f), 0.0f);
}

}  // namespace
