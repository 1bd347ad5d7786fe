#include "dsp/models/hot_rod.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/hot_rod_coefficients.h"
#include "support/prepared_model.h"

using VL::DSP::HotRodAmp;

namespace {

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

using Amp = ampora_test::ActiveModel<HotRodAmp, kBlock>;

std::vector<float> sine(size_t frames, float level, double hz) {
  std::vector<float> x(frames);
  for (size_t i = 0; i < frames; ++i) x[i] = float(level * std::sin(2.0 * M_PI * hz * double(i) / double(kRate)));
  return x;
}

double hzOf(float coefficient, const HotRodAmp& m) { return double(coefficient) / double(m.rate().omegaScale); }
double noteHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
double dbOf(float gainMinusOne) { return 20.0 * std::log10(double(gainMinusOne) + 1.0); }

double energy(const std::vector<float>& x, size_t from) {
  double e = 0.0;
  for (size_t i = from; i < x.size(); ++i) e += double(x[i]) * x[i];
  return e;
}

// The setters' values: one row per control setting, what it must write.
TEST(HotRodTest, SettersWriteTheirValues) {
  Amp a(false);
  HotRodAmp& m = a.model;
  const auto& t = m.ramp().target;
  struct Row {
    const char* what;
    std::function<void()> set;
    std::function<void()> check;
  };
  const Row rows[] = {
      {"Master 1 tapers to 0.501187", [&] { m.setParamMaster(1.0f); },
       [&] { EXPECT_FLOAT_EQ(m.settings().masterTaper, 0.501187f); }},
      {"Overdrive 0: note 118.5, -8.5 dB", [&] { m.setParamPreampOverdrive(0.0f); },
       [&] {
         EXPECT_NEAR(hzOf(t[HotRodAmp::kOverdriveCornerLane], m), noteHz(118.5), noteHz(118.5) * 2e-3);
         EXPECT_NEAR(dbOf(t[HotRodAmp::kOverdriveShelfLane]), -8.5, 0.01);
       }},
      {"Overdrive from 8/11: note 104, -1 dB", [&] { m.setParamPreampOverdrive(8.0f / 11.0f); },
       [&] {
         EXPECT_NEAR(hzOf(t[HotRodAmp::kOverdriveCornerLane], m), noteHz(104.0), noteHz(104.0) * 2e-3);
         EXPECT_NEAR(dbOf(t[HotRodAmp::kOverdriveShelfLane]), -1.0, 0.01);
       }},
      {"Presence 5/11: 49 Hz", [&] { m.setParamPresence(5.0f / 11.0f - 0.1f); },
       [&] { EXPECT_NEAR(hzOf(t[HotRodAmp::kPresenceCoefLane], m), 49.0, 0.5); }},
      {"Presence 10/11 and up: 494 Hz", [&] { m.setParamPresence(1.0f); },
       [&] { EXPECT_NEAR(hzOf(t[HotRodAmp::kPresenceCoefLane], m), 494.0, 2.0); }},
      {"Normal 0.5: its taper on lane 1", [&] { m.setParamPreampNormal(0.5f); },
       [&] { EXPECT_FLOAT_EQ(t[HotRodAmp::kNormalTaperLane], 0.153109f); }},
      {"Channel on: overdrive path 1.54, normal 0", [&] { m.setParamOverdriveChannel(true); },
       [&] {
         EXPECT_EQ(m.ramp().current[22], 1.54f);
         EXPECT_EQ(m.ramp().current[23], 0.0f);
         EXPECT_TRUE(m.getParamOverdriveChannel());
       }},
      {"VAC 0: 5 V", [&] { m.setParamVariac(0.0f); }, [&] { EXPECT_EQ(m.settings().supplyVolts, 5.0f); }},
      {"VAC 1: 994 V", [&] { m.setParamVariac(1.0f); }, [&] { EXPECT_EQ(m.settings().supplyVolts, 994.0f); }},
      {"VAC and Bias 0.5: -124.7 V of bias",
       [&] {
         m.setParamVariac(0.5f);
         m.setParamBias(0.5f);
       },
       [&] {
         const float scale = m.kernelCoefficients().w3.scale[2];
         EXPECT_NEAR(m.kernelCoefficients().bias[2] / scale, -124.7f, 0.01f);
         EXPECT_EQ(m.kernelCoefficients().bias[2], m.kernelCoefficients().bias[3]);
         EXPECT_EQ(m.kernelCoefficients().bias[0], 0.0f);
       }},
      {"Response 0 and Sag 0: -24 semitones, +20 dB",
       [&] {
         m.setParamResponse(0.0f);
         m.setParamSag(0.0f);
       },
       [&] {
         EXPECT_EQ(m.settings().responseSemitones, -24.0f);
         EXPECT_EQ(m.settings().sagDb, 20.0f);
       }},
      {"Hz on: 120 ripple half waves a second", [&] { m.setParamHz(true); },
       [&] { EXPECT_FLOAT_EQ(m.kernelCoefficients().supply.rippleStep, 120.0f * m.rate().period); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.set();
    row.check();
  }
  // The grids: row 6 of grid A starts at 34.1667; the corners are anchors.
  EXPECT_NEAR(VL::DSP::hotRodGridEntry(0, 6, 0), 34.1667f, 1e-4f);
  EXPECT_NEAR(VL::DSP::hotRodGridEntry(0, 0, 6), 26.8333f, 1e-4f);
  EXPECT_FLOAT_EQ(VL::DSP::hotRodGrid(5, 1.0f, 1.0f), -7.7f);
  EXPECT_FLOAT_EQ(VL::DSP::hotRodGrid(2, 0.2f, 0.7f), 300.0f);
  // A repeated tone value marks nothing; a new one marks the tone stack.
  m.advanceBypassFade();
  m.setParamBass(0.5f);
  EXPECT_FALSE(m.kernelState().fa.stale);
  m.setParamBass(0.7f);
  EXPECT_TRUE(m.kernelState().fa.stale);
  // Not a number is ignored; out of range is clamped.
  m.setParamTreble(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(m.settings().treble, 0.5f);
  m.setParamTreble(2.0f);
  EXPECT_EQ(m.settings().treble, 1.0f);
  m.setParamDepth(-1.0f);
  EXPECT_EQ(m.settings().depth, 0.0f);
}

TEST(HotRodTest, ResetSeedsTheSupplyAndStaysSilent) {
  Amp a;
  const auto& s = a.model.kernelState().supply;
  EXPECT_EQ(s.ripplePhase, -0.306258f);
  const float nodes[4] = {-3.295084f, 343.9508f, 318.9861f, 325.8651f};
  for (int l = 0; l < 4; ++l) {
    EXPECT_FLOAT_EQ(s.nodes[l], nodes[l]) << l;
    EXPECT_FLOAT_EQ(s.reciprocals[l], 1.0f / nodes[l]) << l;
  }
  EXPECT_FLOAT_EQ(s.reservoir, 432.006348f);
  // One second of silence in either channel stays below 1e-6.
  for (bool overdrive : {false, true}) {
    Amp b(false);
    b.model.setParamOverdriveChannel(overdrive);
    b.model.activate(false);
    b.model.advanceBypassFade();
    const std::vector<float> out = b.run(std::vector<float>(size_t(kRate), 0.0f));
    float peak = 0.0f;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 1e-6f) << overdrive;
  }
  // At half the supply the seeds scale with it.
  Amp half(false);
  half.model.setParamVariac(0.25f);
  half.model.reset();
  EXPECT_FLOAT_EQ(half.model.kernelState().supply.nodes[1], 343.9508f * 248.5f / 497.0f);
}

// Both channels play; switching glides the path levels over the ramp; with
// the fade lane at 0 the output is the mono input itself.
TEST(HotRodTest, PlaysBothChannelsAndPassesDryAtFadeZero) {
  Amp a;
  const std::vector<float> x = sine(8820, 0.3f, 220.0);
  const std::vector<float> normal = a.run(x);
  for (float v : normal) ASSERT_TRUE(std::isfinite(v));
  EXPECT_GT(energy(normal, 4410), 1e-6);
  a.model.setParamOverdriveChannel(true);
  a.run(std::vector<float>(2 * kBlock, 0.0f));
  EXPECT_GT(a.model.ramp().current[22], 0.0f);
  EXPECT_LT(a.model.ramp().current[22], 1.54f) << "the switch glides";
  const std::vector<float> overdrive = a.run(x);
  for (float v : overdrive) ASSERT_TRUE(std::isfinite(v));
  EXPECT_EQ(a.model.ramp().current[22], 1.54f);
  EXPECT_GT(energy(overdrive, 4410), 1e-6);
  a.model.deactivate(false);
  std::vector<float> l = x, r = x;
  float* io[2] = {l.data(), r.data()};
  a.model.process(io, io, 256);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(l[size_t(i)], x[size_t(i)]);
}

TEST(HotRodTest, BlockSplitsGiveTheSameOutput) {
  Amp a(false), b(false);
  for (HotRodAmp* m : {&a.model, &b.model}) {
    m->setParamOverdriveChannel(true);
    m->activate(false);
    m->advanceBypassFade();
  }
  const std::vector<float> x = sine(2000, 0.5f, 330.0);
  const std::vector<float> whole = a.run(x, 2000);
  const std::vector<float> single = b.run(x, 1);
  for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(whole[i], single[i]) << i;
}

// Normal at 0 feeds the potentiometer lane nothing: its states stay 0 while
// the head plays, and its knee segment's denominator is G D0.
TEST(HotRodTest, NormalZeroFeedsThePotentiometerLaneNothing) {
  Amp a(false);
  a.model.setParamPreampNormal(0.0f);
  a.model.activate(false);
  a.model.advanceBypassFade();
  EXPECT_EQ(a.model.ramp().current[HotRodAmp::kNormalTaperLane], 0.0f);
  a.run(sine(4410, 0.5f, 220.0));
  EXPECT_EQ(a.model.kernelState().n2Pot.s, 0.0f);
  EXPECT_EQ(a.model.kernelState().n2Pot.s2, 0.0f);
  a.model.setParamPreampNormal(0.8f);
  a.run(sine(4410, 0.5f, 220.0));
  EXPECT_NE(a.model.kernelState().n2Pot.s, 0.0f);
}

// The overdrive gain network follows its own fade: a new Overdrive value
// rebuilds it at the next block end (not after its lanes' glide), one
// rebuild for several changes in a block; the tone stack likewise; off, a
// rebuild replaces the filter at once.
TEST(HotRodTest, RebuildsFollowTheirOwnFades) {
  Amp a;
  HotRodAmp& m = a.model;
  const std::vector<float> block(kBlock, 0.01f);
  const int32_t gainBefore = m.rebuildCounts()[1];
  m.setParamPreampOverdrive(0.2f);
  m.setParamPreampOverdrive(0.9f);
  a.run(block);
  EXPECT_EQ(m.rebuildCounts()[1], gainBefore + 1);
  EXPECT_TRUE(m.kernelState().fb.fading());
  EXPECT_NE(m.ramp().current[HotRodAmp::kOverdriveShelfLane], m.ramp().target[HotRodAmp::kOverdriveShelfLane])
      << "its lanes still glide";
  const int32_t toneBefore = m.rebuildCounts()[0];
  m.setParamMaster(0.9f);
  m.setParamTreble(0.1f);
  a.run(block);
  EXPECT_EQ(m.rebuildCounts()[0], toneBefore + 1);
  // A change while the tone stack fades waits for the fade to land.
  m.setParamMiddle(0.3f);
  a.run(block);
  EXPECT_EQ(m.rebuildCounts()[0], toneBefore + 1);
  EXPECT_TRUE(m.kernelState().fa.stale);
  a.run(std::vector<float>(size_t(m.ramp().rampBlocks + 1) * kBlock, 0.01f));
  EXPECT_EQ(m.rebuildCounts()[0], toneBefore + 2);
  m.deactivate(false);
  m.setParamBass(0.1f);
  m.advanceBypassFade();
  EXPECT_FALSE(m.kernelState().fa.fading());
  EXPECT_FALSE(m.kernelState().fa.stale);
}

// Master 0 silences the head once its tone stack has faded.
TEST(HotRodTest, MasterZeroIsSilent) {
  Amp a;
  a.model.setParamMaster(0.0f);
  a.run(std::vector<float>(size_t(kRate / 4), 0.0f));
  const std::vector<float> out = a.run(sine(8820, 0.5f, 220.0));
  float peak = 0.0f;
  for (size_t i = 4410; i < out.size(); ++i) peak = std::max(peak, std::fabs(out[i]));
  EXPECT_LT(peak, 1e-5f);
}

TEST(HotRodTest, PrepareAtANewRateEqualsFreshSetters) {
  Amp a(false, 88200.0f);
  const auto set = [](HotRodAmp& m) {
    m.setParamPresence(0.8f);
    m.setParamDepth(0.3f);
    m.setParamPreampOverdrive(0.6f);
    m.setParamOverdriveChannel(true);
    m.setParamResponse(0.3f);
    m.setParamHz(true);
  };
  set(a.model);
  a.model.prepare(176400.0f, kBlock, 1);
  Amp b(false, 176400.0f);
  set(b.model);
  b.model.advanceBypassFade();
  a.model.advanceBypassFade();
  for (int lane = 0; lane < 24; ++lane) {
    EXPECT_EQ(a.model.ramp().target[lane], b.model.ramp().target[lane]) << lane;
    EXPECT_EQ(a.model.ramp().current[lane], b.model.ramp().current[lane]) << lane;
  }
  const auto& ca = a.model.kernelCoefficients();
  const auto& cb = b.model.kernelCoefficients();
  EXPECT_EQ(ca.supply.rippleStep, cb.supply.rippleStep);
  EXPECT_EQ(ca.supply.chargeCoef, cb.supply.chargeCoef);
  EXPECT_EQ(ca.r2[0], cb.r2[0]);
  EXPECT_EQ(ca.n2Pot.D0, cb.n2Pot.D0);
  // Every coefficient the kernel reads, byte for byte.
  EXPECT_EQ(std::memcmp(&ca, &cb, sizeof ca), 0);
  for (auto f : {&VL::DSP::HotRodKernelState::fa, &VL::DSP::HotRodKernelState::fb}) {
    const auto x = (a.model.kernelState().*f).live.coefficients();
    const auto y = (b.model.kernelState().*f).live.coefficients();
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(x.b[k], y.b[k]);
      EXPECT_EQ(x.a[k], y.a[k]);
    }
  }
}

// Above a host rate of 345.6 kHz the two recursive sections are formed at
// K = 2,764,800.
TEST(HotRodTest, TheSectionsStopAtTheirLargestK) {
  Amp a(false, 384000.0f);
  EXPECT_EQ(a.model.sectionK(), 2764800.0);
  const VL::DSP::HotRodSections limit = VL::DSP::hotRodSections(1382400.0f);
  EXPECT_EQ(a.model.kernelCoefficients().r2[0], limit.d[0]);
  EXPECT_EQ(a.model.kernelCoefficients().r1[2], limit.c[2]);
  Amp b(false, 96000.0f);
  EXPECT_EQ(b.model.sectionK(), 768000.0);
}

TEST(HotRodTest, BadValuesKeepTheOutputFinite) {
  Amp a;
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -1.0f, 2.0f};
  for (bool overdrive : {false, true}) {
    a.model.setParamOverdriveChannel(overdrive);
    for (float v : bad) {
      HotRodAmp& m = a.model;
      m.setParamPreampNormal(v);
      m.setParamPreampOverdrive(v);
      m.setParamBass(v);
      m.setParamMiddle(v);
      m.setParamTreble(v);
      m.setParamMaster(v);
      m.setParamPresence(v);
      m.setParamDepth(v);
      m.setParamVariac(v);
      m.setParamSag(v);
      m.setParamResponse(v);
      m.setParamBias(v);
      const std::vector<float> out = a.run(sine(4410, 0.9f, 110.0));
      for (float y : out) ASSERT_TRUE(std::isfinite(y)) << v << " " << overdrive;
    }
  }
}

}  // namespace
