#include "dsp/base/ramped_value_array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using VL::DSP::RampedValueArray;

namespace {

template <class Ramp>
class RampedValueArrayTest : public ::testing::Test {};

using RampSizes = ::testing::Types<RampedValueArray<4>, RampedValueArray<8>, RampedValueArray<12>, RampedValueArray<56>,
                                   RampedValueArray<64>>;
TYPED_TEST_SUITE(RampedValueArrayTest, RampSizes);

template <class Ramp>
void processBlock(Ramp& ramp, int frames) {
  for (int i = 0; i < frames; ++i) ramp.advance();
}

TYPED_TEST(RampedValueArrayTest, PendingValuesRampLinearlyPerFrameAndLandOnTheirTargets) {
  using Ramp = TypeParam;
  constexpr int N = Ramp::kLanes;
  Ramp ramp;
  for (int i = 0; i < N; ++i) ASSERT_EQ(reinterpret_cast<std::uintptr_t>(&ramp.current[0]) % 64, 0u);
  EXPECT_EQ(ramp.setRampTime(88200.0f, 128, 20), 14 * 128);
  EXPECT_EQ(ramp.rampLength, 14);

  for (int i = 0; i < N; ++i) ASSERT_TRUE(ramp.setPending(i, 0.3f * float(i % 7) - 0.7f));
  EXPECT_EQ(ramp.state, Ramp::kCommitRequested);
  EXPECT_FALSE(ramp.setPending(N, 1.0f));
  EXPECT_FALSE(ramp.setPending(-1, 1.0f));
  // Nothing moves before the block step.
  processBlock(ramp, 128);
  EXPECT_EQ(ramp.current[0], 0.0f);

  std::vector<int> states;
  ramp.blockStep();
  states.push_back(ramp.state);
  EXPECT_TRUE(ramp.moving);
  const float target0 = ramp.target[0];
  for (int block = 0; block < 16; ++block) {
    for (int frame = 1; frame <= 128; ++frame) {
      ramp.advance();
      if (block < 14 && ramp.moving) {
        const double expected = double(target0) * double(block * 128 + frame) / 1792.0;
        ASSERT_NEAR(ramp.current[0], expected, 1e-5) << "block " << block << " frame " << frame;
      }
    }
    ramp.blockStep();
    states.push_back(ramp.state);
  }
  std::vector<int> expected{Ramp::kStarted};
  for (int i = 0; i < 13; ++i) expected.push_back(Ramp::kRamping);
  expected.push_back(Ramp::kArrived);
  expected.push_back(Ramp::kIdle);
  expected.push_back(Ramp::kIdle);
  EXPECT_EQ(states, expected);
  EXPECT_FALSE(ramp.moving);
  for (int i = 0; i < N; ++i) {
    EXPECT_EQ(ramp.current[i], ramp.pending[i]);
    EXPECT_EQ(ramp.increment[i], 0.0f);
  }
}

TYPED_TEST(RampedValueArrayTest, ACommitDuringARampRestartsFromTheValuesReached) {
  using Ramp = TypeParam;
  constexpr int N = Ramp::kLanes;
  Ramp ramp;
  ramp.setRampTime(88200.0f, 128, 20);
  for (int i = 0; i < N; ++i) ramp.setPending(i, 1.0f);
  ramp.blockStep();
  for (int block = 0; block < 7; ++block) {
    processBlock(ramp, 128);
    ramp.blockStep();
  }
  const float reached = ramp.current[N - 1];
  EXPECT_NEAR(reached, 0.5f, 1e-5f);
  for (int i = 0; i < N; ++i) ramp.setPending(i, 0.0f);
  ramp.blockStep();
  EXPECT_EQ(ramp.state, Ramp::kStarted);
  EXPECT_EQ(ramp.remainingBlocks, 14);
  EXPECT_EQ(ramp.start[N - 1], reached);
  int blocks = 0;
  do {
    processBlock(ramp, 128);
    ramp.blockStep();
    ++blocks;
  } while (ramp.state != Ramp::kArrived && blocks < 100);
  EXPECT_EQ(blocks, 14);
  for (int i = 0; i < N; ++i) EXPECT_EQ(ramp.current[i], 0.0f);
}

TYPED_TEST(RampedValueArrayTest, SnappingEndsTheRampAndStartsWhatWasSetMeanwhile) {
  using Ramp = TypeParam;
  constexpr int N = Ramp::kLanes;
  Ramp ramp;
  ramp.setRampTime(88200.0f, 128, 20);
  for (int i = 0; i < N; ++i) ramp.setPending(i, 1.0f);
  ramp.blockStep();
  processBlock(ramp, 128);

  // Nothing set since the commit: the snap lands on the targets.
  ramp.snapToTargets();
  EXPECT_EQ(ramp.state, Ramp::kArrived);
  EXPECT_FALSE(ramp.moving);
  for (int i = 0; i < N; ++i) EXPECT_EQ(ramp.current[i], 1.0f);

  // A value set meanwhile starts its own ramp from the snapped values.
  ramp.setPending(0, 2.0f);
  ramp.snapToTargets();
  EXPECT_EQ(ramp.state, Ramp::kStarted);
  EXPECT_TRUE(ramp.moving);
  EXPECT_EQ(ramp.current[0], 1.0f);
  EXPECT_EQ(ramp.target[0], 2.0f);

  // snapToPending lands on the pending values at once.
  ramp.setPending(1, 3.0f);
  ramp.snapToPending();
  EXPECT_EQ(ramp.current[0], 2.0f);
  EXPECT_EQ(ramp.current[1], 3.0f);
  EXPECT_EQ(ramp.state, Ramp::kArrived);

  // Immediate values bypass the ramp; the index is checked.
  EXPECT_TRUE(ramp.setImmediate(N - 1, -4.0f));
  EXPECT_EQ(ramp.current[N - 1], -4.0f);
  EXPECT_EQ(ramp.start[N - 1], -4.0f);
  EXPECT_EQ(ramp.pending[N - 1], -4.0f);
  EXPECT_FALSE(ramp.setImmediate(N, 1.0f));

  ramp.release();
  EXPECT_EQ(ramp.current[0], 0.0f);
  EXPECT_EQ(ramp.rampLength, 0);
  EXPECT_EQ(ramp.state, Ramp::kIdle);
}

TEST(RampedValueArrayTest, AnEntryTheRampCannotMoveArrivesAtOnce) {
  RampedValueArray<4> ramp;
  ramp.setRampTime(88200.0f, 128, 20);
  ramp.setImmediate(0, 1024.0f);
  // Half a unit in the last place above 1024: the ramp could not move it.
  ramp.setPending(0, std::nextafter(1024.0f, 0.0f));
  ramp.blockStep();
  EXPECT_EQ(ramp.state, RampedValueArray<4>::kArrived);
  EXPECT_FALSE(ramp.moving);
  EXPECT_EQ(ramp.current[0], std::nextafter(1024.0f, 0.0f));
  EXPECT_EQ(ramp.increment[0], 0.0f);

  // One unit in the last place moves.
  ramp.setImmediate(1, 1.0f);
  ramp.setPending(1, std::nextafter(1.0f, 2.0f));
  ramp.blockStep();
  EXPECT_EQ(ramp.state, RampedValueArray<4>::kStarted);
  EXPECT_TRUE(ramp.moving);
}

TEST(RampedValueArrayTest, AnArrivalWithoutMovementStopsARunningRamp) {
  RampedValueArray<4> ramp;
  ramp.setRampTime(88200.0f, 128, 20);
  ramp.setPending(0, 1.0f);
  ramp.blockStep();
  for (int block = 0; block < 13; ++block) {
    processBlock(ramp, 128);
    ramp.blockStep();
  }
  // Everything put back on the values reached: nothing moves, and the old
  // ramp's last block no longer snaps anything.
  ramp.setPending(0, ramp.current[0]);
  ramp.blockStep();
  EXPECT_EQ(ramp.state, RampedValueArray<4>::kArrived);
  EXPECT_FALSE(ramp.moving);
  const float held = ramp.current[0];
  processBlock(ramp, 128);
  ramp.blockStep();
  EXPECT_EQ(ramp.state, RampedValueArray<4>::kIdle);
  EXPECT_EQ(ramp.current[0], held);
}

}  // namespace
