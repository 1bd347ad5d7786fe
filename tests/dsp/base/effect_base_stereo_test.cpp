#include "dsp/base/effect_base_stereo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "support/alloc_counter.h"

using VL::DSP::EffectBase;
using VL::DSP::EffectBaseStereo;
using VL::DSP::ParameterRamp;

namespace {

// Buffers test models hold from a store outside their images (a model's
// delay lines live in its owner's resources, so its images share none);
// counted so that a leak shows.
int gLiveBuffers = 0;

// A mono model in the shape of the amplifiers: sums its two inputs to
// mono, "processes" it unchanged, crossfades with the dry mono input by
// lane 3 of its ramp (the bypass gain) and writes the result to both
// outputs. It takes a buffer in its initialisation, as models with delay
// lines do, and can be told to fail there.
class PassThroughModel : public EffectBase {
 public:
  using CopiedAsImage = PassThroughModel;

  enum class Failure { None, Refuse, Throw };
  Failure failure = Failure::None;
  bool holdsBuffer = false;
  int64_t processCalls = 0;
  ParameterRamp<4> ramp;

  PassThroughModel() = default;
  // A copy keeps its own buffer (none until it is initialised): what a
  // model owns is never shared by an image of it.
  PassThroughModel(const PassThroughModel& other) noexcept
      : EffectBase(other), failure(other.failure), processCalls(other.processCalls), ramp(other.ramp) {}
  PassThroughModel& operator=(const PassThroughModel& other) noexcept {
    EffectBase::operator=(other);
    failure = other.failure;
    processCalls = other.processCalls;
    ramp = other.ramp;
    return *this;
  }
  ~PassThroughModel() override = default;

  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
    ++processCalls;
    for (int32_t i = 0; i < frames; ++i) {
      ramp.addIncrements();
      const float dry = (inputs[0][i] + inputs[1][i]) * 0.5f;
      const float wet = dry;
      const float out = dry + ramp.current[3] * (wet - dry);
      outputs[0][i] = out;
      outputs[1][i] = out;
    }
  }
  void advanceBypassFade() noexcept { EffectBase::advanceBypassFade(ramp); }

 protected:
  bool onInitialize() override {
    holdsBuffer = true;
    ++gLiveBuffers;
    if (failure == Failure::Throw) throw std::bad_alloc();
    return failure == Failure::None;
  }
  void onRelease() override {
    if (holdsBuffer) --gLiveBuffers;
    holdsBuffer = false;
  }
  void onPrepare(float rate, int32_t blockSize, int32_t) override { ramp.setRampLength(rate, blockSize); }
  void onReset() override {}
  void onActivate(bool fade) noexcept override { ramp.applyBypassGain(3, 1.0f, fade); }
  void onDeactivate(bool fade) noexcept override { ramp.applyBypassGain(3, 0.0f, fade); }
};

using Pair = EffectBaseStereo<PassThroughModel>;
static_assert(VL::DSP::isImageCopyable<Pair>);

constexpr int32_t kFrames = 128;

// Four channels processed in place, refilled with a fixed signal before
// every block: left pair (L, R) and right pair (R, R).
struct Channels {
  std::array<std::vector<float>, 4> data;
  float* pointers[4];
  Channels() {
    for (int c = 0; c < 4; ++c) {
      data[c].resize(kFrames);
      pointers[c] = data[c].data();
    }
  }
  static float left(int32_t i) { return 0.5f + 0.001f * float(i); }
  static float right(int32_t i) { return -0.25f - 0.002f * float(i); }
  void fill() {
    for (int32_t i = 0; i < kFrames; ++i) {
      data[0][size_t(i)] = left(i);
      data[1][size_t(i)] = right(i);
      data[2][size_t(i)] = right(i);
      data[3][size_t(i)] = right(i);
    }
  }
};

void runBlock(Pair& pair, Channels& ch) {
  ch.fill();
  pair.process(ch.pointers, ch.pointers, kFrames);
  pair.advanceBlock();
}

class EffectBaseStereoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pair.initialize());
    pair.prepare(88200.0f, kFrames, 1);
    pair.activate(false);
  }
  void TearDown() override { pair.release(); }

  Pair pair;
  Channels ch;
};

TEST_F(EffectBaseStereoTest, SwitchingStereoOnFadesTheRightSideInOverTheRampAndEndsAtOne) {
  runBlock(pair, ch);
  EXPECT_EQ(pair.right().state(), EffectBase::Off);
  EXPECT_EQ(pair.gainRamp().rampBlocks, 14);

  pair.setStereo(true);
  EXPECT_TRUE(pair.stereo());
  EXPECT_EQ(pair.state(), EffectBase::Active);
  EXPECT_EQ(pair.right().state(), EffectBase::Active);
  // The block after the switch still plays the right side at gain 0; the
  // ramp starts at its end and lands 14 blocks later.
  std::vector<float> gains;  // right output / right input at every frame
  for (int block = 0; block < 17; ++block) {
    runBlock(pair, ch);
    for (int32_t i = 0; i < kFrames; ++i) gains.push_back(ch.data[2][size_t(i)] / Channels::right(i));
  }
  for (int32_t i = 0; i < kFrames; ++i) ASSERT_EQ(gains[size_t(i)], 0.0f) << i;
  for (size_t i = kFrames + 1; i < 15u * kFrames; ++i) ASSERT_GT(gains[i], gains[i - 1]) << i;
  EXPECT_NEAR(gains[15 * kFrames - 1], 1.0f, 1e-4f);
  for (size_t i = 15 * kFrames; i < gains.size(); ++i) ASSERT_FLOAT_EQ(gains[i], 1.0f) << i;
  EXPECT_EQ(pair.gainRamp().current[0], 1.0f);
  EXPECT_EQ(pair.gainRamp().rampState, ParameterRamp<4>::kIdle);
  // Both sides play: the left model on the left pair, the right on the
  // right pair.
  for (int32_t i = 0; i < kFrames; ++i) {
    ASSERT_FLOAT_EQ(ch.data[0][size_t(i)], (Channels::left(i) + Channels::right(i)) * 0.5f);
    ASSERT_FLOAT_EQ(ch.data[3][size_t(i)], Channels::right(i));
  }
}

TEST_F(EffectBaseStereoTest, SwitchingStereoOffStopsTheRightModelOnceItsGainIsZero) {
  pair.setStereo(true);
  for (int block = 0; block < 20; ++block) runBlock(pair, ch);

  pair.setStereo(false);
  // The right model runs on, unfaded, while the gain falls.
  int blocks = 0;
  while (pair.right().isProcessing() && blocks < 100) {
    EXPECT_EQ(pair.right().state(), EffectBase::Active);
    EXPECT_EQ(pair.right().ramp.current[3], 1.0f);
    runBlock(pair, ch);
    ++blocks;
  }
  EXPECT_EQ(blocks, 15);  // the switch's own block, then the 14 of the gain ramp
  EXPECT_EQ(pair.gainRamp().current[0], 0.0f);
  EXPECT_EQ(pair.state(), EffectBase::Active);

  const int64_t rightCalls = pair.right().processCalls;
  const int64_t leftCalls = pair.left().processCalls;
  for (int block = 0; block < 10; ++block) {
    runBlock(pair, ch);
    for (int32_t i = 0; i < kFrames; ++i) {
      // The left model on (L + R) / 2; the right pair is left as it was.
      ASSERT_FLOAT_EQ(ch.data[0][size_t(i)], (Channels::left(i) + Channels::right(i)) * 0.5f);
      ASSERT_FLOAT_EQ(ch.data[1][size_t(i)], (Channels::left(i) + Channels::right(i)) * 0.5f);
      ASSERT_EQ(ch.data[2][size_t(i)], Channels::right(i));
    }
  }
  EXPECT_EQ(pair.right().processCalls, rightCalls);
  EXPECT_EQ(pair.left().processCalls, leftCalls + 10);
}

// The stereo amplifier's routing on its four channels, frame by frame,
// with g the stereo gain of the frame: the left model processes the left
// input moved toward the mono sum by 1 - g, the right model the right
// input; left output = left result A, right output = g x right result +
// (1 - g) x A. In mono (right model stopped) both outputs are the left
// model's result on the mono sum.
TEST_F(EffectBaseStereoTest, TheAmplifierRoutingFollowsTheStereoGainInBothDirections) {
  std::array<std::vector<float>, 4> data;
  float* channels[4];
  for (int c = 0; c < 4; ++c) {
    data[size_t(c)].assign(kFrames, 0.0f);
    channels[c] = data[size_t(c)].data();
  }
  int switched = 0;
  for (int block = 0; block < 60; ++block) {
    if (block == 5) pair.setStereo(true);
    if (block == 30) pair.setStereo(false);
    const bool routed = pair.right().isProcessing();
    float g = pair.gainRamp().current[0];
    const float step = pair.gainRamp().increment[0];
    for (int32_t i = 0; i < kFrames; ++i) {
      data[0][size_t(i)] = Channels::left(i);
      data[1][size_t(i)] = Channels::right(i);
    }
    pair.processAmplifier(channels, kFrames);
    pair.advanceBlock();
    for (int32_t i = 0; i < kFrames; ++i) {
      const float l = Channels::left(i), r = Channels::right(i);
      if (!routed) {
        ASSERT_EQ(data[0][size_t(i)], (l + r) * 0.5f) << block << " " << i;
        ASSERT_EQ(data[1][size_t(i)], (l + r) * 0.5f) << block << " " << i;
        continue;
      }
      g += step;
      const float a = (l + (l + (1.0f - g) * (r - l))) * 0.5f;
      ASSERT_EQ(data[0][size_t(i)], a) << block << " " << i;
      ASSERT_NEAR(data[1][size_t(i)], g * r + (1.0f - g) * a, 1e-6f) << block << " " << i;
    }
    if (routed) ++switched;
  }
  // Routed from the switch on (block 5) to the end of the gain's fall
  // after the switch off (block 30, then 14 blocks).
  EXPECT_EQ(switched, 30 - 5 + 15);
  EXPECT_EQ(pair.right().state(), EffectBase::Off);
}

TEST_F(EffectBaseStereoTest, ThePairFadesOutWithItsModelsAndNeverAllocatesInItsBlockLoop) {
  pair.setStereo(true);
  {
    ampora::test::ScopedAllocationCounter counter;
    for (int block = 0; block < 20; ++block) runBlock(pair, ch);
    pair.deactivate(true);
    for (int block = 0; block < 14; ++block) {
      runBlock(pair, ch);
      EXPECT_EQ(pair.state(), EffectBase::FadingOut) << block;
    }
    runBlock(pair, ch);
    EXPECT_EQ(counter.allocations(), 0u);
  }
  EXPECT_EQ(pair.state(), EffectBase::Off);
  EXPECT_EQ(pair.left().state(), EffectBase::Off);
  EXPECT_EQ(pair.right().state(), EffectBase::Off);
}

TEST_F(EffectBaseStereoTest, StereoChosenWhileOffStartsTheRightModelWithTheNextActivation) {
  pair.deactivate(false);
  pair.setStereo(true);
  EXPECT_EQ(pair.right().state(), EffectBase::Off);
  pair.activate(false);
  EXPECT_EQ(pair.right().state(), EffectBase::Active);
  EXPECT_EQ(pair.left().state(), EffectBase::Active);
  // The models were activated without fade: every lane on its target.
  EXPECT_EQ(pair.right().ramp.current[3], 1.0f);
  pair.setStereo(true);  // no change: nothing happens
  EXPECT_EQ(pair.gainRamp().rampState, ParameterRamp<4>::kRequested);
}

// A mono model with state: a one-pole low-pass of the mono sum (its reset
// clears the state), crossfaded with the dry sum by its bypass lane like
// the pass-through model. A reset in the middle of a sine is a step.
class LagModel : public EffectBase {
 public:
  using CopiedAsImage = LagModel;

  ParameterRamp<4> ramp;
  float lag = 0.0f;

  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
    for (int32_t i = 0; i < frames; ++i) {
      ramp.addIncrements();
      const float dry = (inputs[0][i] + inputs[1][i]) * 0.5f;
      lag += 0.05f * (dry - lag);
      const float out = dry + ramp.current[3] * (lag - dry);
      outputs[0][i] = out;
      outputs[1][i] = out;
    }
  }
  void advanceBypassFade() noexcept { EffectBase::advanceBypassFade(ramp); }

 protected:
  bool onInitialize() override { return true; }
  void onRelease() override {}
  void onPrepare(float rate, int32_t blockSize, int32_t) override { ramp.setRampLength(rate, blockSize); }
  void onReset() override { lag = 0.0f; }
  void onActivate(bool fade) noexcept override { ramp.applyBypassGain(3, 1.0f, fade); }
  void onDeactivate(bool fade) noexcept override { ramp.applyBypassGain(3, 0.0f, fade); }
};

using LagPair = EffectBaseStereo<LagModel>;

// The largest sample-to-sample step of a signal.
float largestStep(const std::vector<float>& x) {
  float step = 0.0f;
  for (size_t i = 1; i < x.size(); ++i) step = std::max(step, std::fabs(x[i] - x[i - 1]));
  return step;
}

// A sustained sine on both inputs of two pairs, one switched to stereo at
// block 20 and back at block 60, the other left in mono: the switched pair's
// left output is the unswitched one's, sample for sample (its model runs
// on untouched), and its right output moves without a step larger than
// the sine's own. Through the block loop of a pair of effects and through
// the amplifier's routing.
TEST(EffectBaseStereoSwitchTest, SwitchingStereoLeavesTheLeftModelRunningAndNeitherOutputSteps) {
  for (const bool amplifier : {false, true}) {
    SCOPED_TRACE(amplifier ? "amplifier routing" : "block loop");
    LagPair switched, unswitched;
    for (LagPair* pair : {&switched, &unswitched}) {
      ASSERT_TRUE(pair->initialize());
      pair->prepare(88200.0f, kFrames, 1);
      pair->activate(false);
    }
    std::vector<float> left[2], right[2];
    for (int block = 0; block < 100; ++block) {
      if (block == 20) switched.setStereo(true);
      if (block == 60) switched.setStereo(false);
      for (int p = 0; p < 2; ++p) {
        LagPair& pair = p == 0 ? switched : unswitched;
        std::array<std::vector<float>, 4> data;
        float* channels[4];
        for (int c = 0; c < 4; ++c) {
          data[size_t(c)].resize(kFrames);
          channels[c] = data[size_t(c)].data();
          for (int32_t i = 0; i < kFrames; ++i)
            data[size_t(c)][size_t(i)] =
                0.5f * std::sin(2.0f * 3.14159265f * 441.0f * float(block * kFrames + i) / 88200.0f);
        }
        if (amplifier)
          pair.processAmplifier(channels, kFrames);
        else
          pair.process(channels, channels, kFrames);
        pair.advanceBlock();
        left[p].insert(left[p].end(), data[0].begin(), data[0].end());
        // The block loop's right output is its own pair, played while the
        // right model runs (from the switch on to 15 blocks after the
        // switch off).
        const int rightChannel = amplifier ? 1 : 2;
        if (amplifier || (block >= 20 && block < 75))
          right[p].insert(right[p].end(), data[size_t(rightChannel)].begin(), data[size_t(rightChannel)].end());
      }
    }
    ASSERT_EQ(left[0].size(), left[1].size());
    for (size_t i = 0; i < left[0].size(); ++i) ASSERT_EQ(left[0][i], left[1][i]) << "frame " << i;
    const float reference = largestStep(left[1]);
    EXPECT_GT(reference, 0.01f);
    EXPECT_LE(largestStep(right[0]), 2.0f * reference);
    EXPECT_EQ(switched.right().state(), EffectBase::Off) << "the right model stops once its gain has landed";
    switched.release();
    unswitched.release();
  }
}

TEST(EffectBaseStereoFailureTest, AModelThatFailsToInitialiseFailsThePairAndLeavesNothingBehind) {
  const struct {
    const char* name;
    bool leftFails;
    PassThroughModel::Failure failure;
  } cases[] = {{"left refuses", true, PassThroughModel::Failure::Refuse},
               {"left throws", true, PassThroughModel::Failure::Throw},
               {"right refuses", false, PassThroughModel::Failure::Refuse},
               {"right throws", false, PassThroughModel::Failure::Throw}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pair = std::make_unique<Pair>();
    (c.leftFails ? pair->left() : pair->right()).failure = c.failure;
    EXPECT_FALSE(pair->initialize());
    EXPECT_FALSE(pair->modelsReady());
    EXPECT_EQ(gLiveBuffers, 0);
    EXPECT_EQ(pair->left().initState(), EffectBase::Uninitialised);
    EXPECT_EQ(pair->right().initState(), EffectBase::Uninitialised);
    // A failed pair runs nothing, whatever its owner asks.
    pair->prepare(88200.0f, kFrames, 1);
    pair->activate(false);
    Channels ch;
    runBlock(*pair, ch);
    EXPECT_EQ(pair->left().processCalls, 0);
    EXPECT_EQ(pair->left().initState(), EffectBase::Uninitialised);
    pair->release();
    EXPECT_EQ(gLiveBuffers, 0);
  }
  // A pair that initialised frees both models' buffers on release.
  Pair good;
  ASSERT_TRUE(good.initialize());
  EXPECT_EQ(gLiveBuffers, 2);
  good.release();
  EXPECT_EQ(gLiveBuffers, 0);
}

}  // namespace
