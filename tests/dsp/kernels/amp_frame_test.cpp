#include "dsp/kernels/amp_frame.h"

#include <gtest/gtest.h>

#include <cmath>

using VL::DSP::cubicTapWeight;

namespace {

TEST(OversamplingTest, CubicWeightsPickOneSampleAtTheEndsAndAlwaysSumToOne) {
  // Taps -2, -1, 0, 1.
  const struct {
    float fraction;
    float weights[4];
  } ends[] = {{0.0f, {0.0f, 0.0f, 1.0f, 0.0f}}, {1.0f, {0.0f, 1.0f, 0.0f, 0.0f}}};
  for (const auto& c : ends) {
    for (int tap = -2; tap <= 1; ++tap) EXPECT_EQ(cubicTapWeight(tap, c.fraction), c.weights[tap + 2]) << tap;
  }
  for (int k = 0; k <= 64; ++k) {
    const float x = float(k) / 64.0f;
    float sum = 0.0f;
    for (int tap = -2; tap <= 1; ++tap) sum += cubicTapWeight(tap, x);
    EXPECT_NEAR(sum, 1.0f, 1e-6f) << x;
    EXPECT_EQ(cubicTapWeight(2, x), 0.0f);
    EXPECT_EQ(cubicTapWeight(-3, x), 0.0f);
  }
  // Halfway, the Catmull-Rom weights -1/16, 9/16, 9/16, -1/16.
  EXPECT_FLOAT_EQ(cubicTapWeight(-2, 0.5f), -0.0625f);
  EXPECT_FLOAT_EQ(cubicTapWeight(-1, 0.5f), 0.5625f);
  EXPECT_FLOAT_EQ(cubicTapWeight(0, 0.5f), 0.5625f);
  EXPECT_FLOAT_EQ(cubicTapWeight(1, 0.5f), -0.0625f);
}

TEST(OversamplingTest, TheDecimationKernelHasTheSixteenTapsOfTheCubic) {
  float kernel[VL::DSP::kOversamplingTaps];
  VL::DSP::buildDecimationKernel(kernel);
  // From the newest oversampled output to the oldest.
  const float expected[16] = {-0.005859f, -0.015625f, -0.017578f, 0.0f, 0.056641f,  0.140625f,  0.216797f,  0.25f,
                              0.216797f,  0.140625f,  0.056641f,  0.0f, -0.017578f, -0.015625f, -0.005859f, 0.0f};
  float sum = 0.0f;
  for (int k = 0; k < 16; ++k) {
    EXPECT_NEAR(kernel[k], expected[k], 1e-6f) << k;
    sum += kernel[k];
  }
  EXPECT_NEAR(sum, 1.0f, 1e-6f);
}

TEST(OversamplingTest, InterpolationRunsFromTheThirdToTheSecondNewestSample) {
  float kernel[VL::DSP::kOversamplingTaps];
  VL::DSP::buildInterpolationKernel(kernel, 1.0f);
  // Inputs newest first: a straight line, which the cubic reproduces.
  const float history[4] = {4.0f, 3.0f, 2.0f, 1.0f};
  for (int phase = 1; phase <= 4; ++phase) {
    float out = 0.0f;
    for (int lane = 0; lane < 4; ++lane) out += kernel[4 * (phase - 1) + lane] * history[lane];
    EXPECT_NEAR(out, 2.0f + float(phase) / 4.0f, 1e-6f) << phase;
  }
  // The last phase reproduces the second-newest sample exactly.
  EXPECT_EQ(kernel[12], 0.0f);
  EXPECT_EQ(kernel[13], 1.0f);
  EXPECT_EQ(kernel[14], 0.0f);
  EXPECT_EQ(kernel[15], 0.0f);
  // The gain scales every weight.
  float scaled[VL::DSP::kOversamplingTaps];
  VL::DSP::buildInterpolationKernel(scaled, 0.5f);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(scaled[k], kernel[k] * 0.5f);
}

}  // namespace

namespace {

// The Catmull-Rom kernel w(x) written out in double precision.
double catmullRom(double x) {
  x = std::fabs(x);
  if (x < 1.0) return 1.5 * x * x * x - 2.5 * x * x + 1.0;
  if (x < 2.0) return -0.5 * x * x * x + 2.5 * x * x - 4.0 * x + 2.0;
  return 0.0;
}

// The frame's weights as the kernels read them: the decimation tap s
// sub-samples back is w(|s - 7| / 4) / 4 and the taps sum to 1; sub-sample
// k of a frame interpolates with w(2 - t), w(1 - t), w(t), w(1 + t) of the
// newest to the oldest input, t = (k + 1) / 4.
TEST(AmpFrameTest, TheWeightsAreTheCatmullRomKernelAtTheirPhases) {
  // Four times: decimation tap s is w(|s - 7| / 4) / 4, sub-sample k at
  // t = (k + 1) / 4. Eight times: w(|s - 15| / 8) / 8, t = (k + 1) / 8.
  float interpolation[VL::DSP::kOversamplingTaps], decimation[VL::DSP::kOversamplingTaps];
  VL::DSP::buildFrameWeights(interpolation, decimation);
  float interpolation8[VL::DSP::kEightTimesTaps], decimation8[VL::DSP::kEightTimesTaps];
  VL::DSP::buildEightTimesWeights(interpolation8, decimation8);
  const struct {
    int factor;
    const float* interpolation;
    const float* decimation;
  } rates[] = {{4, interpolation, decimation}, {8, interpolation8, decimation8}};
  for (const auto& r : rates) {
    SCOPED_TRACE(r.factor);
    const int taps = 4 * r.factor;
    double sum = 0.0;
    for (int s = 0; s < taps; ++s) {
      EXPECT_NEAR(r.decimation[s], catmullRom(std::fabs(s - (taps / 2 - 1)) / r.factor) / r.factor, 1e-7) << s;
      sum += r.decimation[s];
    }
    EXPECT_NEAR(sum, 1.0, 1e-6);
    for (int k = 0; k < r.factor; ++k) {
      const double t = (k + 1) / double(r.factor);
      const double expected[4] = {catmullRom(2.0 - t), catmullRom(1.0 - t), catmullRom(t), catmullRom(1.0 + t)};
      for (int p = 0; p < 4; ++p) EXPECT_NEAR(r.interpolation[r.factor * p + k], expected[p], 1e-7) << k << " " << p;
    }
    // The last phase reproduces the second-newest input exactly.
    EXPECT_EQ(r.interpolation[r.factor * 1 + r.factor - 1], 1.0f);
  }
}

}  // namespace
