// The noise gate: its crossings, hold, release, learning and switching off.

#include "dsp/models/noise_gate.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "dsp/coefficients/noise_gate_coefficients.h"
#include "support/alloc_counter.h"

using VL::DSP::NoiseGate;
using VL::DSP::NoiseGateCoefficients;
using VL::DSP::NoiseGateKernel;

namespace {

constexpr float kRate = 44100.0f;
constexpr int32_t kBlock = 128;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A gate prepared at 44.1 kHz in blocks of 128 and switched on; Threshold
// 0.5 (-60 dB of power), the quickest attack, hold and release.
class GateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gate.initialize());
    gate.setThresholdLevel(0.5f);
    gate.setParamAttack(0.0f);
    gate.setParamHold(0.0f);
    gate.setParamRelease(0.0f);
    gate.prepare(kRate, kBlock, 1);
    gate.activate(false);
  }
  void TearDown() override { gate.release(); }

  // One block of a constant level on both channels, then the block step.
  // Returns the last output sample of the left channel.
  float block(float level) {
    std::array<float, kBlock> l{}, r{};
    l.fill(level);
    r.fill(level);
    float* pair[2] = {l.data(), r.data()};
    gate.process(pair, pair, kBlock);
    gate.advanceHold();
    last = l;
    return l.back();
  }

  NoiseGate gate;
  std::array<float, kBlock> last{};
};

// Amplitude whose power on both channels is `power`.
float amplitudeOf(float power) { return std::sqrt(power * 0.5f); }

}  // namespace

TEST(NoiseGateCoefficients, ThresholdAndItsInverseMeetOnTheScale) {
  using namespace VL::DSP;
  EXPECT_NEAR(noiseGateThresholdLevel(0.0f), 1e-6f, 2e-10f);  // -120 dB of power
  EXPECT_NEAR(noiseGateThresholdLevel(1.0f), 1.0f, 1e-4f);
  EXPECT_NEAR(noiseGateThresholdLevel(0.5f), 0.001f, 1e-7f);
  for (float v : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f})
    EXPECT_NEAR(noiseGateThresholdValue(noiseGateThresholdLevel(v)), v, 2e-4f) << v;
  // Outside the scale, and input that is no level, stays within 0..1.
  EXPECT_EQ(noiseGateThresholdValue(100.0f), 1.0f);
  EXPECT_EQ(noiseGateThresholdValue(1e-12f), 0.0f);
  for (float bad : {0.0f, -1.0f, kNaN, kInf}) {
    const float v = noiseGateThresholdValue(bad);
    EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << bad;
  }
  // Release: a time constant of 1 ms at 0 (max(1 - 1000 / fs, 0)) to 10 s at 1.
  EXPECT_NEAR(noiseGateReleaseFactor(1.0f, kRate), 1.0f - 0.1f / kRate, 1e-7f);
  EXPECT_NEAR(noiseGateReleaseFactor(0.0f, kRate), 1.0f - 1000.0f / kRate, 1e-6f);
  EXPECT_EQ(noiseGateReleaseFactor(0.0f, 500.0f), 0.0f);
  EXPECT_EQ(noiseGateAttackStep(0), 1.0f);
  EXPECT_EQ(noiseGateFadeSamples(kRate), 882);
}

TEST_F(GateTest, AnAttackSetWhileOffIsComputedOnActivation) {
  NoiseGate off;
  ASSERT_TRUE(off.initialize());
  off.prepare(kRate, kBlock, 1);
  off.setParamAttack(1.0f);
  EXPECT_EQ(off.coefficients().attackSamples, 0);
  off.activate(false);
  EXPECT_NEAR(off.coefficients().attackSamples, 44100, 5);
  off.setParamAttack(0.5f);
  EXPECT_EQ(off.coefficients().attackSamples, 441);  // 10 ms
  off.release();
}

TEST_F(GateTest, CrossingsOpenHoldAndReleaseTheGate) {
  const float threshold = gate.coefficients().threshold;
  // Exactly the threshold is no crossing; the first sample above it after
  // the reset opens the gate (the previous difference starts at -1).
  {
    NoiseGateCoefficients c = gate.coefficients();
    NoiseGateKernel k;
    k.reset();
    k.previousDifference = 1e-3f;
    k.gain = 0.5f;
    const float at = amplitudeOf(threshold);
    // Equal powers on both channels: the sum is the threshold to the bit.
    c.threshold = at * at + at * at;
    float l = at, r = at;
    k.processBlock(c, false, &l, &r, &l, &r, 1);
    EXPECT_EQ(k.state, NoiseGateKernel::kClosed);
    EXPECT_EQ(k.previousDifference, 0.0f);
  }
  // A reset gate releases at the first hold step (hold counter 0) ...
  block(0.0f);
  EXPECT_EQ(gate.kernelState().state, NoiseGateKernel::kClosed);
  EXPECT_LT(block(0.0f), 0.01f);
  // ... and a tone above the threshold opens it in its first sample.
  const float tone = amplitudeOf(threshold * 4.0f);
  block(tone);
  EXPECT_EQ(gate.kernelState().state, NoiseGateKernel::kOpen);
  EXPECT_EQ(last.back(), tone);
  EXPECT_EQ(gate.kernelState().holdCounter, -1);
  // Falling below restarts the hold: 0.1 s is 34 blocks of 128.
  EXPECT_EQ(gate.coefficients().holdBlocks, 34);
  const float quiet = amplitudeOf(threshold * 0.25f);
  block(quiet);
  EXPECT_EQ(gate.kernelState().holdCounter, 33);
  // The count reaches 0 after 33 more blocks; the release starts at the
  // hold step after the next block, and the gain falls from then on.
  for (int b = 0; b < 34; ++b) EXPECT_EQ(block(quiet), quiet) << b;
  EXPECT_LT(block(quiet), quiet * 0.5f);
  EXPECT_EQ(gate.kernelState().state, NoiseGateKernel::kClosed);
}

TEST_F(GateTest, AHoldOfOneBlockReleasesAtTheNextBlocksStep) {
  NoiseGate g;
  ASSERT_TRUE(g.initialize());
  g.setThresholdLevel(0.5f);
  g.prepare(kRate, 8192, 1);  // 0.1 s is 0.54 blocks: one block
  g.activate(false);
  EXPECT_EQ(g.coefficients().holdBlocks, 1);
  std::vector<float> l(8192, 0.1f), r(8192, 0.1f);
  float* pair[2] = {l.data(), r.data()};
  g.process(pair, pair, 8192);
  g.advanceHold();
  EXPECT_EQ(g.kernelState().state, NoiseGateKernel::kOpen);
  std::fill(l.begin(), l.end(), 0.0f);
  std::fill(r.begin(), r.end(), 0.0f);
  g.process(pair, pair, 8192);  // falls below: hold 1
  g.advanceHold();              // 1 -> 0
  EXPECT_EQ(g.kernelState().state, NoiseGateKernel::kOpen);
  g.process(pair, pair, 8192);
  g.advanceHold();  // 0: the release starts
  EXPECT_EQ(g.kernelState().state, NoiseGateKernel::kClosed);
  g.release();
}

TEST_F(GateTest, MovingHoldDuringAHeldToneKeepsTheGateOpen) {
  const float tone = amplitudeOf(gate.coefficients().threshold * 4.0f);
  for (int b = 0; b < 5; ++b) block(tone);
  ASSERT_EQ(gate.kernelState().state, NoiseGateKernel::kOpen);
  for (int b = 0; b < 200; ++b) {
    gate.setParamHold(float(b % 10) / 10.0f);
    ASSERT_EQ(block(tone), tone) << b;
  }
  // A hold that counts down does restart at the new length.
  block(0.0f);
  gate.setParamHold(1.0f);
  EXPECT_EQ(gate.kernelState().holdCounter, gate.coefficients().holdBlocks);
}

TEST_F(GateTest, LearningSetsTwiceEachUpwardCrossingAndNeverOpens) {
  block(0.0f);
  block(0.0f);  // closed
  gate.startLearning();
  EXPECT_TRUE(gate.isLearning());
  EXPECT_EQ(gate.learnLength(), 172);  // half a second of blocks
  const float quiet = 0.003f;          // power 1.8e-5
  float out = block(quiet);
  EXPECT_FLOAT_EQ(gate.coefficients().threshold, 2.0f * (2.0f * quiet * quiet));
  EXPECT_LT(out, quiet * 0.01f) << "the gate stays closed";
  // A louder crossing raises it again; NaN and infinite samples are skipped.
  block(0.0f);
  block(kNaN);
  block(kInf);
  block(0.0f);
  const float louder = 0.01f;
  out = block(louder);
  EXPECT_FLOAT_EQ(gate.coefficients().threshold, 2.0f * (2.0f * louder * louder));
  EXPECT_LT(out, louder);
  EXPECT_FALSE(gate.thresholdChanged());
  for (int b = 0; b < 200; ++b) block(0.0f);
  EXPECT_FALSE(gate.isLearning());
  ASSERT_TRUE(gate.thresholdChanged());
  const float v = gate.takeLearntThreshold();
  EXPECT_FALSE(gate.thresholdChanged());
  EXPECT_NEAR(VL::DSP::noiseGateThresholdLevel(v), 4.0f * louder * louder, 4e-7f);
  EXPECT_TRUE(v > 0.0f && v < 1.0f);
}

TEST_F(GateTest, AGateLearntOnInfinityKeepsAFiniteThreshold) {
  gate.startLearning();
  block(0.0f);
  block(kInf);
  block(3e19f);  // a power beyond the float range
  for (int b = 0; b < 200; ++b) block(0.0f);
  EXPECT_TRUE(std::isfinite(gate.coefficients().threshold));
  const float v = gate.getThresholdValue();
  EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
}

TEST_F(GateTest, SwitchedOffWithFadeItOpensOverTwentyMillisecondsThenTurnsOff) {
  for (int b = 0; b < 10; ++b) block(0.0f);
  ASSERT_LT(gate.kernelState().gain, 1e-3f);
  gate.deactivate(true);
  EXPECT_EQ(gate.state(), NoiseGate::FadingOut);
  EXPECT_EQ(gate.coefficients().attackSamples, 882);
  // Even over silence: 882 samples are 7 blocks of 128.
  const float level = 0.001f;
  int blocks = 0;
  float previous = 0.0f;
  while (gate.state() != NoiseGate::Off && blocks < 20) {
    block(level);
    EXPECT_GE(last.back(), previous);
    previous = last.back();
    ++blocks;
  }
  EXPECT_EQ(gate.state(), NoiseGate::Off);
  EXPECT_EQ(blocks, 7);
  EXPECT_EQ(last.back(), level);
  // Without fade: Off at once, and an attack of 0 samples takes no 1/0.
  gate.activate(false);
  gate.deactivate(false);
  EXPECT_EQ(gate.coefficients().attackSamples, 0);
  EXPECT_EQ(gate.coefficients().attackStep, 1.0f);
  EXPECT_EQ(gate.displayGateLamp(), 0.0f);
}

TEST_F(GateTest, TheLampShowsHowFarTheGateCloses) {
  block(0.0f);
  for (int b = 0; b < 5; ++b) block(0.0f);
  EXPECT_GT(gate.displayGateLamp(), 0.99f);
  block(0.1f);
  EXPECT_EQ(gate.displayGateLamp(), 0.0f);
  gate.deactivate(false);
  EXPECT_EQ(gate.displayGateLamp(), 0.0f);
}

TEST_F(GateTest, BadValuesKeepTheGateFiniteAndTheBlocksAllocateNothing) {
  const float bad[] = {kNaN, kInf, -kInf, -1.0f, 2.0f};
  ampora::test::ScopedAllocationCounter counter;
  for (float v : bad) {
    gate.setParamAttack(v);
    gate.setParamHold(v);
    gate.setParamRelease(v);
    gate.setThresholdLevel(v);
    for (float level : {0.0f, 0.5f, 0.0f}) {
      block(level);
      for (float y : last) ASSERT_TRUE(std::isfinite(y)) << v;
    }
  }
  EXPECT_EQ(gate.getParamAttack(), 1.0f);
  EXPECT_EQ(gate.getThresholdValue(), 1.0f);
  EXPECT_EQ(counter.allocations(), 0u);
}
