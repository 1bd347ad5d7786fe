#include "dsp/models/rex51.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/rex51_coefficients.h"
#include "support/prepared_model.h"

using VL::DSP::Rex51Amp;

namespace {

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

using Amp = ampora_test::ActiveModel<Rex51Amp, kBlock>;

std::vector<float> sine(size_t frames, float level, double hz) {
  std::vector<float> x(frames);
  for (size_t i = 0; i < frames; ++i) x[i] = float(level * std::sin(2.0 * M_PI * hz * double(i) / double(kRate)));
  return x;
}

double hzOf(float coefficient, const Rex51Amp& m) { return double(coefficient) / double(m.rate().omegaScale); }

TEST(Rex51Test, SettersWriteTheirLanes) {
  Amp a(false);
  Rex51Amp& m = a.model;
  // "Rhythm" 0: the rhythm level exactly 0 in all four variants.
  for (bool crunch : {false, true})
    for (bool bright : {false, true}) {
      m.setParamCrunch(crunch);
      m.setParamBright(bright);
      m.setParamPreGainRhythm(0.0f);
      EXPECT_EQ(m.ramp().target[24], 0.0f) << crunch << bright;
      m.setParamPreGainRhythm(0.01f);
      EXPECT_GT(m.ramp().target[24], 0.0f) << crunch << bright;
    }
  // Presence 0 and 1: the high-pass at 115 Hz and 405 Hz.
  m.setParamPresence(0.0f);
  EXPECT_NEAR(hzOf(m.ramp().target[19], m), 115.0, 1.5);
  m.setParamPresence(1.0f);
  EXPECT_NEAR(hzOf(m.ramp().target[19], m), 405.0, 4.0);
  // VAC 0 and 1; Bias 1 whatever VAC.
  const float scale = m.kernelCoefficients().w4.scale[2];
  m.setParamVariac(0.0f);
  EXPECT_EQ(m.settings().supplyVolts, 5.0f);
  m.setParamVariac(1.0f);
  EXPECT_EQ(m.settings().supplyVolts, 1040.0f);
  m.setParamBias(1.0f);
  for (float vac : {0.0f, 0.3f, 1.0f}) {
    m.setParamVariac(vac);
    EXPECT_FLOAT_EQ(m.kernelCoefficients().bias[2], -70.3f * scale) << vac;
    EXPECT_EQ(m.kernelCoefficients().bias[0], 0.0f);
  }
  // Channel on: the path levels and the channel gain, at once while off.
  m.setParamLeadChannel(true);
  EXPECT_EQ(m.ramp().current[14], 0.5956621f);
  EXPECT_EQ(m.ramp().current[15], 0.0f);
  EXPECT_NEAR(m.ramp().current[11], 1.7227f, 2e-4f);
  EXPECT_TRUE(m.getParamLeadChannel());
  EXPECT_FALSE(m.getParamRhythmChannel());
  // A repeated Bass value marks nothing; a new one marks the tone stack.
  m.setParamBass(0.5f);
  EXPECT_FALSE(m.kernelState().f2.stale);
  m.setParamBass(0.7f);
  EXPECT_TRUE(m.kernelState().f2.stale);
  // Not a number is ignored; out of range is clamped.
  m.setParamTreble(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(m.settings().treble, 0.5f);
  m.setParamTreble(2.0f);
  EXPECT_EQ(m.settings().treble, 1.0f);
  m.setParamTreble(-1.0f);
  EXPECT_EQ(m.settings().treble, 0.0f);
}

TEST(Rex51Test, ResetSeedsTheSupplyAndStaysSilent) {
  Amp a;
  const auto& s = a.model.kernelState();
  EXPECT_EQ(s.ripplePhase, -0.652381837f);
  EXPECT_FLOAT_EQ(s.nodes[0], 504.624451f);
  EXPECT_FLOAT_EQ(s.nodes[1], 469.055573f);
  EXPECT_FLOAT_EQ(s.nodes[2], 334.347290f);
  EXPECT_FLOAT_EQ(s.nodes[3], 318.222687f);
  const std::vector<float> out = a.run(std::vector<float>(size_t(kRate), 0.0f));
  float peak = 0.0f;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  EXPECT_LT(peak, 1e-6f);
}

TEST(Rex51Test, PlaysBothChannelsAndPassesDryAtFadeZero) {
  Amp a;
  const std::vector<float> x = sine(8820, 0.3f, 220.0);
  const std::vector<float> rhythm = a.run(x);
  double energy = 0.0;
  for (size_t i = 4410; i < rhythm.size(); ++i) {
    ASSERT_TRUE(std::isfinite(rhythm[i]));
    energy += double(rhythm[i]) * rhythm[i];
  }
  EXPECT_GT(energy, 1e-6);
  a.model.setParamLeadChannel(true);
  const std::vector<float> lead = a.run(x);
  for (float v : lead) ASSERT_TRUE(std::isfinite(v));
  // Deactivated without fade: the input exactly.
  a.model.deactivate(false);
  std::vector<float> l = x, r = x;
  float* io[2] = {l.data(), r.data()};
  a.model.process(io, io, 256);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(l[size_t(i)], x[size_t(i)]);
}

TEST(Rex51Test, BlockSplitsGiveTheSameOutput) {
  Amp a, b;
  const std::vector<float> x = sine(2000, 0.5f, 330.0);
  const std::vector<float> whole = a.run(x, 2000);
  const std::vector<float> single = b.run(x, 1);
  for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(whole[i], single[i]) << i;
}

TEST(Rex51Test, RebuildsFollowTheirOwnFades) {
  Amp a;
  Rex51Amp& m = a.model;
  const std::vector<float> block(kBlock, 0.01f);
  // Two Treble changes in one block: one rebuild with the last value.
  const int32_t before = m.rebuildCounts()[1];
  m.setParamTreble(0.2f);
  m.setParamTreble(0.8f);
  a.run(block);
  EXPECT_EQ(m.rebuildCounts()[1], before + 1);
  EXPECT_TRUE(m.kernelState().f2.fading());
  // A new Presence every block for 2 s: one rebuild per ramp length, never
  // a restarted fade.
  const int32_t rampBlocks = m.ramp().rampBlocks;
  ASSERT_GT(rampBlocks, 1);
  const int32_t presenceBefore = m.rebuildCounts()[2];
  const size_t blocks = size_t(2.0f * kRate / float(kBlock));
  int32_t lastLeft = 0;
  bool restarted = false;
  a.run(std::vector<float>(blocks * kBlock, 0.01f), kBlock, [&](Rex51Amp& model, size_t i) {
    model.setParamPresence(float(i % 100) / 100.0f);
    // A fade starts again only where the last one landed within the block
    // just played.
    const int32_t left = model.kernelState().f3.fadeLeft;
    if (left > lastLeft && lastLeft > kBlock * 4) restarted = true;
    lastLeft = left;
  });
  EXPECT_FALSE(restarted);
  const int32_t presenceRebuilds = m.rebuildCounts()[2] - presenceBefore;
  EXPECT_NEAR(double(presenceRebuilds), double(blocks) / double(rampBlocks), 2.0);
  // A Bass change during a presence fade rebuilds the tone stack at that
  // block end.
  m.setParamPresence(0.123f);
  a.run(block);
  while (!m.kernelState().f3.fading()) {
    m.setParamPresence(m.settings().presence + 0.01f);
    a.run(block);
  }
  const int32_t toneBefore = m.rebuildCounts()[1];
  m.setParamBass(0.9f);
  a.run(block);
  EXPECT_EQ(m.rebuildCounts()[1], toneBefore + 1);
  // Off, a rebuild replaces the filter at once.
  m.deactivate(false);
  m.setParamMiddle(0.1f);
  m.advanceBypassFade();
  EXPECT_FALSE(m.kernelState().f2.fading());
  EXPECT_FALSE(m.kernelState().f2.stale);
}

TEST(Rex51Test, PrepareAtANewRateEqualsFreshSetters) {
  Amp a(false, 88200.0f);
  a.model.setParamPresence(0.8f);
  a.model.setParamLeadChannel(true);
  a.model.setParamResponse(0.3f);
  a.model.prepare(176400.0f, kBlock, 1);
  Amp b(false, 176400.0f);
  b.model.setParamPresence(0.8f);
  b.model.setParamLeadChannel(true);
  b.model.setParamResponse(0.3f);
  b.model.advanceBypassFade();
  for (int lane = 0; lane < 28; ++lane) EXPECT_EQ(a.model.ramp().target[lane], b.model.ramp().target[lane]) << lane;
  const auto& ca = a.model.kernelCoefficients();
  const auto& cb = b.model.kernelCoefficients();
  for (int l = 0; l < 4; ++l) EXPECT_EQ(ca.response[l], cb.response[l]);
  EXPECT_EQ(ca.rippleStep, cb.rippleStep);
  EXPECT_EQ(ca.chargeCoef, cb.chargeCoef);
  EXPECT_EQ(ca.loadCoef, cb.loadCoef);
  EXPECT_EQ(ca.splitter2Low, cb.splitter2Low);
  EXPECT_EQ(ca.n1.k1[0], cb.n1.k1[0]);
  // Every coefficient the kernel reads, byte for byte.
  EXPECT_EQ(std::memcmp(&ca, &cb, sizeof ca), 0);
  for (auto f : {&VL::DSP::Rex51KernelState::f1, &VL::DSP::Rex51KernelState::f2, &VL::DSP::Rex51KernelState::f3}) {
    const auto x = (a.model.kernelState().*f).live.coefficients();
    const auto y = (b.model.kernelState().*f).live.coefficients();
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(x.b[k], y.b[k]);
      EXPECT_EQ(x.a[k], y.a[k]);
    }
  }
  EXPECT_EQ(a.model.kernelState().f4.b0, b.model.kernelState().f4.b0);
}

TEST(Rex51Test, BadValuesKeepTheOutputFinite) {
  Amp a;
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -1.0f, 2.0f};
  for (float v : bad) {
    Rex51Amp& m = a.model;
    m.setParamPreGainRhythm(v);
    m.setParamPreGainLead(v);
    m.setParamBass(v);
    m.setParamMiddle(v);
    m.setParamTreble(v);
    m.setParamPostGain(v);
    m.setParamResonance(v);
    m.setParamPresence(v);
    m.setParamVariac(v);
    m.setParamSag(v);
    m.setParamResponse(v);
    m.setParamBias(v);
    const std::vector<float> out = a.run(sine(4410, 0.8f, 110.0));
    for (float y : out) ASSERT_TRUE(std::isfinite(y)) << v;
  }
}

}  // namespace
