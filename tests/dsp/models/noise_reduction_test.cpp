#include "dsp/models/noise_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/noise_reduction_coefficients.h"
#include "support/alloc_counter.h"

using VL::DSP::EffectBase;
using VL::DSP::NoiseReduction;
using VL::DSP::NoiseReductionCoefficients;
using VL::DSP::NoiseReductionKernel;

namespace {

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<float> noise(size_t n, float level, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-level, level);
  std::vector<float> v(n);
  for (float& x : v) x = d(rng);
  return v;
}

std::vector<float> sine(size_t n, double hz, float level) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = level * float(std::sin(2.0 * M_PI * hz * double(i) / kRate));
  return v;
}

// The engine step written again in double from its description, with the
// description's own approximations of log2, log10 and 2^y.
struct ReferenceEngine {
  double fs, S, H, D, c;
  double aL = 0, aR = 0, m1 = 0, m2 = 0, m3 = 0, G = 0, xL = 0, xR = 0, env = 0, o = 0, margin = 0;

  static double mantissaLog(double x, double a, double b, double perOctave) {
    int e = 0;
    const double mant = std::frexp(std::fabs(x), &e);  // 0.5 .. 1
    if (mant == 0.0) return perOctave * -127.0;
    const double m = mant * 2.0 - 1.0;
    return perOctave * double(e - 1) + (a - b * m) * m;
  }
  static double fastExp2(double y) {
    const double n = std::floor(y + 0.5);
    const double t = y - n;
    return ((0.248 * t + 0.708) * t + 1.0) * std::ldexp(1.0, int(n));
  }
  ReferenceEngine(double rate, double threshold, double hiss, double release) : fs(rate), D(hiss) {
    S = VL::DSP::exp2Lookup(float(1997.2627 - 896.9206 * threshold));
    H = (90.0 * threshold + 40.0 * hiss - 80.0) * 0.05;
    const double tau = VL::DSP::exp2Lookup(float(1080.4106 + 239.17882 * release));
    c = VL::DSP::exp2Lookup(float(1200.0 - 934.29224 / (tau * rate)));
  }
  double step(double& L, double& R) {
    const double tiny = 1e-18;
    const double d = S * std::max(std::fabs(L - aL), std::fabs(R - aR));
    aL += 1960.35 / fs * (L - aL) + tiny;
    aR += 1960.35 / fs * (R - aR) + tiny;
    const double log2c = mantissaLog(c, 1.34625, 0.346247, 1.0);
    const double l = o * fastExp2(log2c * (0.1 + 9.9 * margin));
    if (D > 0) {
      const double h = 12566.4 / fs;
      const double M = (L + R) / 2;
      const double u = M - m1;
      m1 += h * (M - m1) + tiny;
      const double m2old = m2, m3old = m3;
      m2 += h * (u - m2old) + tiny;
      m3 += h * ((u - m2old) - m3old) + tiny;
      const double v = u - m2old - m3old;
      double level = std::min(mantissaLog(v, 0.40526167, 0.10423073, 0.30103) - H, 0.0) + 2.0;
      level = std::max(level, G * fastExp2(-3.2059968 / fs));
      G = level + tiny;
      const double k = std::min((9500.0 * level + 1000.0) * 6.28319 / fs, 1.0);
      xL += k * (L - xL) + tiny;
      xR += k * (R - xR) + tiny;
      L = xL;
      R = xR;
    }
    env = std::max(std::min(d, 1.0), c * env) + tiny;
    const double next = l + std::min(std::max(env - l, 0.0), 0.002);
    o = next + tiny;
    margin = next - env + tiny;
    if (!(next > 1e-10)) return 0.0;
    if (next < 0.25) return 8 * next * next * next;
    if (next < 0.5) return 2 * next * next;
    return next;
  }
};

class NoiseReductionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nr.initialize());
    nr.prepare(kRate, kBlock, 1);
    nr.activate(false);
  }
  void TearDown() override { nr.release(); }
  // Blocks of a pair through the model, with the per-block learn step.
  void run(std::vector<float>& l, std::vector<float>& r) {
    for (size_t done = 0; done < l.size(); done += kBlock) {
      const int32_t n = int32_t(std::min<size_t>(kBlock, l.size() - done));
      float* ch[2] = {l.data() + done, r.data() + done};
      nr.process(ch, ch, n);
      nr.advanceLearnCountdown();
    }
  }
  NoiseReduction nr;
};

}  // namespace

TEST(NoiseReductionCoefficients, ThresholdReleaseAndFixedCoefficients) {
  using namespace VL::DSP;
  NoiseReductionCoefficients c;
  // Threshold 0: S = 10^4 (80 dB); 1: about 0.316 (-10 dB); learning level 1 / S.
  struct {
    float threshold, hiss, sensitivity, hissThreshold;
  } levels[] = {{0.0f, 0.0f, 1e4f, -4.0f}, {1.0f, 0.0f, 0.3162278f, 0.5f}, {0.5f, 1.0f, 56.23413f, 0.25f}};
  for (const auto& l : levels) {
    noiseReductionSetLevels(c, l.threshold, l.hiss);
    EXPECT_NEAR(c.sensitivity, l.sensitivity, l.sensitivity * 2e-5f) << l.threshold;
    EXPECT_FLOAT_EQ(c.learnLevel, 1.0f / c.sensitivity);
    EXPECT_NEAR(c.hissThreshold, l.hissThreshold, 1e-6f);
    EXPECT_EQ(c.hissAmount, l.hiss);
  }
  // Release: 0.25 s at 0, 4 s at 1, each a fall of 93.75 dB over its time.
  struct {
    float release, seconds;
  } releases[] = {{0.0f, 0.2512f}, {0.5f, 1.0f}, {1.0f, 3.981f}};
  for (const auto& r : releases) {
    EXPECT_NEAR(noiseReductionReleaseSeconds(r.release), r.seconds, 1e-3f);
    noiseReductionSetRelease(c, r.release, kRate);
    const double fallDb = 20.0 * std::log10(double(c.releaseFactor)) * double(r.seconds) * kRate;
    EXPECT_NEAR(fallDb, -93.75, 1.5) << r.release;
    // The logarithm is the mantissa polynomial's (which reads up to about a
    // sixth low this close to 1), not the exact one.
    EXPECT_NEAR(c.releaseLog2, ReferenceEngine::mantissaLog(c.releaseFactor, 1.34625, 0.346247, 1.0), 1e-6);
    EXPECT_NEAR(c.releaseLog2 / std::log2(double(c.releaseFactor)), 0.9, 0.1);
  }
  noiseReductionSetRate(c, kRate);
  EXPECT_FLOAT_EQ(c.detectorCoef, 1960.35f / kRate);
  EXPECT_FLOAT_EQ(c.hissBandCoef, 12566.4f / kRate);
  EXPECT_FLOAT_EQ(c.cornerFactor, 6.28319f / kRate);
  EXPECT_NEAR(c.hissHoldDecay, std::exp2(-3.2059968 / kRate), 1e-6);
  // One-poles stay stable at rates the rack never uses.
  for (float bad : {1000.0f, 0.0f, -kRate, kNaN, kInf}) {
    noiseReductionSetRate(c, bad);
    EXPECT_LE(c.detectorCoef, 1.0f) << bad;
    EXPECT_LE(c.hissBandCoef, 1.0f) << bad;
    EXPECT_TRUE(std::isfinite(c.cornerFactor) && std::isfinite(c.hissHoldDecay)) << bad;
  }
  // The learnt threshold puts 90 T - 80 dB on the peak's level.
  EXPECT_NEAR(noiseReductionLearntThreshold(0.1f), (80.0f - 20.0f) / 90.0f, 1e-5f);
  EXPECT_EQ(noiseReductionLearntThreshold(1e-6f), 0.0f);
  EXPECT_EQ(noiseReductionLearntThreshold(100.0f), 1.0f);
  EXPECT_EQ(noiseReductionLearntThreshold(kInf), 1.0f);
  EXPECT_EQ(noiseReductionLearntThreshold(kNaN), 0.0f);
}

TEST(NoiseReductionKernel, ShapingFollowsTheExpanderCurve) {
  using VL::DSP::noiseReductionShape;
  struct {
    float o, g;
  } cases[] = {{0.0f, 0.0f},  {1e-11f, 0.0f}, {0.1f, 0.008f}, {0.25f, 0.125f},
               {0.4f, 0.32f}, {0.5f, 0.5f},   {0.8f, 0.8f},   {1.0f, 1.0f}};
  for (const auto& c : cases) EXPECT_NEAR(noiseReductionShape(c.o), c.g, 1e-7f) << c.o;
  // Continuous at both joints.
  for (float joint : {0.25f, 0.5f})
    EXPECT_NEAR(noiseReductionShape(std::nextafter(joint, 0.0f)), noiseReductionShape(joint), 1e-6f) << joint;
  EXPECT_EQ(noiseReductionShape(kNaN), 0.0f);
}

TEST(NoiseReductionKernel, FastFunctionsStayCloseToTheirExactValues) {
  using namespace VL::DSP;
  for (float x : {1e-6f, 0.01f, 0.3f, 1.0f, 1.5f, 7.0f, 1000.0f}) {
    EXPECT_NEAR(noiseReductionFastLog2(x), std::log2(x), 0.01f) << x;
    EXPECT_NEAR(noiseReductionFastLog10(x), std::log10(x), 0.003f) << x;
    EXPECT_NEAR(noiseReductionFastLog10(-x), std::log10(x), 0.003f) << x;
  }
  EXPECT_NEAR(noiseReductionFastLog10(0.0f), -38.23f, 0.01f);
  for (float y : {-20.0f, -3.3f, -0.5f, -1e-4f, 0.0f, 0.49f, 5.2f})
    EXPECT_NEAR(noiseReductionFastExp2(y) / std::exp2(y), 1.0f, 0.005f) << y;
  EXPECT_EQ(noiseReductionFastExp2(-200.0f), 0.0f);
  EXPECT_EQ(noiseReductionFastExp2(kNaN), 0.0f);
  EXPECT_TRUE(std::isfinite(noiseReductionFastExp2(kInf)));
}

TEST(NoiseReductionKernel, MatchesAReferenceInDouble) {
  struct {
    float threshold, hiss, release, level;
  } cases[] = {{0.3f, 0.6f, 0.2f, 0.3f}, {0.8f, 0.0f, 0.9f, 0.05f}, {0.1f, 1.0f, 0.5f, 0.001f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.threshold);
    const NoiseReductionCoefficients k = VL::DSP::noiseReductionCoefficients(c.threshold, c.hiss, c.release, kRate);
    NoiseReductionKernel kernel;
    ReferenceEngine ref(kRate, c.threshold, c.hiss, c.release);
    // Noise bursts and gaps, so the gate opens and closes.
    std::vector<float> l = noise(20000, c.level, 3), r = noise(20000, c.level, 4);
    for (size_t i = 0; i < l.size(); ++i)
      if ((i / 2500) % 2 == 1) l[i] = r[i] = l[i] * 1e-3f;
    double worst = 0.0;
    for (size_t i = 0; i < l.size(); ++i) {
      float fl = l[i], fr = r[i];
      const float g = kernel.processSample(k, fl, fr);
      double dl = l[i], dr = r[i];
      const double rg = ref.step(dl, dr);
      worst = std::max({worst, std::fabs(g * fl - rg * dl), std::fabs(g * fr - rg * dr)});
    }
    EXPECT_LT(worst, 1e-4 * c.level + 1e-7);
  }
}

TEST_F(NoiseReductionTest, ASteadyInputOpensTheGainWithinFiveHundredFrames) {
  nr.setParamThreshold(0.5f);
  std::vector<float> l = sine(1000, 1000.0, 0.1f), r = l;
  std::vector<float> gains;
  for (size_t i = 0; i < l.size(); ++i) {
    float fl = l[i], fr = r[i];
    gains.push_back(nr.processFrame(fl, fr));
  }
  // The gain rises by at most 0.002 a frame (a little more where the release
  // curve lifts it): still far from open after 100 frames, open by 500.
  EXPECT_LT(nr.kernelState().gain, 1.01f);
  EXPECT_LT(gains[99], 0.2f);
  EXPECT_GT(gains[499], 0.99f);
  for (size_t i = 1; i < 300; ++i) EXPECT_GE(gains[i], gains[i - 1]) << i;
}

TEST_F(NoiseReductionTest, WithoutDeHissTheOutputIsTheGatedInputUnfiltered) {
  nr.setParamThreshold(0.6f);
  nr.setParamRelease(0.0f);
  ASSERT_EQ(nr.getParamHissFilter(), 0.0f);
  std::vector<float> l = noise(44096, 0.2f, 1), r = noise(44096, 0.2f, 2);
  for (size_t i = 4096; i < l.size(); ++i) l[i] = r[i] = l[i] * 1e-3f;
  for (size_t i = 0; i < l.size(); ++i) {
    float fl = l[i], fr = r[i];
    nr.processFrame(fl, fr);
    ASSERT_EQ(fl, l[i]) << i;
    ASSERT_EQ(fr, r[i]) << i;
  }
  // The gate closed in the quiet half.
  EXPECT_LT(nr.kernelState().shapedGain, 0.01f);

  // With De-Hiss a 15 kHz tone at -80 dB through the open gate is filtered
  // (the hiss level stays low, so the corner stays near 1 kHz).
  auto rms = [](const std::vector<float>& v) {
    double s = 0;
    for (size_t i = v.size() / 2; i < v.size(); ++i) s += double(v[i]) * v[i];
    return std::sqrt(s / double(v.size() / 2));
  };
  std::vector<float> plain[2];
  for (float hiss : {0.0f, 1.0f}) {
    nr.setParamThreshold(0.0f);
    nr.setParamHissFilter(hiss);
    nr.prepare(kRate, kBlock, 1);
    std::vector<float> tl = sine(20000, 15000.0, 1e-4f), tr = tl;
    run(tl, tr);
    plain[hiss > 0 ? 1 : 0] = tl;
  }
  EXPECT_LT(rms(plain[1]), 0.2 * rms(plain[0]));
  EXPECT_GT(rms(plain[0]), 5e-5);
}

TEST_F(NoiseReductionTest, SwitchingDeHissOnFromZeroStartsTheFilterFromRest) {
  nr.setParamHissFilter(0.7f);
  std::vector<float> l = noise(2048, 0.3f, 5), r = noise(2048, 0.3f, 6);
  run(l, r);
  ASSERT_NE(nr.kernelState().hissLeft, 0.0f);
  nr.setParamHissFilter(0.4f);  // still on: the filter keeps its state
  EXPECT_NE(nr.kernelState().hissLeft, 0.0f);
  nr.setParamHissFilter(0.0f);
  nr.setParamHissFilter(0.5f);  // on again from 0
  const NoiseReductionKernel& k = nr.kernelState();
  EXPECT_EQ(k.band1, 0.0f);
  EXPECT_EQ(k.band2, 0.0f);
  EXPECT_EQ(k.band3, 0.0f);
  EXPECT_EQ(k.hissLevel, 0.0f);
  EXPECT_EQ(k.hissLeft, 0.0f);
  EXPECT_EQ(k.hissRight, 0.0f);
}

TEST_F(NoiseReductionTest, LearningRaisesTheThresholdToTheLoudestPeakAndReportsIt) {
  EXPECT_EQ(nr.learnLength(), 345);  // half a second of 128-frame blocks
  nr.setParamThreshold(0.4f);
  nr.startLearning();
  EXPECT_TRUE(nr.isLearning());
  EXPECT_EQ(nr.thresholdValue(), 0.0f);
  EXPECT_NEAR(nr.coefficients().learnLevel, 1e-4f, 1e-8f);
  nr.setParamThreshold(0.9f);  // ignored while learning
  EXPECT_EQ(nr.thresholdValue(), 0.0f);

  // A peak of 0.1 (x 4 = 0.4): T = 0.0965 ln 0.4 + 0.889; a quieter part
  // afterwards does not lower it.
  std::vector<float> l = sine(10000, 440.0, 0.1f), r = sine(10000, 440.0, 0.02f);
  for (size_t i = 5000; i < l.size(); ++i) l[i] *= 0.1f;
  int blocks = 0;
  for (size_t done = 0; done < l.size(); done += kBlock, ++blocks) {
    const int32_t n = int32_t(std::min<size_t>(kBlock, l.size() - done));
    float* ch[2] = {l.data() + done, r.data() + done};
    nr.process(ch, ch, n);
    nr.advanceLearnCountdown();
  }
  const float learnt = 0.09650988f * std::log(0.4f) + 0.8888889f;
  EXPECT_NEAR(nr.thresholdValue(), learnt, 2e-4f);
  EXPECT_TRUE(nr.isLearning());
  EXPECT_FALSE(nr.thresholdChanged());
  // The learn time ends at the 346th block step: then the threshold is
  // reported, and reading it clears the report.
  while (nr.isLearning() && blocks < 1000) {
    nr.advanceLearnCountdown();
    ++blocks;
  }
  EXPECT_EQ(blocks, 346);
  EXPECT_TRUE(nr.thresholdChanged());
  EXPECT_NEAR(nr.getParamThreshold(), learnt, 2e-4f);
  EXPECT_FALSE(nr.thresholdChanged());
  // The detector follows the learnt threshold.
  EXPECT_NEAR(nr.coefficients().sensitivity, VL::DSP::exp2Lookup(1997.2627f - 896.9206f * nr.thresholdValue()), 1e-3f);
  // The countdown rests afterwards.
  for (int i = 0; i < 5; ++i) nr.advanceLearnCountdown();
  EXPECT_EQ(nr.learnCountdown(), -1);
  EXPECT_FALSE(nr.isLearning());
}

TEST_F(NoiseReductionTest, LearningOnSilenceLeavesTheThresholdAtZero) {
  nr.setParamThreshold(0.7f);
  nr.startLearning();
  std::vector<float> l(kBlock * 400, 0.0f), r = l;
  for (size_t i = 0; i < l.size(); ++i) l[i] = r[i] = (i % 2 ? 1.0f : -1.0f) * 2e-5f;  // below -80 dB x 4
  run(l, r);
  EXPECT_FALSE(nr.isLearning());
  EXPECT_EQ(nr.getParamThreshold(), 0.0f);
  // Threshold and detector agree: S is that of threshold 0.
  EXPECT_NEAR(nr.coefficients().sensitivity, 1e4f, 1.0f);
}

TEST_F(NoiseReductionTest, ResetRepeatsTheFirstRunBitForBit) {
  nr.setParamThreshold(0.4f);
  nr.setParamHissFilter(0.5f);
  nr.setParamRelease(0.1f);
  nr.prepare(kRate, kBlock, 1);
  const std::vector<float> inL = noise(8192, 0.1f, 7), inR = noise(8192, 0.1f, 8);
  std::vector<float> l1 = inL, r1 = inR, l2 = inL, r2 = inR;
  run(l1, r1);
  nr.prepare(kRate, kBlock, 1);  // a prepare resets
  run(l2, r2);
  EXPECT_EQ(l1, l2);
  EXPECT_EQ(r1, r2);
  // And an image copy taken mid-stream continues exactly as the original.
  NoiseReduction copy(nr);
  std::vector<float> l3 = noise(4096, 0.1f, 9), r3 = noise(4096, 0.1f, 10), l4 = l3, r4 = r3;
  run(l3, r3);
  for (size_t done = 0; done < l4.size(); done += kBlock) {
    float* ch[2] = {l4.data() + done, r4.data() + done};
    copy.process(ch, ch, kBlock);
  }
  EXPECT_EQ(l3, l4);
}

TEST_F(NoiseReductionTest, BadValuesAreIgnoredOrClampedAndTheOutputStaysFinite) {
  nr.setParamThreshold(0.25f);
  for (float bad : {kNaN, kInf, -kInf, 9.0f, -9.0f}) {
    nr.setParamThreshold(bad);
    nr.setParamHissFilter(bad);
    nr.setParamRelease(bad);
  }
  EXPECT_EQ(nr.thresholdValue(), 0.0f);  // -9 was the last: clamped to 0
  nr.setParamThreshold(kNaN);
  EXPECT_EQ(nr.thresholdValue(), 0.0f);
  nr.setParamThreshold(kInf);
  EXPECT_EQ(nr.thresholdValue(), 1.0f);
  struct {
    float rate;
    int32_t block;
  } setups[] = {{kRate, 1 << 20}, {kRate, 0}, {0.0f, kBlock}, {-kRate, kBlock}, {kInf, kBlock}, {8000.0f, 16}};
  for (const auto& s : setups) {
    nr.setParamHissFilter(0.5f);
    nr.prepare(s.rate, s.block, 1);
    EXPECT_GE(nr.learnLength(), 1);
    std::vector<float> l = noise(1024, 1.0f, 11), r = noise(1024, 1.0f, 12);
    run(l, r);
    for (size_t i = 0; i < l.size(); ++i) ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << s.rate;
  }
}

TEST(NoiseReduction, ItHasNoFadeAndPassesItsInputWhenOffOrUnprepared) {
  NoiseReduction nr;
  ASSERT_TRUE(nr.initialize());
  std::vector<float> l(64, 0.5f), r(64, -0.5f);
  float* ch[2] = {l.data(), r.data()};
  nr.activate(false);
  nr.process(ch, ch, 64);  // not prepared: passes
  EXPECT_EQ(l[10], 0.5f);
  nr.prepare(kRate, kBlock, 1);
  nr.deactivate(true);  // no fade: Off at once
  EXPECT_EQ(nr.state(), EffectBase::Off);
  nr.process(ch, ch, 64);
  EXPECT_EQ(r[10], -0.5f);
  nr.activate(false);
  nr.process(ch, ch, 64);
  EXPECT_LT(std::fabs(l[63]), 0.5f);  // the gate starts closed
  nr.release();
}

TEST_F(NoiseReductionTest, ProcessingLearningAndSettersNeverAllocate) {
  std::vector<float> l = noise(kBlock, 0.2f, 13), r = noise(kBlock, 0.2f, 14);
  float* ch[2] = {l.data(), r.data()};
  ampora::test::ScopedAllocationCounter counter;
  nr.startLearning();
  for (int block = 0; block < 400; ++block) {
    if (block == 50) nr.setParamHissFilter(0.8f);
    if (block == 60) nr.setParamRelease(0.6f);
    nr.process(ch, ch, kBlock);
    nr.advanceLearnCountdown();
    (void)nr.getGain();
  }
  (void)nr.getParamThreshold();
  EXPECT_EQ(counter.allocations(), 0u);
}
