// The equaliser models (EQ_Param, EQ_Graphic, EQ_Shelf, CustomEQ): what
// the setters design, the peak-band floors and roots, the kernels' delay,
// transparency and block splitting, the response curves and their flags,
// and bad input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/eq_param_coefficients.h"
#include "dsp/models/custom_eq.h"
#include "dsp/models/eq_curve.h"
#include "dsp/models/eq_graphic.h"
#include "dsp/models/eq_param.h"
#include "dsp/models/eq_shelf.h"

namespace {

using namespace VL::DSP;

constexpr int32_t kBlock = 128;
constexpr float kPi = 3.14159265358979f;

void endBlock(EQ_Param& m) { m.advanceBlock(); }
void endBlock(EQ_Graphic& m) { m.advanceBlock(); }
void endBlock(EQ_Shelf& m) { m.advanceBlock(); }
void endBlock(CustomEQ& m) { m.advanceBypassFade(); }

template <class M>
struct Eq {
  M model;
  explicit Eq(float rate = 88200.0f, bool active = true) {
    EXPECT_TRUE(model.initialize());
    model.prepare(rate, kBlock, 1);
    if (active) start();
  }
  // Switched on without fade: every lane lands on its target at once.
  void start() {
    model.activate(false);
    endBlock(model);
  }
  ~Eq() { model.release(); }
  // `x` on both inputs in blocks of `block`, the per-block step after
  // each; the left output (the right one in `right`).
  std::vector<float> run(const std::vector<float>& x, int32_t block = kBlock) {
    std::vector<float> l = x;
    right = x;
    for (size_t done = 0; done < l.size(); done += size_t(block)) {
      const int32_t n = int32_t(std::min(size_t(block), l.size() - done));
      float* io[2] = {l.data() + done, right.data() + done};
      model.process(io, io, n);
      if (block == kBlock || (done / size_t(block) + 1) % size_t(kBlock / block) == 0) endBlock(model);
    }
    return l;
  }
  std::vector<float> right;
};

std::vector<float> noise(size_t n, float level, unsigned seed = 3) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-level, level);
  std::vector<float> x(n);
  for (float& v : x) v = d(rng);
  return x;
}

std::vector<float> impulse(size_t n) {
  std::vector<float> x(n, 0.0f);
  x[0] = 1.0f;
  return x;
}

double peakGainAt(const PeakBandRoots& r, float hz) {
  const CurveSection s{r.zeros, r.poles};
  return curveMagnitude(&s, 1, 1.0, 2.0 * 3.141592653589793 * hz);
}

}  // namespace

TEST(Equalisers, PeakBandSettersFloorsAndRoots) {
  struct Case {
    float rate;
    float designedHz;
  };
  for (const Case c : {Case{48000.0f, 20.0f}, Case{176400.0f, 25.0f}, Case{192001.0f, 50.0f}}) {
    SCOPED_TRACE(c.rate);
    Eq<EQ_Param> eq(c.rate);
    eq.model.setFreq_1(0.0f);
    eq.model.setBandwidth_1(0.0f);
    eq.model.setGain_1(1.0f);
    EXPECT_NEAR(eq.model.bandFrequency(0), 20.0f, 0.01f);
    EXPECT_NEAR(eq.model.ramp().target[EQ_Param::kFrequencyLane], kPi * c.designedHz / c.rate, 1e-7f);
    // The roots keep the unfloored 20 Hz: w0^2 is the product of the pair.
    const PeakBandRoots& r = eq.model.bandRoots(0);
    const float w0 = 2.0f * kPi * 20.0f;
    EXPECT_NEAR(std::abs(r.poles.first) * std::abs(r.poles.second), w0 * w0, w0 * w0 * 1e-4f);
    EXPECT_NEAR(peakGainAt(r, 20.0f), 10.0, 0.01);
  }
  Eq<EQ_Param> eq;
  eq.model.setBandwidth_2(0.0f);
  EXPECT_NEAR(eq.model.bandRatio(1), 1.0116f, 1e-4f);
  eq.model.setBandwidth_2(1.0f);
  EXPECT_NEAR(eq.model.bandRatio(1), 1.9953f, 1e-4f);
  EXPECT_NEAR(parametricBandFrequency(1.0f), 20000.0f, 2.0f);
  // Gain 0.5: A = 1, so D = N and the band is transparent whatever its Q.
  eq.model.setGain_2(0.5f);
  EXPECT_NEAR(eq.model.ramp().current[EQ_Param::kGainLane + 1], 1.0f, 1e-6f);
  // A wide, strongly cut band has real roots with zero imaginary parts.
  const PeakBandRoots wide = peakBandRoots(1000.0f, 0.01f, 4.0f);
  EXPECT_EQ(std::abs(wide.poles.first.imag()), 0.0f);
  EXPECT_EQ(std::abs(wide.poles.second.imag()), 0.0f);
  EXPECT_LT(wide.poles.first.real(), wide.poles.second.real());
}

TEST(Equalisers, GraphicLayoutRangeAndBandGains) {
  Eq<EQ_Graphic> eq;
  const float hz[8] = {82.4f, 135.2f, 221.8f, 363.9f, 597.1f, 979.6f, 1607.3f, 2637.0f};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(eq.model.bandFrequency(i), hz[i], hz[i] * 5e-4f) << i;
  EXPECT_NEAR(eq.model.bandWidthRatio(), 1.2809f, 1e-4f);
  EXPECT_EQ(eq.model.bandFrequency(8), 0.0f);
  // Band value 0 is 0 dB whatever the range; value 1 with 10 dB is +10 dB.
  for (float range : {0.0f, 0.5f, 1.0f}) {
    eq.model.setGainRange(range);
    EXPECT_NEAR(eq.model.ramp().current[EQ_Graphic::gainLane(3)], 1.0f, 1e-6f);
  }
  eq.model.setGainRange(9.0f / 29.0f);
  EXPECT_NEAR(eq.model.gainRange(), 10.0f, 1e-5f);
  eq.model.setBand(5, 1.0f);
  EXPECT_NEAR(20.0 * std::log10(peakGainAt(eq.model.bandRoots(5), eq.model.bandFrequency(5))), 10.0, 0.01);
  EXPECT_NEAR(eq.model.ramp().target[EQ_Graphic::gainLane(5)], 3.1623f, 1e-3f);
  // Min 1 with Max 0: notes 75 and 85, step 10/7, B = 2^(10/168).
  eq.model.setPitchMin(1.0f);
  eq.model.setPitchMax(0.0f);
  EXPECT_NEAR(eq.model.bandWidthRatio(), std::pow(2.0f, 10.0f / 168.0f), 3e-5f);
  EXPECT_NEAR(eq.model.bandFrequency(0), 440.0f * std::pow(2.0f, (75.0f - 69.0f) / 12.0f), 0.5f);
}

TEST(Equalisers, ShelfAndCustomEqDesigns) {
  // Both shelf gains at 0 dB: the section is the identity, the output gain
  // alone remains.
  Eq<EQ_Shelf> shelf(88200.0f, false);
  for (auto set : {&EQ_Shelf::setGain_1, &EQ_Shelf::setGain_2}) (shelf.model.*set)(0.5f);
  shelf.model.setVolume(1.0f);
  shelf.start();
  const std::vector<float> x = noise(512, 0.5f);
  const std::vector<float> y = shelf.run(x);
  for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(y[i], 10.0f * x[i], 1e-4f) << i;
  // The shelves reach their gains: +20 dB lows, -20 dB highs.
  shelf.model.setVolume(0.5f);
  shelf.model.setGain_1(1.0f);
  shelf.model.setGain_2(0.0f);
  const ShelfDesign& d = shelf.model.design();
  const double dc = d.sectionGain * (1.0 + d.b1 + d.b2) / (1.0 - d.a1 - d.a2);
  // (the float coefficients of corners far below fs cost about 2 %)
  EXPECT_NEAR(dc, 10.0, 0.2);
  EXPECT_NEAR(d.sectionGain * (1.0 - d.b1 + d.b2) / (1.0 + d.a1 - d.a2), 0.1, 0.002);

  // Custom EQ: Scoop 0 puts both corners on note 70 Freq + 40; never
  // above 1, even at a high note and a low rate.
  Eq<CustomEQ> tone(44100.0f);
  tone.model.setParamNotch(0.0f);
  tone.model.setParamPitch(0.5f);
  const float corner = exp2Lookup(noteIndex(75.0f)) * 6.283f / 44100.0f;
  EXPECT_NEAR(tone.model.ramp().target[CustomEQ::kLowCoefLane], corner, 1e-6f);
  EXPECT_EQ(tone.model.ramp().target[CustomEQ::kLowCoefLane], tone.model.ramp().target[CustomEQ::kHighCoefLane]);
  Eq<CustomEQ> low(8000.0f);
  low.model.setParamPitch(1.0f);
  low.model.setParamNotch(1.0f);
  EXPECT_EQ(low.model.ramp().target[CustomEQ::kHighCoefLane], 1.0f);
  // Tone 0.5 gives equal path gains 2c x 0.5 = c (0 dB at Output 0.5).
  EXPECT_NEAR(tone.model.ramp().target[CustomEQ::kLowGainLane], 1.0f, 1e-5f);
  EXPECT_NEAR(tone.model.ramp().target[CustomEQ::kHighGainLane], 1.0f, 1e-5f);
  // While off, Tone and Level only store.
  Eq<CustomEQ> off(44100.0f, false);
  off.model.setParamTone(0.0f);
  off.model.setParamLevel(1.0f);
  EXPECT_EQ(off.model.tone(), 0.0f);
  EXPECT_EQ(off.model.ramp().target[CustomEQ::kLowGainLane], 0.0f);
  EXPECT_EQ(off.model.ramp().target[CustomEQ::kDirectLane], 1.0f);
}

TEST(Equalisers, PeakKernelsAreOneFrameLateAndFlatWhenFlat) {
  Eq<EQ_Param> param(88200.0f, false);
  param.model.setVolume(1.0f);
  param.start();
  const std::vector<float> p = param.run(impulse(64));
  EXPECT_EQ(p[0], 0.0f);
  EXPECT_NEAR(p[1], 10.0f, 1e-3f);
  for (size_t i = 2; i < p.size(); ++i) ASSERT_NEAR(p[i], 0.0f, 1e-5f) << i;

  Eq<EQ_Graphic> graphic(88200.0f, false);
  for (int b = 0; b < 8; ++b) graphic.model.setBand(b, 0.5f);
  graphic.model.setVolume(0.5f);
  graphic.start();
  const std::vector<float> x = noise(600, 0.5f);
  const std::vector<float> g = graphic.run(x);
  EXPECT_EQ(g[0], 0.0f);
  for (size_t i = 1; i < x.size(); ++i) ASSERT_NEAR(g[i], x[i - 1], 1e-4f) << i;
  for (size_t i = 1; i < x.size(); ++i) ASSERT_NEAR(graphic.right[i], x[i - 1], 1e-4f) << i;
}

TEST(Equalisers, FadeZeroPassesTheInputExactly) {
  const std::vector<float> x = noise(300, 0.9f, 11);
  const auto check = [&](auto&& eq, const char* name) {
    SCOPED_TRACE(name);
    eq.model.deactivate(false);
    const std::vector<float> y = eq.run(x);
    for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(y[i], x[i]) << i;
  };
  {
    Eq<EQ_Param> e;
    e.model.setGain_1(1.0f);
    check(e, "EQ_Param");
  }
  {
    Eq<EQ_Graphic> e;
    e.model.setBand(2, 1.0f);
    check(e, "EQ_Graphic");
  }
  {
    Eq<EQ_Shelf> e;
    e.model.setGain_2(0.0f);
    check(e, "EQ_Shelf");
  }
}

TEST(Equalisers, OneFrameCallsEqualOneBlockWhileRamping) {
  const std::vector<float> x = noise(kBlock * 6, 0.5f, 5);
  const auto check = [&](auto&& a, auto&& b, auto&& change, const char* name) {
    SCOPED_TRACE(name);
    change(a.model);
    change(b.model);
    const std::vector<float> whole = a.run(x);
    const std::vector<float> split = b.run(x, 1);
    for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(whole[i], split[i]) << i;
  };
  check(
      Eq<EQ_Param>{}, Eq<EQ_Param>{}, [](EQ_Param& m) { m.setGain_2(0.9f), m.setFreq_2(0.3f); }, "EQ_Param");
  check(
      Eq<EQ_Graphic>{}, Eq<EQ_Graphic>{}, [](EQ_Graphic& m) { m.setBand(7, 0.0f), m.setPitchMax(1.0f); }, "EQ_Graphic");
  check(
      Eq<EQ_Shelf>{}, Eq<EQ_Shelf>{}, [](EQ_Shelf& m) { m.setGain_1(0.1f); }, "EQ_Shelf");
  check(
      Eq<CustomEQ>{}, Eq<CustomEQ>{}, [](CustomEQ& m) { m.setParamTone(0.1f), m.setParamPitch(0.9f); }, "CustomEQ");
}

TEST(Equalisers, ResponseCurvesAndTheirFlags) {
  constexpr int32_t kColumns = 800, kHeight = 116;
  std::vector<int32_t> rows(kColumns, -7);
  Eq<EQ_Param> param;
  EXPECT_TRUE(param.model.responseChanged());
  param.model.fillResponseCurve(rows.data(), kColumns, kHeight);
  EXPECT_FALSE(param.model.responseChanged());
  for (int32_t r : rows) ASSERT_EQ(r, 58);
  for (auto set : {&EQ_Param::setBandwidth_1, &EQ_Param::setBandwidth_2}) (param.model.*set)(0.5f);
  param.model.setGain_1(1.0f);
  param.model.setGain_2(1.0f);
  param.model.setFreq_1(0.4f);
  param.model.setFreq_2(0.4f);
  EXPECT_TRUE(param.model.responseChanged());
  param.model.fillResponseCurve(rows.data(), kColumns, kHeight);
  EXPECT_EQ(*std::max_element(rows.begin(), rows.end()), 115);
  param.model.setGain_1(0.0f);
  param.model.setGain_2(0.0f);
  param.model.fillResponseCurve(rows.data(), kColumns, kHeight);
  EXPECT_EQ(*std::min_element(rows.begin(), rows.end()), 0);
  // The volume is no part of the curve and leaves the flag down.
  param.model.setVolume(0.9f);
  EXPECT_FALSE(param.model.responseChanged());

  Eq<EQ_Shelf> shelf;
  shelf.model.setGain_1(1.0f);
  shelf.model.setFreq_1(0.6f);
  shelf.model.fillResponseCurve(rows.data(), kColumns, kHeight);
  EXPECT_EQ(rows.front(), 115);
  EXPECT_EQ(rows.back(), 58);

  Eq<EQ_Graphic> graphic;
  graphic.model.setGainRange(1.0f);
  for (int b = 0; b < 8; ++b) graphic.model.setBand(b, 1.0f);
  graphic.model.fillResponseCurve(rows.data(), kColumns, kHeight);
  EXPECT_EQ(*std::max_element(rows.begin(), rows.end()), 115);
  for (int b = 0; b < 8; ++b) graphic.model.setBand(b, 0.0f);
  graphic.model.fillResponseCurve(rows.data(), kColumns, kHeight);
  EXPECT_EQ(*std::min_element(rows.begin(), rows.end()), -1);
  for (int32_t r : rows) ASSERT_LE(r, 115);

  // Bad requests write nothing and still lower the curve flag; the labels
  // flag stays up once the band notes moved.
  std::vector<int32_t> untouched(4, 99);
  graphic.model.setBand(1, 0.7f);
  graphic.model.setPitchMin(0.2f);
  EXPECT_TRUE(graphic.model.responseChanged());
  for (int32_t n : {0, -1}) graphic.model.fillResponseCurve(untouched.data(), n, kHeight);
  graphic.model.fillResponseCurve(untouched.data(), 4, 0);
  graphic.model.fillResponseCurve(nullptr, 4, kHeight);
  param.model.fillResponseCurve(untouched.data(), 0, kHeight);
  param.model.fillResponseCurve(untouched.data(), 4, -3);
  for (int32_t r : untouched) EXPECT_EQ(r, 99);
  EXPECT_FALSE(graphic.model.responseChanged());
  EXPECT_TRUE(graphic.model.bandLabelsChanged());
  graphic.model.fillResponseCurve(rows.data(), kColumns, kHeight);
  EXPECT_TRUE(graphic.model.bandLabelsChanged());
}

TEST(Equalisers, BadValuesKeepTheOutputFinite) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -1.0f, 2.0f};
  const std::vector<float> x = noise(kBlock * 4, 0.5f);
  const auto check = [&](auto&& eq, auto setters, const char* name) {
    SCOPED_TRACE(name);
    for (auto set : setters)
      for (float v : bad) {
        (eq.model.*set)(v);
        for (float y : eq.run(x)) ASSERT_TRUE(std::isfinite(y)) << v;
      }
  };
  using P = EQ_Param;
  using S = EQ_Shelf;
  using C = CustomEQ;
  using G = EQ_Graphic;
  check(Eq<P>{},
        std::vector{&P::setFreq_1, &P::setGain_1, &P::setBandwidth_1, &P::setFreq_2, &P::setGain_2, &P::setBandwidth_2,
                    &P::setVolume},
        "EQ_Param");
  check(Eq<S>{}, std::vector{&S::setFreq_1, &S::setGain_1, &S::setFreq_2, &S::setGain_2, &S::setVolume}, "EQ_Shelf");
  check(Eq<C>{}, std::vector{&C::setParamTone, &C::setParamLevel, &C::setParamPitch, &C::setParamNotch}, "CustomEQ");
  check(Eq<G>{}, std::vector{&G::setPitchMin, &G::setPitchMax, &G::setGainRange, &G::setVolume}, "EQ_Graphic");
  Eq<G> g;
  for (float v : bad) g.model.setBand(4, v);
  EXPECT_EQ(g.model.bandValue(4), 1.0f);  // 2 clamped to 1; NaN kept it
  g.model.setBand(-1, 1.0f);
  g.model.setBand(8, 1.0f);
  for (float y : g.run(x)) ASSERT_TRUE(std::isfinite(y));
  // NaN leaves a stored value as it was.
  Eq<P> p;
  p.model.setFreq_1(0.25f);
  const float before = p.model.bandFrequency(0);
  p.model.setFreq_1(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(p.model.bandFrequency(0), before);
  // The band-by-value entry of a holder (a convolution effect's filter).
  p.model.setBandFrequency(0, 800.0f);
  p.model.setBandRatio(0, 1.5f);
  EXPECT_EQ(p.model.bandFrequency(0), 800.0f);
  EXPECT_EQ(p.model.bandRatio(0), 1.5f);
}
