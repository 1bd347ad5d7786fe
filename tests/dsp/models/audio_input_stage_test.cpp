#include "dsp/models/audio_input_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "dsp/coefficients/audio_input_stage_coefficients.h"
#include "support/alloc_counter.h"

using VL::DSP::AudioInputStage;
using VL::DSP::InputRouting;

namespace {

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Pair {
  std::vector<float> left, right;
};

Pair noisePair(size_t n, float level, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-level, level);
  Pair p{std::vector<float>(n), std::vector<float>(n)};
  for (size_t i = 0; i < n; ++i) {
    p.left[i] = d(rng);
    p.right[i] = d(rng) * 0.5f;
  }
  return p;
}

// The stage as the rack runs it: prepared at 88.2 kHz / 128 and switched on.
class InputStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stage.initialize());
    stage.setAmp(0.5f);
    stage.setLeftChannelOn(true);
    stage.setRightChannelOn(true);
    stage.setGate(false);
    stage.setThreshold(0.1f);
    stage.prepare(kRate, kBlock, 1);
    stage.activate(false);
  }
  void TearDown() override { stage.release(); }
  // Whole blocks of `p` through the stage (each followed by the block step).
  void run(Pair& p, int32_t block = kBlock) {
    for (size_t done = 0; done < p.left.size(); done += size_t(block)) {
      const int32_t n = int32_t(std::min<size_t>(size_t(block), p.left.size() - done));
      stage.process(p.left.data() + done, p.right.data() + done, n);
      stage.advanceBlock();
    }
  }
  AudioInputStage stage;
};

}  // namespace

TEST(AudioInputStageCoefficients, GainAndMatrix) {
  using namespace VL::DSP;
  EXPECT_NEAR(inputStageGain(0.5f), 1.0f, 2e-5f);
  EXPECT_NEAR(inputStageGain(0.0f), 0.1f, 2e-6f);
  EXPECT_NEAR(inputStageGain(1.0f), 10.0f, 2e-4f);
  struct {
    bool linked, left, right;
    float m[4];
  } cases[] = {{false, true, true, {2, 0, 0, 2}},  {false, true, false, {2, 2, 0, 0}},
               {false, false, true, {0, 0, 2, 2}}, {false, false, false, {0, 0, 0, 0}},
               {true, false, false, {2, 0, 0, 2}}, {true, true, false, {2, 0, 0, 2}}};
  for (const auto& c : cases) {
    const InputMatrix m = inputStageMatrix(2.0f, c.linked, c.left, c.right);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(m.m[k], c.m[k]) << c.linked << c.left << c.right << " lane " << k;
  }
}

TEST_F(InputStageTest, SetAmpMapsAndClampsTheInputGain) {
  struct {
    float amp, kept, gain;
  } cases[] = {{0.5f, 0.5f, 1.0f},  {0.0f, 0.0f, 0.1f},  {1.0f, 1.0f, 10.0f}, {-3.0f, 0.0f, 0.1f},
               {7.0f, 1.0f, 10.0f}, {kInf, 1.0f, 10.0f}, {-kInf, 0.0f, 0.1f}, {kNaN, 0.0f, 0.1f}};
  for (const auto& c : cases) {
    stage.setAmp(c.amp);
    EXPECT_EQ(stage.getAmp(), c.kept) << c.amp;
    EXPECT_NEAR(stage.gain(), c.gain, c.gain * 2e-5f) << c.amp;
  }
}

TEST_F(InputStageTest, ChannelSelectionRoutesTheInputs) {
  struct {
    bool left, right;
    int outLeftFrom, outRightFrom;  // 0 left input, 1 right input, -1 silence
  } cases[] = {{true, true, 0, 1}, {true, false, 0, 0}, {false, true, 1, 1}, {false, false, -1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << c.right);
    stage.setLeftChannelOn(c.left);
    stage.setRightChannelOn(c.right);
    EXPECT_EQ(stage.isLeftChannelOn(), c.left);
    EXPECT_EQ(stage.isRightChannelOn(), c.right);
    Pair settle = noisePair(size_t(kBlock) * 20, 0.3f, 1);
    run(settle);  // the matrix ramps over 14 blocks
    const Pair in = noisePair(size_t(kBlock) * 4, 0.3f, 2);
    Pair out = in;
    run(out);
    auto source = [&](int from, size_t i) { return from < 0 ? 0.0f : (from == 0 ? in.left[i] : in.right[i]); };
    for (size_t i = 0; i < in.left.size(); ++i) {
      ASSERT_EQ(out.left[i], source(c.outLeftFrom, i)) << i;
      ASSERT_EQ(out.right[i], source(c.outRightFrom, i)) << i;
    }
  }
}

TEST_F(InputStageTest, TheLoopRecordersLinkedFlagsDecideTheChannels) {
  InputRouting routing;
  routing.present = true;
  routing.link = true;
  routing.c = true;
  stage.setLoopRouting(routing);  // linked: stereo, left reads on (A, B clear, C set)
  EXPECT_TRUE(stage.isLeftChannelOn());
  EXPECT_FALSE(stage.isRightChannelOn());
  EXPECT_EQ(stage.matrix().target[0], stage.gain());
  EXPECT_EQ(stage.matrix().target[3], stage.gain());
  stage.setRightChannelOn(true);  // writes B set, A clear
  EXPECT_TRUE(stage.loopRouting().b);
  EXPECT_FALSE(stage.loopRouting().a);
  EXPECT_TRUE(stage.isRightChannelOn());
  stage.setLeftChannelOn(true);  // writes B and A clear
  EXPECT_FALSE(stage.loopRouting().b);
  // Without a loop recorder the stage's own switches answer.
  stage.setLoopRouting(InputRouting{});
  stage.setLeftChannelOn(false);
  EXPECT_FALSE(stage.isLeftChannelOn());
  EXPECT_TRUE(stage.isRightChannelOn());
}

TEST_F(InputStageTest, AGainChangeWhileRunningRampsOverTwentyMilliseconds) {
  stage.setAmp(0.0f);  // to 0.1
  Pair dc{std::vector<float>(size_t(kBlock) * 16, 1.0f), std::vector<float>(size_t(kBlock) * 16, 1.0f)};
  std::vector<float> last;
  for (int block = 0; block < 16; ++block) {
    stage.process(dc.left.data() + block * kBlock, dc.right.data() + block * kBlock, kBlock);
    stage.advanceBlock();
    last.push_back(dc.left[size_t(block * kBlock + kBlock - 1)]);
  }
  // The step that takes the target, then 14 blocks of ramp.
  EXPECT_NEAR(last[0], 1.0f, 1e-5f);
  EXPECT_NEAR(last[7], 1.0f - 0.9f * 7.0f / 14.0f, 1e-3f);
  EXPECT_NEAR(last[14], 0.1f, 1e-5f);
  EXPECT_NEAR(last[15], 0.1f, 1e-5f);
}

TEST_F(InputStageTest, TheGateCrossfadesToDryAndThenStopsRunning) {
  stage.setGate(true);
  stage.setThreshold(1.0f);  // a strict gate: quiet noise is reduced
  Pair warm = noisePair(size_t(kBlock) * 100, 0.01f, 3);
  run(warm);
  ASSERT_TRUE(stage.gateActive());
  ASSERT_EQ(stage.gateFade().current, 1.0f);
  EXPECT_GT(stage.displayGateLamp(), 0.9f);

  stage.setGate(false);
  EXPECT_EQ(stage.displayGateLamp(), 0.0f);
  std::vector<float> ratio;
  int blocks = 0;
  while (stage.gateActive() && blocks < 40) {
    Pair p = noisePair(kBlock, 0.01f, 100 + unsigned(blocks));
    const Pair dry = p;
    stage.process(p.left.data(), p.right.data(), kBlock);
    stage.advanceBlock();
    double num = 0, den = 0;
    for (int32_t i = 0; i < kBlock; ++i) {
      num += double(p.left[size_t(i)]) * dry.left[size_t(i)];
      den += double(dry.left[size_t(i)]) * dry.left[size_t(i)];
    }
    ratio.push_back(float(num / den));
    ++blocks;
  }
  // The step that takes the target, then 14 blocks of fade, then inactive.
  EXPECT_EQ(blocks, 15);
  EXPECT_LT(ratio.front(), 0.1f);
  for (size_t i = 2; i < ratio.size(); ++i) EXPECT_GT(ratio[i], ratio[i - 1]) << i;
  // Inactive: the noise reduction is not run, the input passes unchanged.
  const VL::DSP::NoiseReductionKernel before = stage.noiseReduction().kernelState();
  const Pair in = noisePair(size_t(kBlock) * 3, 0.01f, 4);
  Pair out = in;
  run(out);
  EXPECT_EQ(out.left, in.left);
  EXPECT_EQ(out.right, in.right);
  EXPECT_EQ(stage.noiseReduction().kernelState().envelope, before.envelope);
}

TEST_F(InputStageTest, ALearnLastsItsCountdownAndTheNextReadGivesTheLearntThreshold) {
  stage.setGate(true);
  EXPECT_EQ(stage.getThreshold(), 0.1f);
  stage.learnThreshold(false);  // off does nothing
  EXPECT_FALSE(stage.getLearnButtonState());
  stage.learnThreshold(true);
  int blocks = 0;
  while (stage.getLearnButtonState() && blocks < 1000) {
    Pair p = noisePair(kBlock, 0.05f, 200 + unsigned(blocks));
    stage.process(p.left.data(), p.right.data(), kBlock);
    stage.advanceBlock();
    ++blocks;
    if (stage.getLearnButtonState()) {
      ASSERT_EQ(stage.getThreshold(), 0.1f) << blocks;
    }
  }
  EXPECT_EQ(blocks, 346);
  // The loudest |sample| of the noise, times 4, is at 90 T - 80 dB.
  const float learnt = stage.getThreshold();
  EXPECT_NEAR(learnt, 0.09650988f * std::log(4.0f * 0.05f) + 0.8888889f, 0.01f);
  EXPECT_EQ(stage.getThreshold(), learnt);
  // A threshold set later wins again.
  stage.setThreshold(0.3f);
  EXPECT_EQ(stage.getThreshold(), 0.3f);
  EXPECT_NEAR(stage.noiseReduction().thresholdValue(), 0.3f, 0.0f);
}

TEST_F(InputStageTest, MetersKeepThePeaksUntilTheyAreTaken) {
  Pair p{std::vector<float>(kBlock, 0.1f), std::vector<float>(kBlock, 0.1f)};
  p.left[40] = -0.7f;
  p.right[127] = 0.4f;
  run(p);
  EXPECT_EQ(stage.takeLeftPeak(false), 0.7f);
  EXPECT_EQ(stage.takeLeftPeak(true), 0.7f);
  EXPECT_EQ(stage.takeLeftPeak(false), 0.0f);
  EXPECT_EQ(stage.takeRightPeak(true), 0.4f);
}

TEST_F(InputStageTest, BlocksOfAnyLengthAndAfterABiggerPrepareStayFinite) {
  stage.setGate(true);
  for (int32_t block : {1, 37, 128, 1000}) {
    Pair p = noisePair(4000, 0.5f, unsigned(block));
    run(p, block);
    for (size_t i = 0; i < p.left.size(); ++i) ASSERT_TRUE(std::isfinite(p.left[i]) && std::isfinite(p.right[i]));
  }
  // A block size above the rack's: every fade is still at least one block.
  stage.prepare(kRate, 1 << 16, 1);
  EXPECT_GE(stage.gateFade().count, 1);
  EXPECT_GT(stage.gateFade().step, 0.0f);
  EXPECT_GE(stage.matrix().rampBlocks, 1);
  EXPECT_GE(stage.noiseReduction().learnLength(), 1);
  stage.setGate(false);
  Pair p = noisePair(size_t(1) << 16, 0.5f, 9);
  run(p, 1 << 16);
  run(p, 1 << 16);
  EXPECT_FALSE(stage.gateActive());
  EXPECT_GE(stage.gateFade().current, 0.0f);
}

TEST_F(InputStageTest, ProcessingAndParameterEditsNeverAllocate) {
  const Pair in = noisePair(kBlock, 0.2f, 5);
  Pair p = in;
  ampora::test::ScopedAllocationCounter counter;
  for (int block = 0; block < 500; ++block) {
    if (block == 10) stage.setGate(true);
    if (block == 20) stage.learnThreshold(true);
    if (block == 30) stage.setAmp(0.7f);
    if (block == 40) stage.setLeftChannelOn(false);
    if (block == 450) stage.setGate(false);
    std::copy(in.left.begin(), in.left.end(), p.left.begin());
    std::copy(in.right.begin(), in.right.end(), p.right.begin());
    stage.process(p.left.data(), p.right.data(), kBlock);
    stage.advanceBlock();
    (void)stage.getThreshold();
    (void)stage.displayGateLamp();
    (void)stage.takeLeftPeak(true);
  }
  EXPECT_EQ(counter.allocations(), 0u);
}

TEST_F(InputStageTest, ReadOutsFromTheEditorThreadDuringProcessing) {
  // The audio thread processes and takes every parameter change (as the
  // rack's parameter queue delivers them); the editor's thread polls the
  // read-outs meanwhile. Run under ThreadSanitizer this shows the read-outs
  // are safe without a lock.
  std::atomic<bool> done{false};
  std::thread editor([&] {
    bool finite = true;
    int learning = 0;
    while (!done.load()) {
      for (float v : {stage.getAmp(), stage.displayGateLamp(), stage.takeLeftPeak(true), stage.takeRightPeak(false),
                      stage.getThreshold()})
        finite = finite && std::isfinite(v) && v >= 0.0f;
      learning += stage.getLearnButtonState() ? 1 : 0;
      learning += stage.isLeftChannelOn() ? 1 : 0;
    }
    EXPECT_TRUE(finite);
    EXPECT_GE(learning, 0);
  });
  const Pair in = noisePair(kBlock, 0.2f, 6);
  for (int block = 0; block < 3000; ++block) {
    if (block % 200 == 0) stage.setGate(block % 400 == 0);
    if (block % 500 == 100) stage.learnThreshold(true);
    if (block % 300 == 50) stage.setAmp(float(block % 7) / 7.0f);
    Pair p = in;
    stage.process(p.left.data(), p.right.data(), kBlock);
    stage.advanceBlock();
  }
  done.store(true);
  editor.join();
}
