#include "dsp/models/dual_delay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "tests/support/alloc_counter.h"
#include "tests/support/prepared_model.h"

using VL::DSP::DualDelay;

namespace {

constexpr int32_t kBlock = 128;

using Delay = ampora_test::PreparedModel<DualDelay, kBlock>;

}  // namespace

TEST(DualDelay, HoldsTwoSecondsAndMixesWetAndDry) {
  Delay d;
  EXPECT_EQ(d.model->entries(), 176402);
  d.model->setParamMix(0.5f);
  d.model->activate(false);
  EXPECT_FLOAT_EQ(d.model->ramp().target[DualDelay::kWet], 1.0f);
  EXPECT_FLOAT_EQ(d.model->ramp().target[DualDelay::kDry], 1.0f);
  d.model->setParamMix(1.0f);
  EXPECT_FLOAT_EQ(d.model->ramp().target[DualDelay::kWet], 1.0f);
  EXPECT_FLOAT_EQ(d.model->ramp().target[DualDelay::kDry], 0.0f);
  d.model->setParamMix(0.0f);
  EXPECT_FLOAT_EQ(d.model->ramp().target[DualDelay::kWet], 0.0f);
  EXPECT_FLOAT_EQ(d.model->ramp().target[DualDelay::kDry], 1.0f);
}

TEST(DualDelay, CrossFeedbackStaysWithinTheFeedbacks) {
  Delay d;
  d.model->setParamFeedbackLeft(0.8f);
  d.model->setParamFeedbackRight(0.0f);
  d.model->setParamCrossFeedback(0.5f);
  EXPECT_NEAR(d.model->getParamCrossFeedback(), 0.2f, 1e-6f);
  d.model->setParamFeedbackRight(0.9f);
  EXPECT_NEAR(d.model->getParamCrossFeedback(), 0.1f, 1e-6f);
}

TEST(DualDelay, AWholeSampleDelayReadsExactlyThatFarBackAndMovesWithoutJumps) {
  Delay d(1000.0f);  // 1 ms per sample: the times are whole samples
  d.model->setParamPreDelayLeft(0.0f);
  d.model->setParamPreDelayRight(0.0f);
  d.model->setParamFeedbackLeft(0.0f);
  d.model->setParamFeedbackRight(0.0f);
  d.model->setParamLevelLeft(1.0f);
  d.model->setParamLevelRight(1.0f);
  d.model->setParamWidth(1.0f);
  d.model->setParamMix(1.0f);
  // Synced "1/4" at 120 BPM: 500 ms = 500 samples.
  d.model->tempoChanged(120.0);
  d.model->setParamSync(true);
  d.model->setParamTimeLeft(0.59375f);
  d.model->setParamTimeRight(0.59375f);
  EXPECT_FLOAT_EQ(d.model->ramp().target[DualDelay::kTimeLeft], 500.0f);
  d.model->activate(false);
  std::vector<float> in(kBlock * 8, 0.0f);
  in[kBlock * 2] = 1.0f;  // after the input's fade-in
  const std::vector<float> out = d.run(in);
  size_t peak = 0;
  for (size_t i = kBlock * 2 + 1; i < out.size(); ++i)
    if (std::fabs(out[i]) > std::fabs(out[peak])) peak = i;
  EXPECT_EQ(peak, size_t(kBlock * 2 + 500));
  EXPECT_NEAR(out[peak], 1.0f, 1e-6f);
  EXPECT_NEAR(out[peak - 1], 0.0f, 1e-6f);
  EXPECT_NEAR(out[peak + 1], 0.0f, 1e-6f);

  // A time that glides: a straight line read through it, which linear
  // reading reproduces exactly, keeps its slope between the still and the
  // moving one; a jump at a whole sample would break out of that.
  Delay g(48000.0f);
  g.model->setParamPreDelayLeft(0.0f);
  g.model->setParamFeedbackLeft(0.0f);
  g.model->setParamMix(1.0f);
  g.model->setParamLevelLeft(1.0f);
  g.model->setParamWidth(1.0f);
  g.model->setParamTimeLeft(0.3f);
  g.model->activate(false);
  std::vector<float> line(kBlock * 600);
  for (size_t i = 0; i < line.size(); ++i) line[i] = float(double(i) * 1e-4);
  g.run(std::vector<float>(line.begin(), line.begin() + kBlock * 300));
  g.model->setParamTimeLeft(0.31f);
  const std::vector<float> moved = g.run(std::vector<float>(line.begin() + kBlock * 300, line.end()));
  for (size_t i = 1; i < moved.size(); ++i) {
    const double slope = double(moved[i]) - moved[i - 1];
    ASSERT_GT(slope, 0.2e-4) << i;
    ASSERT_LT(slope, 1.1e-4) << i;
  }
}

TEST(DualDelay, BadValuesStayInsideTheRanges) {
  Delay d;
  d.model->activate(false);
  const float bad[] = {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                       -1.0f, 2.0f};
  for (float v : bad) {
    d.model->setParamTimeLeft(v);
    d.model->setParamTimeRight(v);
    d.model->setParamPreDelayLeft(v);
    d.model->setParamPreDelayRight(v);
    d.model->setParamFeedbackLeft(v);
    d.model->setParamFeedbackRight(v);
    d.model->setParamCrossFeedback(v);
    d.model->setParamLevelLeft(v);
    d.model->setParamLevelRight(v);
    d.model->setParamWidth(v);
    d.model->setParamMix(v);
    d.model->tempoChanged(double(v));
    std::vector<float> in(kBlock * 4, 0.5f);
    for (float y : d.run(in)) ASSERT_TRUE(std::isfinite(y)) << v;
    for (int lane = 0; lane < 16; ++lane) ASSERT_TRUE(std::isfinite(d.model->ramp().target[lane])) << v;
  }
}

TEST(DualDelay, ProcessingTappingAndTempoChangesDoNotAllocate) {
  Delay d;
  d.model->activate(false);
  std::vector<float> l(kBlock, 0.1f), r(kBlock, 0.1f);
  float* ch[] = {l.data(), r.data()};
  ampora::test::AllocationCounter::arm();
  d.model->process(ch, ch, kBlock);
  d.model->advanceBypassFade();
  d.model->onTap(true);
  d.model->onTap(false);
  d.model->tempoChanged(133.0);
  d.model->setParamSync(true);
  d.model->setParamTimeLeft(0.7f);
  ampora::test::AllocationCounter::disarm();
  EXPECT_EQ(ampora::test::AllocationCounter::allocations(), 0u);
}
