// The Digital LoFi's model: its setters and tables, the crusher's mute,
// levels and bypass, the reducer's steps, a rate change while active, bad
// values and block splitting.

#include "dsp/models/lofi_hand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "support/alloc_counter.h"

namespace {

using VL::DSP::LoFiHand;

constexpr int32_t kBlock = 128;

struct LoFi {
  LoFiHand model;
  explicit LoFi(float rate = 88200.0f, bool active = true) {
    EXPECT_TRUE(model.initialize());
    model.prepare(rate, kBlock, 1);
    if (active) model.activate(false);
  }
  ~LoFi() { model.release(); }
  // Lets every ramp land.
  void settle() {
    for (int b = 0; b < 40; ++b) model.advanceBypassFade();
  }
  std::vector<float> run(std::vector<float> l, std::vector<float>* right = nullptr) {
    std::vector<float> r = right != nullptr ? *right : l;
    for (size_t done = 0; done < l.size(); done += size_t(kBlock)) {
      const int32_t n = int32_t(std::min(size_t(kBlock), l.size() - done));
      float* io[2] = {l.data() + done, r.data() + done};
      model.process(io, io, n);
      model.advanceBypassFade();
    }
    if (right != nullptr) *right = r;
    return l;
  }
};

std::vector<float> noise(size_t n, float level, unsigned seed = 5) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-level, level);
  std::vector<float> x(n);
  for (float& v : x) v = d(rng);
  return x;
}

}  // namespace

TEST(LoFiHandSetters, CrushAndRateMapToTheirTables) {
  struct Case {
    const char* name;
    float crush;
    float levels;
    float gain;
  };
  const Case cases[] = {{"Crush 0: 12 bits", 0.0f, 2048.0f, 0.999929f},
                        {"Crush 1: 1 bit", 1.0f, 1.0f, 0.222489f},
                        {"Crush 0.5: entry 64 (63.5 rounds to even)", 0.5f, std::exp2(12.0f - 5.5f - 1.0f), 0.990514f},
                        {"Crush -1 acts as 0", -1.0f, 2048.0f, 0.999929f},
                        {"Crush 2 acts as 1", 2.0f, 1.0f, 0.222489f}};
  for (const Case& c : cases) {
    LoFi p;
    p.model.setParamBitCrush(c.crush);
    EXPECT_FLOAT_EQ(p.model.ramp().target[LoFiHand::kLevelsLane], c.levels) << c.name;
    EXPECT_FLOAT_EQ(p.model.ramp().target[LoFiHand::kCrushGainLane], c.gain) << c.name;
  }
  LoFi p;
  p.model.setParamSRate(0.0f);
  EXPECT_FALSE(p.model.reducerActive());
  p.model.setParamSRate(1e-6f);
  EXPECT_TRUE(p.model.reducerActive());
  EXPECT_NEAR(p.model.reducerRate(), 44100.0f, 0.5f);
  p.model.setParamSRate(1.0f);
  EXPECT_NEAR(p.model.reducerRate(), 99.516f, 0.01f);
  EXPECT_NEAR(p.model.smoothingGain(), 1.90312f, 1e-4f);
  p.model.setParamSRate(83.0f / 126.99999f);
  EXPECT_NEAR(p.model.smoothingGain(), 1.0f, 1e-5f);
  EXPECT_EQ(LoFiHand::smoothingGainAt(83), 1.0f);
  EXPECT_GT(LoFiHand::smoothingGainAt(84), 1.0f);
  for (int i = 1; i < LoFiHand::kRates; ++i) {
    ASSERT_LT(LoFiHand::rateAt(i), LoFiHand::rateAt(i - 1)) << i;
    ASSERT_LE(LoFiHand::crushGainAt(i), LoFiHand::crushGainAt(i - 1)) << i;
  }
  // NaN changes nothing; the output stays finite for every bad value.
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -1.0f, 2.0f};
  for (float v : bad) {
    LoFi q;
    q.model.setParamSRate(0.5f);
    q.model.setParamBitCrush(0.5f);
    const float rate = q.model.reducerRate();
    const auto before = q.model.ramp();
    q.model.setParamSRate(v);
    q.model.setParamBitCrush(v);
    q.model.setParamSmooth(v);
    q.model.setParamDW(v);
    if (std::isnan(v)) {
      EXPECT_EQ(q.model.reducerRate(), rate);
      for (int l = 0; l < 8; ++l) EXPECT_EQ(q.model.ramp().target[l], before.target[l]);
    }
    for (float y : q.run(noise(8 * kBlock, 1.0f))) ASSERT_TRUE(std::isfinite(y)) << v;
  }
}

TEST(LoFiHandKernel, TheCrusherMutesQuietInputQuantisesAndBypassesAtLevels2047) {
  LoFi p;
  p.model.setParamDW(1.0f);
  p.model.setParamBitCrush(1.0f);
  p.settle();
  // One bit: every output is +-0.5 x the gain (dither aside) or 0 below
  // -102 dB.
  std::vector<float> x = {0.3f, -0.3f, 1e-6f, -1e-6f, 0.9f};
  std::vector<float> y = p.run(x);
  EXPECT_EQ(y[2], 0.0f);
  EXPECT_EQ(y[3], 0.0f);
  EXPECT_NEAR(std::fabs(y[0]), 0.5f * 0.222489f, 0.1f);
  // Levels exactly 2047 pass the input unquantised.
  struct Bypass : LoFiHand {
    void force() {
      auto& r = const_cast<VL::DSP::ParameterRamp<8>&>(ramp());
      r.current[kLevelsLane] = r.target[kLevelsLane] = kBypassLevels;
      r.increment[kLevelsLane] = 0.0f;
    }
  };
  static_assert(sizeof(Bypass) == sizeof(LoFiHand));
  static_cast<Bypass&>(p.model).force();
  const std::vector<float> in = noise(kBlock, 0.5f);
  float* io[2] = {nullptr, nullptr};
  std::vector<float> l = in, r = in;
  io[0] = l.data();
  io[1] = r.data();
  p.model.process(io, io, kBlock);
  for (int i = 0; i < kBlock; ++i) ASSERT_EQ(l[size_t(i)], in[size_t(i)]) << i;
}

TEST(LoFiHandKernel, SmoothZeroHoldsPureStepsAndTheDryMixAtZeroPassesTheInput) {
  LoFi p;
  p.model.setParamDW(1.0f);
  p.model.setParamSmooth(0.0f);
  p.model.setParamSRate(1.0f);  // 99.5 Hz: about 886 frames per step at 88.2 kHz
  p.settle();
  std::vector<float> x(2000);
  for (size_t i = 0; i < x.size(); ++i) x[i] = 0.5f * std::sin(0.01f * float(i));
  const std::vector<float> y = p.run(x);
  int changes = 0;
  for (size_t i = 1; i < y.size(); ++i)
    if (y[i] != y[i - 1]) ++changes;
  EXPECT_GE(changes, 1);
  EXPECT_LE(changes, 3);
  LoFi dry;
  dry.model.setParamDW(0.0f);
  dry.model.setParamBitCrush(1.0f);
  dry.model.setParamSRate(0.5f);
  dry.settle();
  const std::vector<float> z = noise(3 * kBlock, 0.5f);
  const std::vector<float> out = dry.run(z);
  for (size_t i = 0; i < z.size(); ++i) ASSERT_EQ(out[i], z[i]) << i;
}

TEST(LoFiHandKernel, AnActivePedalStillSoundsAfterAPrepareAtANewRate) {
  LoFi p(88200.0f);
  p.model.setParamDW(1.0f);
  p.model.setParamBitCrush(1.0f);
  p.settle();
  p.model.prepare(96000.0f, kBlock, 1);
  EXPECT_EQ(p.model.fadeRamp().current[0], 1.0f);
  const std::vector<float> x = noise(kBlock, 0.5f);
  const std::vector<float> y = p.run(x);
  float difference = 0.0f;
  for (size_t i = 0; i < x.size(); ++i) difference = std::max(difference, std::fabs(y[i] - x[i]));
  EXPECT_GT(difference, 0.05f) << "crushed, not dry";
  // An inactive one stays dry after a prepare.
  LoFi off(88200.0f, false);
  off.model.prepare(96000.0f, kBlock, 1);
  EXPECT_EQ(off.model.fadeRamp().current[0], 0.0f);
  // Rate-dependent fields equal a fresh model's.
  LoFi fresh(96000.0f);
  EXPECT_EQ(p.model.attack(), fresh.model.attack());
  EXPECT_EQ(p.model.release(), fresh.model.release());
}

TEST(LoFiHandKernel, OneFrameCallsEqualOneBlockAndNeverAllocate) {
  LoFi a;
  a.model.setParamDW(0.7f);
  a.model.setParamBitCrush(0.6f);
  a.model.setParamSRate(0.4f);
  a.model.setParamSmooth(0.5f);
  a.model.setParamSpread(true);
  a.model.advanceBypassFade();
  LoFiHand b = a.model;
  const std::vector<float> x = noise(kBlock, 0.8f, 3);
  std::vector<float> whole = x, wholeR = x;
  float* io[2] = {whole.data(), wholeR.data()};
  {
    ampora::test::ScopedAllocationCounter count;
    a.model.process(io, io, kBlock);
    a.model.advanceBypassFade();
    EXPECT_EQ(count.allocations(), 0u);
  }
  std::vector<float> single = x, singleR = x;
  for (int32_t i = 0; i < kBlock; ++i) {
    float* one[2] = {single.data() + i, singleR.data() + i};
    b.process(one, one, 1);
  }
  for (int32_t i = 0; i < kBlock; ++i) {
    ASSERT_EQ(whole[size_t(i)], single[size_t(i)]) << i;
    ASSERT_EQ(wholeR[size_t(i)], singleR[size_t(i)]) << i;
  }
}
