#include "dsp/base/parameter_ramp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/alloc_counter.h"

using VL::DSP::ParameterRamp;
using VL::DSP::rampBlockCount;
using VL::DSP::rampStepFactor;

namespace {

template <class Ramp>
class ParameterRampTest : public ::testing::Test {};

using RampSizes =
    ::testing::Types<ParameterRamp<4>, ParameterRamp<8>, ParameterRamp<12>, ParameterRamp<16>, ParameterRamp<20>,
                     ParameterRamp<24>, ParameterRamp<28>, ParameterRamp<32>, ParameterRamp<36>>;
TYPED_TEST_SUITE(ParameterRampTest, RampSizes);

// One block of `frames` samples: the kernel adds the increments per sample.
template <class Ramp>
void processBlock(Ramp& ramp, int frames) {
  for (int i = 0; i < frames; ++i) ramp.addIncrements();
}

TYPED_TEST(ParameterRampTest, StartsZeroedAndRunsThroughItsStatesOntoTheTargets) {
  using Ramp = TypeParam;
  constexpr int N = Ramp::kLanes;
  Ramp ramp;
  for (int i = 0; i < N; ++i) {
    ASSERT_EQ(ramp.current[i], 0.0f);
    ASSERT_EQ(ramp.target[i], 0.0f);
  }
  EXPECT_EQ(ramp.rampState, Ramp::kIdle);
  EXPECT_EQ(ramp.setRampLength(88200, 128), 14);

  // Values whose per-sample increments do not add up to the distance in
  // floats, so the landing shows the final snap.
  for (int i = 0; i < N; ++i) ASSERT_TRUE(ramp.setTarget(i, 0.1f * float(i + 1) - 0.37f));
  EXPECT_EQ(ramp.rampState, Ramp::kRequested);
  EXPECT_FALSE(ramp.setTarget(N, 1.0f));
  EXPECT_FALSE(ramp.setTarget(-1, 1.0f));

  std::vector<int> states;
  for (int block = 0; block < 17; ++block) {
    ramp.advance();
    states.push_back(ramp.rampState);
    if (block == 0) {
      for (int i = 0; i < N; ++i)
        ASSERT_FLOAT_EQ(ramp.increment[i], (ramp.target[i] - ramp.current[i]) * ramp.stepFactor);
      EXPECT_TRUE(ramp.ramping);
    }
    processBlock(ramp, 128);
  }
  // Started, 13 blocks ramping, landed in the 14th block after the start,
  // then idle.
  std::vector<int> expected{Ramp::kStarted};
  for (int i = 0; i < 13; ++i) expected.push_back(Ramp::kRamping);
  expected.push_back(Ramp::kFinished);
  expected.push_back(Ramp::kIdle);
  expected.push_back(Ramp::kIdle);
  EXPECT_EQ(states, expected);
  for (int i = 0; i < N; ++i) {
    EXPECT_EQ(ramp.current[i], ramp.target[i]) << "lane " << i;
    EXPECT_EQ(ramp.increment[i], 0.0f);
  }
  EXPECT_FALSE(ramp.ramping);
  EXPECT_EQ(ramp.blocksLeft, 0);
}

TYPED_TEST(ParameterRampTest, NegligibleIncrementsSnapAndEndTheStepAtOnce) {
  using Ramp = TypeParam;
  constexpr int N = Ramp::kLanes;
  Ramp ramp;
  ramp.setRampLength(88200, 128);
  // A step of 1e-6 per frame squares to 1e-12 and ramps; 1e-9 squares to
  // 1e-18 and snaps.
  const float moving = 1e-6f * 1792.0f;
  const float tiny = 1e-9f * 1792.0f;
  for (int i = 0; i < N; ++i) ramp.setTarget(i, tiny);
  ramp.advance();
  EXPECT_EQ(ramp.rampState, Ramp::kFinished);
  EXPECT_FALSE(ramp.ramping);
  for (int i = 0; i < N; ++i) {
    EXPECT_EQ(ramp.current[i], tiny);
    EXPECT_EQ(ramp.increment[i], 0.0f);
  }
  ramp.advance();
  EXPECT_EQ(ramp.rampState, Ramp::kIdle);

  // One lane that moves keeps the ramp running; the others still snap.
  ramp.setTarget(0, tiny + moving);
  for (int i = 1; i < N; ++i) ramp.setTarget(i, 2.0f * tiny);
  ramp.advance();
  EXPECT_EQ(ramp.rampState, Ramp::kStarted);
  EXPECT_NE(ramp.increment[0], 0.0f);
  for (int i = 1; i < N; ++i) EXPECT_EQ(ramp.current[i], 2.0f * tiny);
}

TYPED_TEST(ParameterRampTest, ANewTargetMidRampRestartsTheFullLengthFromTheValuesReached) {
  using Ramp = TypeParam;
  constexpr int N = Ramp::kLanes;
  Ramp ramp;
  ramp.setRampLength(88200, 128);
  for (int i = 0; i < N; ++i) ramp.setTarget(i, 1.0f);
  ramp.advance();
  for (int block = 0; block < 7; ++block) {
    processBlock(ramp, 128);
    ramp.advance();
  }
  const float reached = ramp.current[0];
  EXPECT_GT(reached, 0.4f);
  EXPECT_LT(reached, 0.6f);
  for (int i = 0; i < N; ++i) ramp.setTarget(i, -1.0f);
  ramp.advance();
  EXPECT_EQ(ramp.rampState, Ramp::kStarted);
  EXPECT_EQ(ramp.blocksLeft, 14);
  EXPECT_FLOAT_EQ(ramp.increment[0], (-1.0f - reached) * ramp.stepFactor);
  int blocks = 0;
  do {
    processBlock(ramp, 128);
    ramp.advance();
    ++blocks;
  } while (ramp.rampState != Ramp::kFinished && blocks < 100);
  EXPECT_EQ(blocks, 14);
  for (int i = 0; i < N; ++i) EXPECT_EQ(ramp.current[i], -1.0f);
}

TYPED_TEST(ParameterRampTest, BypassGainSnapsEveryLaneWithoutFade) {
  using Ramp = TypeParam;
  constexpr int N = Ramp::kLanes;
  Ramp ramp;
  ramp.setRampLength(88200, 128);
  for (int i = 0; i < N; ++i) ramp.setTarget(i, 0.25f);
  ramp.applyBypassGain(N - 1, 1.0f, false);
  for (int i = 0; i < N - 1; ++i) EXPECT_EQ(ramp.current[i], 0.25f);
  EXPECT_EQ(ramp.current[N - 1], 1.0f);
  EXPECT_TRUE(ramp.pending);
  EXPECT_EQ(ramp.rampState, Ramp::kRequested);
  ramp.advance();
  EXPECT_EQ(ramp.rampState, Ramp::kFinished);

  // With fade only the target moves; the step then ramps the gain.
  ramp.applyBypassGain(N - 1, 0.0f, true);
  EXPECT_EQ(ramp.current[N - 1], 1.0f);
  ramp.advance();
  EXPECT_EQ(ramp.rampState, Ramp::kStarted);
  EXPECT_LT(ramp.increment[N - 1], 0.0f);
}

TEST(ParameterRampTest, RampLengthIsTwentyMillisecondsInWholeBlocks) {
  struct Case {
    double rate;
    int32_t blockSize;
    double seconds;
    int32_t blocks;
  } cases[] = {
      // The oversampled models count 4 x rate and 4 x block: the same 14.
      {88200, 128, 0.02, 14},      {352800, 512, 0.02, 14}, {176400, 128, 0.02, 28}, {44100, 128, 0.02, 7},
      {96000, 128, 0.02, 15},      {88200, 4096, 0.02, 1},  {88200, 128, 0.2, 138},  {0, 128, 0.02, 1},
      {-88200, 128, 0.02, 1},      {88200, 0, 0.02, 1},     {88200, -5, 0.02, 1},    {std::nan(""), 128, 0.02, 1},
      {1e300, 1, 0.02, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(rampBlockCount(c.rate, c.blockSize, c.seconds), c.blocks);
  }
  EXPECT_FLOAT_EQ(rampStepFactor(14, 128), 1.0f / 1792.0f);
  EXPECT_FLOAT_EQ(rampStepFactor(14, 512), 1.0f / 7168.0f);
  EXPECT_EQ(rampStepFactor(0, 128), 0.0f);
}

TEST(ParameterRampTest, BeforeARampLengthIsSetTargetsJumpAtOnce) {
  ParameterRamp<8> ramp;
  ramp.setTarget(3, 0.75f);
  ramp.advance();
  EXPECT_EQ(ramp.current[3], 0.75f);
  EXPECT_EQ(ramp.rampState, ParameterRamp<8>::kFinished);
}

TEST(ParameterRampTest, TheBlockCountRestsAtZeroWhileIdle) {
  ParameterRamp<4> ramp;
  ramp.setRampLength(88200, 128);
  ramp.setTarget(0, 1.0f);
  for (int block = 0; block < 1000; ++block) ramp.advance();
  EXPECT_EQ(ramp.blocksLeft, 0);
  EXPECT_EQ(ramp.rampState, ParameterRamp<4>::kIdle);
  EXPECT_EQ(ramp.current[0], 1.0f);
}

TEST(ParameterRampTest, SettingStepsAndPerSampleIncrementsNeverAllocate) {
  ParameterRamp<28> ramp;
  ramp.setRampLength(352800, 512);
  ampora::test::ScopedAllocationCounter counter;
  for (int block = 0; block < 40; ++block) {
    if (block % 10 == 0)
      for (int i = 0; i < 28; ++i) ramp.setTarget(i, float(block + i));
    for (int n = 0; n < 512; ++n) ramp.addIncrements();
    ramp.advance();
  }
  ramp.applyBypassGain(27, 0.0f, false);
  EXPECT_EQ(counter.allocations(), 0u);
  EXPECT_EQ(ramp.current[0], 30.0f);
}

TEST(ParameterRampTest, ASnappedLaneStaysOnItsTargetUntilTheNextStep) {
  // A model switched off without fade in the middle of a ramp: its lanes
  // must not go on moving by the old increments in the samples before the
  // next block step.
  ParameterRamp<4> ramp;
  ramp.setRampLength(88200, 128);
  ramp.setTarget(0, 1.0f);
  ramp.setTarget(1, 1.0f);
  ramp.advance();
  for (int n = 0; n < 300; ++n) ramp.addIncrements();
  ramp.setTarget(0, 0.25f, true);
  ramp.setTarget(1, 0.5f);
  ramp.snapToTargets();
  for (int n = 0; n < 128; ++n) ramp.addIncrements();
  EXPECT_EQ(ramp.current[0], 0.25f);
  EXPECT_EQ(ramp.current[1], 0.5f);
  ramp.advance();
  EXPECT_EQ(ramp.rampState, ParameterRamp<4>::kFinished);
}

}  // namespace
