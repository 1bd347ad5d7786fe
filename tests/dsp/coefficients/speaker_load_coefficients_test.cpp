#include "dsp/coefficients/speaker_load_coefficients.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>

#include "dsp/kernels/speaker_load_kernel.h"
#include "dsp/models/orange.h"

using VL::DSP::SpeakerLoadCoefficients;
using VL::DSP::speakerLoadCoefficients;
using VL::DSP::SpeakerLoadLayout;
using VL::DSP::SpeakerLoadRecord;
using VL::DSP::speakerLoadRecords;

namespace {

using Complex = std::complex<double>;

constexpr float kG = 0.00042556907f;
constexpr SpeakerLoadLayout kThirdOnly{false, false, kG};  // the AC30's row
constexpr SpeakerLoadLayout kAllInBank{true, true, 0.5f};
// The bass head's row under "AQ4 Mode": section 3 without its zero.
constexpr SpeakerLoadLayout kDroppedZero = SpeakerLoadLayout{true, true, 1.0f, false, true}.placed(true);

bool same(const SpeakerLoadCoefficients& a, const SpeakerLoadCoefficients& b) {
  for (int lane = 0; lane < 4; ++lane) {
    if (a.b0[lane] != b.b0[lane] || a.b1[lane] != b.b1[lane] || a.b2[lane] != b.b2[lane] || a.a1[lane] != b.a1[lane] ||
        a.a2[lane] != b.a2[lane])
      return false;
  }
  return a.outputFactor == b.outputFactor;
}

// The bank's transfer function at frequency hz from its coefficients and
// output factor.
Complex bankResponse(const SpeakerLoadCoefficients& c, double hz, double rate) {
  const Complex zi = std::exp(Complex(0.0, -2.0 * M_PI * hz / rate));  // z^-1
  Complex sum = 0.0;
  for (int lane = 0; lane < 4; ++lane) {
    const Complex num = double(c.b0[lane]) + double(c.b1[lane]) * zi + double(c.b2[lane]) * zi * zi;
    const Complex den = 1.0 + double(c.a1[lane]) * zi + double(c.a2[lane]) * zi * zi;
    sum += num / den;
  }
  return sum * double(c.outputFactor);
}

// The same from the record, in double precision: every section's zeros and
// poles mapped by z = (c + r) / (c - r), the resonances' poles kept at least
// m off the real axis.
Complex recordResponse(const SpeakerLoadRecord& r, const SpeakerLoadLayout& layout, double hz, double rate) {
  const double c = rate / M_PI;
  const double m = c * 0.00031166576;
  const auto map = [c](double re, double im) { return (c + Complex(re, im)) / (c - Complex(re, im)); };
  const Complex zi = std::exp(Complex(0.0, -2.0 * M_PI * hz / rate));
  Complex sum = 0.0;
  if (layout.allSections) {
    for (const SpeakerLoadRecord::Resonance* s : {&r.section1, &r.section2}) {
      const Complex z1 = map(s->zero1.re, s->zero1.im), z2 = map(s->zero2.re, s->zero2.im);
      const Complex p1 = map(s->pole1.re, std::max(double(s->pole1.im), m));
      const Complex p2 = map(s->pole2.re, std::min(double(s->pole2.im), -m));
      sum += double(s->gain) * (1.0 - z1 * zi) * (1.0 - z2 * zi) / ((1.0 - p1 * zi) * (1.0 - p2 * zi));
    }
  }
  const Complex zq = layout.section3ZeroDropped ? Complex(0.0) : map(r.zero3.re, 0.0);
  const Complex zp = map(r.pole3.re, 0.0);
  sum += double(r.gain3) * (1.0 - zq * zi) / (1.0 - zp * zi);
  return sum * double(layout.outputConstant) * double(r.overallGain);
}

TEST(SpeakerLoadRecordsTest, TheTableHoldsResonancesARealSectionAndTheNoLoadRecord) {
  for (int i = 0; i < VL::DSP::kNoSpeakerLoad; ++i) {
    SCOPED_TRACE(i);
    const SpeakerLoadRecord& r = speakerLoadRecords[i];
    for (const SpeakerLoadRecord::Resonance* s : {&r.section1, &r.section2}) {
      EXPECT_EQ(s->zero1.re, 0.0f);
      EXPECT_EQ(s->zero1.im, 0.0f);
      EXPECT_EQ(s->zero2.re, -100000.0f);
      EXPECT_EQ(s->zero2.im, 0.0f);
      EXPECT_LT(s->pole1.re, 0.0f);
      EXPECT_GT(s->pole1.im, 0.0f);
      EXPECT_EQ(s->pole2.re, s->pole1.re);
      EXPECT_EQ(s->pole2.im, -s->pole1.im);
      EXPECT_GT(s->gain, 0.0f);
    }
    EXPECT_EQ(r.zero3.im, 0.0f);
    EXPECT_EQ(r.pole3.im, 0.0f);
    EXPECT_LT(r.pole3.re, r.zero3.re);
    EXPECT_EQ(r.overallGain, i == 14 ? 3.0f : i == 16 ? 2.0f : 1.0f);
  }
  for (int i = 24; i <= 26; ++i) EXPECT_EQ(std::memcmp(&speakerLoadRecords[i], &speakerLoadRecords[23], 96), 0);
  const SpeakerLoadRecord& none = speakerLoadRecords[VL::DSP::kNoSpeakerLoad];
  const float* f = reinterpret_cast<const float*>(&none);
  for (int k = 0; k < 24; ++k) EXPECT_EQ(f[k], k == 22 || k == 23 ? 1.0f : 0.0f) << k;

  EXPECT_EQ(VL::DSP::speakerLoadRecord(0), &speakerLoadRecords[0]);
  EXPECT_EQ(VL::DSP::speakerLoadRecord(26), &speakerLoadRecords[26]);
  for (int32_t index : {27, 28, -1, 1000}) EXPECT_EQ(VL::DSP::speakerLoadRecord(index), nullptr) << index;
}

TEST(SpeakerLoadCoefficientsTest, NoLoadPassesTheInputWithTheOutputConstantWhereTheModelPutsIt) {
  const SpeakerLoadCoefficients factor = VL::DSP::noSpeakerLoad(kThirdOnly);
  const SpeakerLoadCoefficients inBank = VL::DSP::noSpeakerLoad(kAllInBank);
  for (int lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(factor.b0[lane], lane == 2 ? 1.0f : 0.0f);
    EXPECT_EQ(inBank.b0[lane], lane == 2 ? 0.5f : 0.0f);
    for (const SpeakerLoadCoefficients* c : {&factor, &inBank}) {
      EXPECT_EQ(c->b1[lane], 0.0f);
      EXPECT_EQ(c->b2[lane], 0.0f);
      EXPECT_EQ(c->a1[lane], 0.0f);
      EXPECT_EQ(c->a2[lane], 0.0f);
    }
  }
  EXPECT_EQ(factor.outputFactor, kG);
  EXPECT_EQ(inBank.outputFactor, 1.0f);
}

// Every record, both layouts, at two internal rates: the bank's response
// from the float coefficients follows the bilinear map of the record done
// in double precision, across the band (within 0.2 %). The section-3-only layout keeps
// lanes 0 and 1 silent (their feedback formed all the same) and puts the
// output constant times the record's overall gain into the output factor.
TEST(SpeakerLoadCoefficientsTest, TheBankFollowsTheRecordsAnalogResponse) {
  for (const float rate : {4.0f * 44100.0f, 4.0f * 88200.0f}) {
    for (int i = 0; i < VL::DSP::kNoSpeakerLoad; ++i) {
      SCOPED_TRACE(::testing::Message() << "rate " << rate << " record " << i);
      const SpeakerLoadRecord& r = speakerLoadRecords[i];
      for (const SpeakerLoadLayout* layout : {&kThirdOnly, &kAllInBank, &kDroppedZero}) {
        SpeakerLoadCoefficients c;
        ASSERT_TRUE(speakerLoadCoefficients(r, rate, *layout, c));
        EXPECT_EQ(c.b1[2] == 0.0f, layout->section3ZeroDropped);
        for (double hz : {40.0, 400.0, 3000.0, 12000.0}) {
          // The resonances lie between 17 and 120 Hz, some only a few hertz
          // wide; there float coefficients at these rates move them by a
          // fraction of a hertz, so they are compared above them.
          if (layout->allSections && hz < 100.0) continue;
          const Complex expected = recordResponse(r, *layout, hz, rate);
          EXPECT_LT(std::abs(bankResponse(c, hz, rate) - expected), 2e-3 * std::abs(expected)) << hz;
        }
        EXPECT_EQ(c.b0[3], 0.0f);
        EXPECT_EQ(c.a1[3], 0.0f);
        EXPECT_EQ(c.a2[2], 0.0f);
        EXPECT_EQ(c.b2[2], 0.0f);
        if (!layout->allSections) {
          for (int lane = 0; lane < 2; ++lane) {
            EXPECT_EQ(c.b0[lane], 0.0f);
            EXPECT_EQ(c.b1[lane], 0.0f);
            EXPECT_EQ(c.b2[lane], 0.0f);
            EXPECT_NE(c.a1[lane], 0.0f);
          }
          EXPECT_EQ(c.b0[2], r.gain3);
          EXPECT_EQ(c.outputFactor, kG * r.overallGain);
        } else {
          EXPECT_EQ(c.outputFactor, 1.0f);
        }
      }
    }
  }
}

// The bank itself, run sample by sample on a constant input, settles on
// the response at 0 Hz; states start from where they were.
TEST(SpeakerLoadCoefficientsTest, TheBankSettlesOnItsDcGain) {
  const float rate = 4.0f * 88200.0f;
  SpeakerLoadCoefficients c;
  ASSERT_TRUE(speakerLoadCoefficients(speakerLoadRecords[14], rate, kThirdOnly, c));
  VL::DSP::SpeakerLoadBank bank;
  bank.setCoefficients(c);
  float y = 0.0f;
  for (int i = 0; i < 20000; ++i) y = bank.step(1.0f);
  const double dc = std::abs(recordResponse(speakerLoadRecords[14], kThirdOnly, 0.0, rate)) / double(c.outputFactor);
  EXPECT_NEAR(y, dc, 1e-4 * dc);
  // New coefficients leave the states alone.
  const VL::DSP::SpeakerLoadBank before = bank;
  bank.setCoefficients(VL::DSP::noSpeakerLoad(kThirdOnly));
  EXPECT_EQ(std::memcmp(bank.s1, before.s1, sizeof(bank.s1)), 0);
  EXPECT_EQ(std::memcmp(bank.s2, before.s2, sizeof(bank.s2)), 0);
  bank.clearState();
  EXPECT_EQ(bank.step(0.25f), 0.25f);
}

// A resonance whose poles lie closer to the real axis than rate / 10080 Hz
// is formed with them moved out to that distance.
TEST(SpeakerLoadCoefficientsTest, PolesNearTheRealAxisAreMovedOutToTheMinimum) {
  const float rate = 4.0f * 44100.0f;
  const float m = rate * 0.31830987f * 0.00031166576f;
  EXPECT_NEAR(m, 17.5f, 0.01f);
  SpeakerLoadRecord close = speakerLoadRecords[17];
  close.section2.pole1.im = 3.0f;
  close.section2.pole2.im = -3.0f;
  SpeakerLoadRecord moved = close;
  moved.section2.pole1.im = m;
  moved.section2.pole2.im = -m;
  SpeakerLoadCoefficients a, b;
  ASSERT_TRUE(speakerLoadCoefficients(close, rate, kAllInBank, a));
  ASSERT_TRUE(speakerLoadCoefficients(moved, rate, kAllInBank, b));
  EXPECT_TRUE(same(a, b));
}

// Records and rates that give no usable bank are refused and leave the
// coefficients as they were: roots that are no numbers, a divisor of 0
// (a root at c itself), an unstable section, a rate that is no rate, an
// overall gain that is not finite.
TEST(SpeakerLoadCoefficientsTest, UnusableRecordsAndRatesAreRefused) {
  const float rate = 4.0f * 88200.0f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    void (*spoil)(SpeakerLoadRecord&);
    float rate;
  } cases[] = {
      {"NaN pole 3", [](SpeakerLoadRecord& r) { r.pole3.re = std::numeric_limits<float>::quiet_NaN(); }, rate},
      {"NaN resonance pole",
       [](SpeakerLoadRecord& r) { r.section1.pole1.re = std::numeric_limits<float>::quiet_NaN(); }, rate},
      {"root at c", [](SpeakerLoadRecord& r) { r.pole3.re = 4.0f * 88200.0f * 0.31830987f; }, rate},
      {"unstable pole 3", [](SpeakerLoadRecord& r) { r.pole3.re = 500.0f; }, rate},
      {"infinite gain", [](SpeakerLoadRecord& r) { r.overallGain = std::numeric_limits<float>::infinity(); }, rate},
      {"zero rate", [](SpeakerLoadRecord&) {}, 0.0f},
      {"NaN rate", [](SpeakerLoadRecord&) {}, nan},
      {"infinite rate", [](SpeakerLoadRecord&) {}, inf},
      {"negative rate", [](SpeakerLoadRecord&) {}, -rate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const SpeakerLoadLayout* layout : {&kThirdOnly, &kAllInBank}) {
      SpeakerLoadRecord r = speakerLoadRecords[5];
      c.spoil(r);
      SpeakerLoadCoefficients out = VL::DSP::noSpeakerLoad(*layout);
      const SpeakerLoadCoefficients before = out;
      EXPECT_FALSE(speakerLoadCoefficients(r, c.rate, *layout, out));
      EXPECT_TRUE(same(out, before));
    }
  }
  // An unstable resonance matters only where it sounds.
  SpeakerLoadRecord r = speakerLoadRecords[5];
  r.section1.pole1.re = r.section1.pole2.re = 40.0f;
  SpeakerLoadCoefficients out;
  EXPECT_TRUE(speakerLoadCoefficients(r, rate, kThirdOnly, out));
  EXPECT_FALSE(speakerLoadCoefficients(r, rate, kAllInBank, out));
}

}  // namespace

namespace {

// The second form's response: per section g (1 - Q z^-1 + QQ z^-2) /
// (1 - P z^-1 + PP z^-2), lanes 0 to 2.
Complex orangeResponse(const VL::DSP::SpeakerLoadOrangeCoefficients& c, double hz, double rate) {
  const Complex zi = std::exp(Complex(0.0, -2.0 * M_PI * hz / rate));
  Complex sum = 0.0;
  for (int lane = 0; lane < 3; ++lane) {
    const Complex num = 1.0 + double(c.negQ[lane]) * zi + double(c.QQ[lane]) * zi * zi;
    const Complex den = 1.0 - double(c.P[lane]) * zi - double(c.negPP[lane]) * zi * zi;
    sum += double(c.g[lane]) * num / den;
  }
  return sum;
}

// The British heads' own records: 23 to 26 with section 1 at half gain, 19
// with section 2 at 0.55 of its gain.
SpeakerLoadRecord britishHeadRecord(int index) {
  SpeakerLoadRecord r = speakerLoadRecords[index];
  if (index >= 23 && index <= 26) r.section1.gain *= 0.5f;
  if (index == 19) r.section2.gain *= 0.55f;
  return r;
}

}  // namespace

// The "Zedazi"'s row: all three sections in the second form with the output
// constant in the section gains, its records changed by index; against the
// bilinear map done in double precision (within 0.2 % above the resonances),
// at two rates. A
// kept record is changed by the index it came with, and the bank's step
// follows the first form's on the same sections.
TEST(SpeakerLoadCoefficientsTest, TheSecondFormFollowsTheAdjustedRecordsAnalogResponse) {
  constexpr SpeakerLoadLayout layout = VL::DSP::OraOrange::kSpeakerLoadLayout;
  EXPECT_NEAR(layout.outputConstant, 0.0316228 * 0.0297228, 1e-10);
  constexpr SpeakerLoadLayout firstForm{true, true, layout.outputConstant};
  for (const float rate : {4.0f * 44100.0f, 4.0f * 88200.0f}) {
    for (int i = 0; i < VL::DSP::kNoSpeakerLoad; ++i) {
      SCOPED_TRACE(::testing::Message() << "rate " << rate << " record " << i);
      VL::DSP::KeptSpeakerLoad kept;
      kept.keep(i, &speakerLoadRecords[i]);
      const VL::DSP::SpeakerLoadOrangeCoefficients c = kept.orangeCoefficients(rate, layout);
      const SpeakerLoadRecord expected = britishHeadRecord(i);
      // Above the resonances, as for the first form.
      for (double hz : {400.0, 3000.0, 12000.0}) {
        const Complex got = orangeResponse(c, hz, rate);
        const Complex want = recordResponse(expected, firstForm, hz, rate);
        EXPECT_LT(std::abs(got - want), 2e-3 * std::abs(want)) << hz;
      }
      EXPECT_EQ(c.g[3], 1.0f);
      EXPECT_EQ(c.P[3], 0.0f);
      EXPECT_EQ(c.negQ[3], 0.0f);

      // The step of each form on an impulse.
      VL::DSP::SpeakerLoadBankOrange second;
      second.setCoefficients(c);
      VL::DSP::SpeakerLoadBank first;
      SpeakerLoadCoefficients f;
      ASSERT_TRUE(speakerLoadCoefficients(expected, rate, firstForm, f));
      first.setCoefficients(f);
      for (int n = 0; n < 64; ++n) {
        const float x = n == 0 ? 1.0f : 0.0f;
        const float a = second.step(x);
        const float b = first.step(x);
        ASSERT_NEAR(a, b, 1e-6f * std::max(1.0f, std::fabs(b))) << n;
      }
    }
  }
}

// No load in the second form: lanes 0 to 2 pass only lane 2, with gain G;
// lane 3's gain is 1 and its P and -Q are cleared, whatever the kernel had
// put into its other fields.
TEST(SpeakerLoadCoefficientsTest, TheSecondFormsNoLoadPassesTheInputTimesTheOutputConstant) {
  constexpr SpeakerLoadLayout layout = VL::DSP::OraOrange::kSpeakerLoadLayout;
  VL::DSP::SpeakerLoadBankOrange bank;
  for (int lane = 0; lane < 4; ++lane) {
    bank.P[lane] = bank.negQ[lane] = bank.negPP[lane] = bank.QQ[lane] = bank.g[lane] = 0.25f;
  }
  VL::DSP::KeptSpeakerLoad kept;
  for (int32_t index : {27, 5, -1}) {
    kept.keep(index, index == 5 ? nullptr : &speakerLoadRecords[0]);
    bank.setCoefficients(kept.orangeCoefficients(4.0f * 88200.0f, layout));
    for (int lane = 0; lane < 3; ++lane) {
      EXPECT_EQ(bank.P[lane], 0.0f);
      EXPECT_EQ(bank.negQ[lane], 0.0f);
      EXPECT_EQ(bank.negPP[lane], 0.0f);
      EXPECT_EQ(bank.QQ[lane], 0.0f);
      EXPECT_EQ(bank.g[lane], lane == 2 ? layout.outputConstant : 0.0f);
    }
    EXPECT_EQ(bank.P[3], 0.0f);
    EXPECT_EQ(bank.negQ[3], 0.0f);
    EXPECT_EQ(bank.g[3], 1.0f);
    EXPECT_EQ(bank.negPP[3], 0.25f) << "the kernel's own";
    bank.clearState();
    EXPECT_EQ(bank.step(2.0f), 2.0f * layout.outputConstant);
    EXPECT_EQ(bank.step(-1.0f), -layout.outputConstant);
  }
}

// The adjustments are a table by speaker index; a layout without one reads
// every record as it is, and the first form reads the adjusted record too.
TEST(SpeakerLoadCoefficientsTest, AdjustmentsChangeOnlyTheNamedRecordsAndSection) {
  constexpr SpeakerLoadLayout layout = VL::DSP::OraOrange::kSpeakerLoadLayout;
  for (int i = 0; i < VL::DSP::kNoSpeakerLoad; ++i) {
    const SpeakerLoadRecord r = VL::DSP::adjustedSpeakerLoad(speakerLoadRecords[i], i, layout);
    const SpeakerLoadRecord want = britishHeadRecord(i);
    EXPECT_EQ(std::memcmp(&r, &want, sizeof r), 0) << i;
    const SpeakerLoadRecord plain = VL::DSP::adjustedSpeakerLoad(speakerLoadRecords[i], i, kAllInBank);
    EXPECT_EQ(std::memcmp(&plain, &speakerLoadRecords[i], sizeof plain), 0) << i;
  }
  static constexpr VL::DSP::SpeakerGainAdjustment third[] = {{18, 19, 3, 0.6f}};
  constexpr SpeakerLoadLayout thirdOnly{false, true, 1.0f, false, false, third, 1};
  VL::DSP::KeptSpeakerLoad kept;
  kept.keep(18, &speakerLoadRecords[18]);
  const SpeakerLoadCoefficients c = kept.coefficients(4.0f * 44100.0f, thirdOnly);
  EXPECT_FLOAT_EQ(c.b0[2], speakerLoadRecords[18].gain3 * 0.6f);
}
