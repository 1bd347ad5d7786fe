#include "dsp/base/wave_shaping_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

using VL::DSP::WaveShapingTables::TableBase;

namespace {

constexpr uint32_t kPoints = 256;

// A stage curve of the usual shape: a falling (inverting) tanh between 0.2
// and 0.8, sampled at 256 points.
class TanhTable : public TableBase {
 public:
  TanhTable() : TableBase(kPoints) {
    for (uint32_t i = 0; i < kPoints; ++i) points_[i] = 0.5 - 0.3 * std::tanh((double(i) - 110.0) / 40.0);
  }
  const double* curve() const override { return points_.data(); }

 private:
  std::array<double, kPoints> points_{};
};

// Any curve given as points.
class PointsTable : public TableBase {
 public:
  explicit PointsTable(std::vector<double> points) : TableBase(uint32_t(points.size())), points_(std::move(points)) {}
  const double* curve() const override { return points_.data(); }

 private:
  std::vector<double> points_;
};

// The curve interpolated at position x, extended beyond both ends along
// the end segments (the segment rule of the search).
double interpolate(const double* T, double x) {
  const int last = int(kPoints) - 1;
  int i = x <= 0.0 ? 0 : (x >= last ? last : int(x));
  const double B = i == last ? T[i] - T[i - 1] : T[i + 1] - T[i];
  return T[i] + (x - i) * B;
}

TEST(WaveShapingTableTest, WithoutTheSearchTheRawCurveIsStoredWithItsSlopes) {
  TanhTable table;
  table.setInputRange(false, 0.5f, 1.0f, 0.0f, false);
  const double* T = table.curve();
  EXPECT_EQ(table.operatingPoint(), 0.0f);
  EXPECT_EQ(table.searchSteps(), 0u);
  EXPECT_EQ(table.inputGain(), 256.0f);
  // Bias 0.5 with gain 1: a zero input lands on point 128 with fraction 0.
  EXPECT_EQ(table.indexOffset(), 128);
  EXPECT_EQ(table.fractionOffset(), 0.0f);
  const float* v = table.values();
  for (uint32_t i = 0; i + 1 < kPoints; ++i) {
    ASSERT_EQ(v[2 * i], float(T[i]));
    ASSERT_EQ(v[2 * i + 1], float(T[i + 1] - T[i]));
  }
  EXPECT_EQ(v[2 * 255], float(T[255]));
  EXPECT_EQ(v[2 * 255 + 1], v[2 * 254 + 1]);  // the last slope repeats
}

TEST(WaveShapingTableTest, WithoutFeedbackTheOperatingPointIsTheCurveAtTheBias) {
  const float biases[] = {0.18f, 0.3f, 0.5f, 0.731f, 0.99f, 1.4f, 2.29f};
  for (float bias : biases) {
    SCOPED_TRACE(bias);
    TanhTable table;
    table.setInputRange(true, bias, 3.5f, 0.0f, true);
    const double position = double(kPoints) * double(bias);
    EXPECT_NEAR(table.operatingPoint(), interpolate(table.curve(), position), 1e-6);
    EXPECT_NEAR(double(table.indexOffset()) + double(table.fractionOffset()), position, 1e-3);
    EXPECT_GE(table.fractionOffset(), -0.5f);
    EXPECT_LE(table.fractionOffset(), 0.5f);
    EXPECT_LE(table.searchSteps(), 4u);
    // Resting output: the kernel's lookup at the zero-input position is 0.
    const float* v = table.values();
    const double position0 = double(table.indexOffset()) + double(table.fractionOffset());
    const int i = std::clamp(int(position0), 0, int(kPoints) - 1);
    EXPECT_NEAR(v[2 * i] + (position0 - i) * v[2 * i + 1], 0.0, 1e-6);
  }
}

TEST(WaveShapingTableTest, TheFeedbackSolveMeetsItsEquation) {
  struct Case {
    float bias, gain, feedback;
  } cases[] = {
      {0.5f, 1.0f, 0.008f}, {0.18f, 0.02f, 0.029f}, {0.62f, 4.0f, 0.015f}, {0.45f, 89.0f, 0.02f}, {0.5f, 2.0f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    TanhTable table;
    table.setInputRange(true, c.bias, c.gain, c.feedback, true);
    const double b = double(float(kPoints) * c.gain * c.feedback);
    const double u = double(float(kPoints) * c.bias - float(b));
    const double t = table.operatingPoint();
    EXPECT_NEAR(t, interpolate(table.curve(), u + b * t), 1e-6);
    EXPECT_NEAR(table.feedbackGain(), float(kPoints) * c.gain * c.feedback, 1e-6f * table.feedbackGain());
    EXPECT_NEAR(double(table.indexOffset()) + double(table.fractionOffset()), u + b * t, 1e-3);
    EXPECT_LE(table.searchSteps(), 8u);

    // Feedback left out of the search: stored, but the operating point is
    // the one without feedback.
    TanhTable plain;
    plain.setInputRange(true, c.bias, c.gain, c.feedback, false);
    EXPECT_EQ(plain.feedbackGain(), table.feedbackGain());
    EXPECT_NEAR(plain.operatingPoint(), interpolate(plain.curve(), double(kPoints) * c.bias), 1e-6);
  }
}

TEST(WaveShapingTableTest, TheSearchIsBoundedOnCurvesWithoutAFixedPoint) {
  // Flat up to point 100, then slope 2: with b = 1 and u = 110 the solution
  // of each segment points to the other one (110 <-> 90) forever.
  std::vector<double> points(kPoints);
  for (uint32_t i = 0; i < kPoints; ++i) points[i] = i <= 100 ? 0.0 : 2.0 * (double(i) - 100.0);
  PointsTable table(points);
  const float gain = 1.0f / 256.0f;  // input gain 1
  table.setInputRange(true, 111.0f / 256.0f, gain, 1.0f, true);
  EXPECT_EQ(table.searchSteps(), kPoints);
  EXPECT_FALSE(table.operatingPointSettled());
  EXPECT_TRUE(std::isfinite(table.operatingPoint()));

  // A segment whose equation has no solution (b x slope = 1) ends the
  // search on its first point.
  std::vector<double> unit(kPoints);
  for (uint32_t i = 0; i < kPoints; ++i) unit[i] = double(i);
  PointsTable parallel(unit);
  parallel.setInputRange(true, 0.5f, gain, 1.0f, true);
  EXPECT_FALSE(parallel.operatingPointSettled());
  EXPECT_TRUE(std::isfinite(parallel.operatingPoint()));
  EXPECT_TRUE(std::isfinite(parallel.fractionOffset()));

  // A search that finds its segment reports that it settled; so does a
  // table without a search.
  TanhTable settled;
  settled.setInputRange(true, 0.5f, 1.0f, 0.008f, true);
  EXPECT_TRUE(settled.operatingPointSettled());
  table.setInputRange(false, 0.5f, gain, 1.0f, true);
  EXPECT_TRUE(table.operatingPointSettled());
  EXPECT_EQ(table.searchSteps(), 0u);
}

TEST(WaveShapingTableTest, TablesNeedTwoPointsAndSurviveNonsenseRanges) {
  EXPECT_THROW(PointsTable({1.0}), std::invalid_argument);
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  // Ranges no stage uses: every offset and the operating point stay
  // finite and defined (no conversion of a value out of range).
  const struct {
    float bias, gain, feedback;
    int32_t indexOffset;
  } cases[] = {
      {nan, 1.0f, 0.0f, 0},          {1e30f, 1.0f, 0.0f, 2147483520}, {-1e30f, 1.0f, 0.0f, INT32_MIN},
      {inf, 1.0f, 0.0f, 2147483520}, {0.5f, nan, 0.01f, 0},           {0.5f, inf, 0.01f, 0},
      {0.5f, 1.0f, nan, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bias << " " << c.gain << " " << c.feedback);
    TanhTable table;
    table.setInputRange(true, c.bias, c.gain, c.feedback, true);
    EXPECT_EQ(table.indexOffset(), c.indexOffset);
    EXPECT_TRUE(std::isfinite(table.fractionOffset()));
    EXPECT_TRUE(std::isfinite(table.operatingPoint()));
    EXPECT_LE(table.searchSteps(), kPoints);
  }
}

}  // namespace
