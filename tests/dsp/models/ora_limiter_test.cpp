#include "dsp/models/ora_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "dsp/coefficients/ora_limiter_coefficients.h"
#include "support/alloc_counter.h"

using VL::DSP::EffectBase;
using VL::DSP::OraLimiter;

namespace {

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The output stage's limiter: Limit 0.49999, Hold 0, Release 0.5, running.
class OutputLimiterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(limiter.initialize());
    limiter.setParamLimit(0.49999f);
    limiter.setParamHold(0.0f);
    limiter.setParamRelease(0.5f);
    limiter.prepare(kRate, kBlock, 1);
    limiter.activate(false);
  }
  void TearDown() override { limiter.release(); }

  // One block of a 1 kHz sine of `amplitude` (phase carried across blocks)
  // through the limiter, then the block step. Returns the output's peak.
  float sineBlock(float amplitude) {
    std::vector<float> l(kBlock), r(kBlock);
    for (int32_t i = 0; i < kBlock; ++i, ++phase) {
      l[size_t(i)] = amplitude * float(std::sin(2.0 * M_PI * 1000.0 * double(phase) / kRate));
      r[size_t(i)] = -0.5f * l[size_t(i)];
    }
    limiter.processStereo(l.data(), r.data(), kBlock);
    limiter.advanceBypassFade();
    float peak = 0.0f;
    for (int32_t i = 0; i < kBlock; ++i) peak = std::max({peak, std::fabs(l[size_t(i)]), std::fabs(r[size_t(i)])});
    return peak;
  }

  OraLimiter limiter;
  int64_t phase = 0;
};

}  // namespace

TEST(OraLimiterCoefficients, ScalesFollowTheExponentialTable) {
  using namespace VL::DSP;
  struct {
    float limit, level;
  } limits[] = {{0.0f, 0.01f}, {0.25f, 0.1f}, {0.5f, 1.0f}, {0.49999f, 0.999907f}, {1.0f, 100.0f}};
  for (const auto& c : limits) {
    EXPECT_NEAR(oraLimiterLimitLevel(c.limit), c.level, c.level * 2e-5f) << c.limit;
    EXPECT_FLOAT_EQ(oraLimiterKneeLevel(oraLimiterLimitLevel(c.limit)), 0.7f * oraLimiterLimitLevel(c.limit));
  }
  // Hold in whole blocks of 128 at 88.2 kHz: 0.1 s is 69 blocks, 30 s 20672;
  // never less than one block, and a block rate that is not usable gives 1.
  const float bps = kRate / kBlock;
  EXPECT_EQ(oraLimiterHoldBlocks(0.0f, bps), 69);
  EXPECT_NEAR(oraLimiterHoldBlocks(1.0f, bps), 20672, 2);
  EXPECT_EQ(oraLimiterHoldBlocks(0.0f, 1.0f), 1);
  for (float bad : {0.0f, -bps, kNaN, -kInf}) EXPECT_EQ(oraLimiterHoldBlocks(0.5f, bad), 1) << bad;
  EXPECT_EQ(oraLimiterHoldBlocks(1.0f, kInf), INT32_MAX);
  // Release: 1 + 10 / fs at 0, 1 + 1 / fs at 0.5, 1 + 0.1 / fs at 1.
  struct {
    float release, perSecond;
  } releases[] = {{0.0f, 10.0f}, {0.5f, 1.0f}, {1.0f, 0.1f}};
  // (The factor is a float: within one step of 1 + r / fs.)
  for (const auto& c : releases)
    EXPECT_NEAR(double(oraLimiterReleaseFactor(c.release, kRate)), 1.0 + c.perSecond / double(kRate), 1.2e-7);
  for (float bad : {0.0f, -kRate, kNaN, kInf}) EXPECT_TRUE(std::isfinite(oraLimiterReleaseFactor(0.5f, bad))) << bad;
  // Volume: -20 dB .. +20 dB.
  EXPECT_NEAR(oraLimiterVolumeGain(0.0f), 0.1f, 2e-6f);
  EXPECT_NEAR(oraLimiterVolumeGain(0.5f), 1.0f, 2e-5f);
  EXPECT_NEAR(oraLimiterVolumeGain(1.0f), 10.0f, 2e-4f);
}

TEST(OraLimiter, AFreshLimiterLimitsWhereItsLimitSays) {
  OraLimiter limiter;
  ASSERT_TRUE(limiter.initialize());
  limiter.prepare(kRate, kBlock, 1);
  limiter.activate(false);
  // Limit 0.5: 0 dB, the knee at 0.7.
  EXPECT_FLOAT_EQ(limiter.coefficients().limitLevel, 1.0f);
  EXPECT_FLOAT_EQ(limiter.coefficients().kneeLevel, 0.7f);
  std::vector<float> l(kBlock, 2.0f), r(kBlock, -3.0f);
  limiter.processStereo(l.data(), r.data(), kBlock);
  EXPECT_NEAR(r[0], -1.0f, 1e-6f);
  EXPECT_NEAR(l[0], 2.0f / 3.0f, 1e-6f);
  limiter.release();
}

TEST_F(OutputLimiterTest, ABurstAt12DbNeverLeavesAboveTheLimit) {
  EXPECT_NEAR(limiter.coefficients().limitLevel, 0.99991f, 1e-5f);
  EXPECT_EQ(limiter.coefficients().holdBlocks, 69);
  EXPECT_NEAR(limiter.coefficients().releaseFactor, 1.0f + 1.0f / kRate, 1e-7f);
  const float burst = std::pow(10.0f, 12.0f / 20.0f);
  for (int block = 0; block < 200; ++block) {
    EXPECT_LE(sineBlock(burst), 0.99991f) << block;
    EXPECT_GE(limiter.currentGain(), 1e-6f);
    EXPECT_EQ(limiter.displayLimitingLamp(), 1.0f);
  }
  // The gain settled near limit / burst.
  EXPECT_NEAR(limiter.currentGain(), 0.99991f / burst, 1e-3f);

  // An input no gain can bring down to the limit: the gain stops at 1e-6.
  std::vector<float> l(kBlock, 1e9f), r(kBlock, -1e9f);
  limiter.processStereo(l.data(), r.data(), kBlock);
  EXPECT_EQ(limiter.currentGain(), 1e-6f);
  EXPECT_EQ(limiter.kernelState().gain, 1e-6f);
}

TEST_F(OutputLimiterTest, TheGainHoldsForTheHoldTimeThenRecoversPerSample) {
  const float burst = std::pow(10.0f, 12.0f / 20.0f);
  for (int block = 0; block < 20; ++block) sineBlock(burst);
  const float held = limiter.currentGain();
  ASSERT_LT(held, 0.3f);
  // 69 blocks after the block of the last peak keep the gain; then it
  // recovers by the release factor (1 + 1 / fs as a float) every sample.
  for (int block = 1; block <= 69; ++block) {
    sineBlock(0.0f);
    ASSERT_EQ(limiter.currentGain(), held) << block;
  }
  const float factor = limiter.coefficients().releaseFactor;
  EXPECT_NEAR(double(factor), 1.0 + 1.0 / double(kRate), 1.2e-7);
  float expected = held;
  int recovering = 0;
  while (limiter.currentGain() < 1.0f && recovering < 20000) {
    sineBlock(0.0f);
    for (int32_t i = 0; i < kBlock; ++i) expected = std::min(expected * factor, 1.0f);
    ASSERT_EQ(limiter.currentGain(), expected) << recovering;
    ++recovering;
  }
  EXPECT_EQ(limiter.currentGain(), 1.0f);
  EXPECT_EQ(limiter.displayLimitingLamp(), 0.0f);
  // About ln(1 / held) x fs samples of recovery.
  EXPECT_NEAR(recovering, std::log(1.0 / held) * kRate / kBlock, 2.0);
  // The hold count rests instead of running down for ever.
  for (int block = 0; block < 10; ++block) sineBlock(0.0f);
  EXPECT_EQ(limiter.kernelState().holdCounter, -1);
}

TEST_F(OutputLimiterTest, SwitchedOffItFadesToTheDrySignalAndOnAgainItStartsAfresh) {
  const float burst = 4.0f;
  for (int block = 0; block < 10; ++block) sineBlock(burst);
  ASSERT_LT(limiter.currentGain(), 0.5f);

  // Off with fade: the mix moves from limited to dry over 14 blocks, then
  // the limiter is off and passes the input.
  limiter.deactivate(true);
  EXPECT_EQ(limiter.state(), EffectBase::FadingOut);
  std::vector<float> peaks;
  for (int block = 0; block < 20 && limiter.isProcessing(); ++block) peaks.push_back(sineBlock(burst));
  EXPECT_EQ(peaks.size(), 15u);  // the step that takes the target, then 14 blocks of fade
  for (size_t i = 1; i < peaks.size(); ++i) EXPECT_GT(peaks[i], peaks[i - 1]) << i;
  EXPECT_EQ(limiter.state(), EffectBase::Off);
  EXPECT_EQ(limiter.displayLimitingLamp(), 0.0f);
  EXPECT_NEAR(sineBlock(burst), burst, 0.01f);

  // On again: the owner resets it first, so no old gain or hold remains.
  limiter.reset();
  EXPECT_EQ(limiter.kernelState().gain, 1.0f);
  EXPECT_EQ(limiter.kernelState().holdCounter, 0);
  EXPECT_EQ(limiter.kernelState().recovery, 1.0f);
  limiter.activate(false);
  std::vector<float> l(kBlock, 0.5f), r(kBlock, 0.5f);
  limiter.processStereo(l.data(), r.data(), kBlock);
  EXPECT_EQ(l[0], 0.5f);  // below the knee: untouched
  EXPECT_LE(sineBlock(burst), 0.99991f);
}

TEST_F(OutputLimiterTest, VolumeRampsTheInputGainWhileActive) {
  limiter.setParamVolume(0.25f);  // -10 dB
  std::vector<float> l(kBlock, 0.5f), r(kBlock, 0.5f);
  limiter.advanceBypassFade();
  for (int block = 0; block < 14; ++block) {
    std::fill(l.begin(), l.end(), 0.5f);
    std::fill(r.begin(), r.end(), 0.5f);
    limiter.processStereo(l.data(), r.data(), kBlock);
    limiter.advanceBypassFade();
  }
  EXPECT_NEAR(l[kBlock - 1], 0.5f * std::pow(10.0f, -0.5f), 1e-4f);
  // Off, the volume is only stored; activation applies it at once.
  limiter.deactivate(false);
  limiter.setParamVolume(1.0f);
  EXPECT_EQ(limiter.ramp().target[0], 1.0f);
  limiter.activate(false);
  EXPECT_NEAR(limiter.ramp().current[0], 10.0f, 2e-4f);
}

TEST(OraLimiter, BadValuesNeverReachTheCoefficients) {
  OraLimiter limiter;
  ASSERT_TRUE(limiter.initialize());
  limiter.prepare(kRate, kBlock, 1);
  limiter.activate(false);
  limiter.setParamLimit(0.3f);
  limiter.setParamLimit(kNaN);
  EXPECT_EQ(limiter.getParamLimit(), 0.3f);
  struct {
    float in, kept;
  } cases[] = {{kInf, 1.0f}, {-kInf, 0.0f}, {7.0f, 1.0f}, {-2.0f, 0.0f}};
  for (const auto& c : cases) {
    limiter.setParamLimit(c.in);
    limiter.setParamHold(c.in);
    limiter.setParamRelease(c.in);
    limiter.setParamVolume(c.in);
    EXPECT_EQ(limiter.getParamLimit(), c.kept);
    EXPECT_EQ(limiter.getParamHold(), c.kept);
    EXPECT_EQ(limiter.getParamRelease(), c.kept);
    EXPECT_EQ(limiter.getParamVolume(), c.kept);
    const auto& k = limiter.coefficients();
    EXPECT_TRUE(std::isfinite(k.limitLevel) && std::isfinite(k.kneeLevel) && std::isfinite(k.releaseFactor));
    EXPECT_GE(k.holdBlocks, 1);
  }
  // Rates and block sizes the rack never uses: finite settings, ramps and
  // holds of at least one block.
  struct {
    float rate;
    int32_t block;
  } setups[] = {{kRate, 1 << 20}, {kRate, 0}, {0.0f, kBlock}, {-kRate, kBlock}, {kInf, kBlock}, {1e9f, 1}};
  for (const auto& s : setups) {
    limiter.prepare(s.rate, s.block, 1);
    EXPECT_GE(limiter.ramp().rampBlocks, 1) << s.rate << " " << s.block;
    EXPECT_GE(limiter.coefficients().holdBlocks, 1);
    EXPECT_TRUE(std::isfinite(limiter.coefficients().releaseFactor));
    std::vector<float> l(kBlock, 3.0f), r(kBlock, -3.0f);
    limiter.processStereo(l.data(), r.data(), kBlock);
    limiter.advanceBypassFade();
    for (float v : l) EXPECT_TRUE(std::isfinite(v));
  }
  limiter.release();
}

TEST(OraLimiter, OffItPassesTheInputAndProcessingNeverAllocates) {
  OraLimiter limiter;
  ASSERT_TRUE(limiter.initialize());
  limiter.prepare(kRate, kBlock, 1);
  std::vector<float> inL(kBlock, 5.0f), inR(kBlock, -5.0f), outL(kBlock), outR(kBlock);
  float* in[2] = {inL.data(), inR.data()};
  float* out[2] = {outL.data(), outR.data()};
  limiter.process(in, out, kBlock);
  EXPECT_EQ(outL, inL);
  EXPECT_EQ(outR, inR);

  ampora::test::ScopedAllocationCounter counter;
  limiter.activate(true);
  for (int block = 0; block < 100; ++block) {
    if (block == 30) limiter.setParamVolume(0.7f);
    if (block == 40) limiter.setParamRelease(0.2f);
    if (block == 60) limiter.deactivate(true);
    limiter.process(in, out, kBlock);
    limiter.advanceBypassFade();
    (void)limiter.displayLimitingLamp();
  }
  EXPECT_EQ(counter.allocations(), 0u);
  limiter.release();
}
