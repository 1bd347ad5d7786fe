#include "dsp/models/plexi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/bassman_coefficients.h"
#include "dsp/coefficients/plexi_coefficients.h"
#include "dsp/coefficients/speaker_load_coefficients.h"
#include "dsp/models/bassman.h"
#include "support/alloc_counter.h"

using VL::DSP::OraBassman;
using VL::DSP::OraPlexi;
using VL::DSP::PlexiFamilyModel;
using VL::DSP::speakerLoadRecords;

namespace {

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

// A model initialised, prepared (at `rate`) and, unless told, active with
// its ramps at rest.
template <class M>
struct Amp {
  M model;
  explicit Amp(bool active = true, float rate = kRate, const std::function<void(M&)>& settings = {}) {
    EXPECT_TRUE(model.initialize());
    if (settings) settings(model);
    model.prepare(rate, kBlock, 1);
    if (active) {
      model.activate(false);
      model.advanceBypassFade();
    }
  }
  ~Amp() { model.release(); }
  // `x` on both inputs in blocks of `block` frames; the left output.
  std::vector<float> run(const std::vector<float>& x, int32_t block = kBlock) {
    std::vector<float> l = x, r = x;
    for (size_t done = 0; done < l.size(); done += size_t(block)) {
      const int32_t n = int32_t(std::min(size_t(block), l.size() - done));
      float* io[2] = {l.data() + done, r.data() + done};
      model.process(io, io, n);
      model.advanceBypassFade();
    }
    return l;
  }
};

std::vector<float> pluck(size_t frames, float level, uint32_t seed = 1) {
  std::vector<float> x(frames);
  uint32_t noise = seed;
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i % 6000) / double(kRate);
    noise = noise * 1664525u + 1013904223u;
    const double n = (double(noise >> 8) / double(1u << 24) - 0.5) * 0.01;
    x[i] = float(
        level * (std::exp(-t * 9.0) * (std::sin(2.0 * M_PI * 147.0 * t) + 0.4 * std::sin(2.0 * M_PI * 441.0 * t)) + n));
  }
  return x;
}

template <class M>
class PlexiFamilyTest : public ::testing::Test {};
using Models = ::testing::Types<OraPlexi, OraBassman>;
TYPED_TEST_SUITE(PlexiFamilyTest, Models);

}  // namespace

// The setters against what their formulas give, one row per case.
TEST(PlexiModelTest, SettersGiveTheirValues) {
  Amp<OraPlexi> amp(false);
  OraPlexi& m = amp.model;
  const auto& s = m.settings();
  const auto& ramp = m.ramp();
  const auto& k = m.kernelCoefficients();
  const float scale = k.powerScale[0];

  m.setParamBias(1.0f);
  EXPECT_EQ(s.biasScale, 0.0f);
  for (const float variac : {0.0f, 0.3f, 1.0f}) {
    m.setParamVariac(variac);
    EXPECT_FLOAT_EQ(k.powerBias[0], -14.6f * scale) << variac;
    EXPECT_EQ(k.powerBias[1], k.powerBias[0]);
  }
  m.setParamVariac(0.0f);
  EXPECT_EQ(s.supplyVoltage, 1.0f);
  m.setParamVariac(1.0f);
  EXPECT_FLOAT_EQ(s.supplyVoltage, 970.0f);
  m.setParamBias(0.5f);
  m.setParamVariac(0.5f);
  EXPECT_FLOAT_EQ(k.powerBias[0], (485.0f * -0.0742f - 14.6f) * scale);

  m.setParamBass(0.0f);
  EXPECT_FLOAT_EQ(s.bassShape, 0.19f);
  m.setParamBass(1.0f);
  EXPECT_FLOAT_EQ(s.bassShape, 0.9995f);
  m.setParamMid(0.3f);
  EXPECT_FLOAT_EQ(ramp.target[1], 0.3f * 0.14255f);
  EXPECT_FLOAT_EQ(ramp.target[5], (0.9995f * 0.74131f - 0.3f * 0.14255f) * 0.5f);
  EXPECT_EQ(ramp.current[5], ramp.target[5]) << "an idle model takes its targets at once";

  m.setParamVolume1(0.0f);
  EXPECT_NEAR(ramp.target[2], 0.0f, 1e-4f);
  EXPECT_NEAR(ramp.target[6], 0.0f, 1e-4f);
  m.setParamVolume1(1.0f);
  EXPECT_NEAR(ramp.target[6], 2.0f, 2e-3f);
  EXPECT_FLOAT_EQ(ramp.target[2], 0.8f * ramp.target[6]);
  m.setParamVolume2(1.0f);
  EXPECT_NEAR(ramp.target[7], 2.0f, 2e-3f);
  m.setParamTreble(1.0f);
  EXPECT_NEAR(ramp.target[3], 0.5f * std::pow(10.0f, -3.9f / 20.0f), 1e-3f);
  m.setParamPresence(1.0f);
  EXPECT_EQ(ramp.target[0], 0.0f);
  EXPECT_FLOAT_EQ(ramp.target[4], 0.00389367f);
}

TEST(BassmanModelTest, SettersGiveTheirValues) {
  Amp<OraBassman> amp(false);
  OraBassman& m = amp.model;
  const auto& s = m.settings();
  const auto& ramp = m.ramp();

  m.setParamTreble(1.0f);
  EXPECT_NEAR(s.trebleFactor, 0.794f, 1e-3f);
  m.setParamTreble(0.0f);
  EXPECT_NEAR(s.trebleFactor, 1.0f, 1e-6f);
  m.setParamMid(1.0f);
  EXPECT_FLOAT_EQ(s.midShape, 0.2851f);
  EXPECT_FLOAT_EQ(ramp.target[1], 0.2851f);
  // Lane 5 never below 0: a small bass shape under a full mid.
  m.setParamBass(0.0f);
  EXPECT_EQ(ramp.target[5], 0.0f);
  for (const float t : {0.0f, 0.5f, 1.0f}) {
    m.setParamTreble(t);
    EXPECT_GE(ramp.target[5], 0.0f);
  }
  struct Bright {
    float knob;
    float boost;
  };
  for (const Bright c : {Bright{0.0f, 0.0f}, Bright{1.0f, 0.0f}, Bright{0.5f, 0.625f}}) {
    m.setParamVolBright(c.knob);
    EXPECT_FLOAT_EQ(ramp.target[7], c.boost) << c.knob;
  }
  m.setParamVolNormal(0.0f);
  EXPECT_NEAR(ramp.target[2], 0.0f, 1e-4f);
  m.setParamVariac(0.0f);
  EXPECT_EQ(s.supplyVoltage, 1.0f);
  m.setParamVariac(1.0f);
  EXPECT_FLOAT_EQ(s.supplyVoltage, 940.0f);
  m.setParamBias(1.0f);
  EXPECT_FLOAT_EQ(m.kernelCoefficients().powerBias[0], -9.7f * m.kernelCoefficients().powerScale[0]);
}

// Every field that depends on the rate equals what fresh setters give
// after a prepare at another rate: the sag coefficients among them.
TYPED_TEST(PlexiFamilyTest, APrepareAtANewRateLeavesNothingOfTheOldRate) {
  const auto settings = [](TypeParam& m) {
    m.setParamSag(0.8f);
    m.setParamResponse(0.3f);
    m.setParamBass(0.7f);
    m.setParamHz(true);
  };
  Amp<TypeParam> moved(false, kRate, settings);
  moved.model.prepare(176400.0f, kBlock, 1);
  Amp<TypeParam> fresh(false, 176400.0f);
  settings(fresh.model);
  const auto& a = moved.model.kernelCoefficients();
  const auto& b = fresh.model.kernelCoefficients();
  EXPECT_EQ(a.chargeCoef, b.chargeCoef);
  EXPECT_EQ(a.loadCoef, b.loadCoef);
  EXPECT_EQ(a.rippleStep, b.rippleStep);
  for (int lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(a.supplyPoles[lane], b.supplyPoles[lane]) << lane;
    EXPECT_EQ(a.bankA[lane], b.bankA[lane]) << lane;
    EXPECT_EQ(a.bankB[lane], b.bankB[lane]) << lane;
    EXPECT_EQ(a.coupling[lane], b.coupling[lane]) << lane;
    EXPECT_EQ(a.plate[lane], b.plate[lane]) << lane;
  }
  EXPECT_EQ(a.feedbackSense, b.feedbackSense);
  // The feedback sense keeps its corner in hertz at every rate.
  const float corner = std::is_same_v<TypeParam, OraPlexi> ? 349.23f * 16.0f : 8370.0f;
  EXPECT_NEAR(a.feedbackSense / moved.model.rate().omegaScale, corner, 1.0f);
}

TYPED_TEST(PlexiFamilyTest, AtFadeZeroTheOutputIsTheMonoInputExactly) {
  Amp<TypeParam> amp(false);
  std::vector<float> l = pluck(2048, 2.0f, 3), r = pluck(2048, -0.7f, 5);
  std::vector<float> expected(l.size());
  for (size_t i = 0; i < l.size(); ++i) expected[i] = (l[i] + r[i]) * 0.5f;
  float* io[2] = {l.data(), r.data()};
  amp.model.process(io, io, int32_t(l.size()));
  for (size_t i = 0; i < l.size(); ++i) {
    ASSERT_EQ(l[i], expected[i]) << i;
    ASSERT_EQ(r[i], expected[i]) << i;
  }
}

// A reset head rests: a second of silence stays at the level of single-
// precision rounding (the "Plex" input stage settles within its first 30 ms
// with a peak of about 1.05e-6, -120 dB), with and without a speaker load.
TYPED_TEST(PlexiFamilyTest, SilenceAfterAResetStaysSilent) {
  for (const bool sixty : {false, true}) {
    Amp<TypeParam> amp(true, kRate, [sixty](TypeParam& m) {
      m.setParamHz(sixty);
      m.setSpeakerLoad(11, &speakerLoadRecords[11]);
    });
    const std::vector<float> out = amp.run(std::vector<float>(size_t(kRate), 0.0f));
    float peak = 0.0f;
    for (float y : out) peak = std::max(peak, std::fabs(y));
    EXPECT_LT(peak, 2e-6f) << sixty;
  }
}

TYPED_TEST(PlexiFamilyTest, AnyBlockSplitGivesTheSameSamplesAndAPluckSounds) {
  const std::vector<float> x = pluck(3000, 0.6f, 11);
  const std::vector<float> whole = Amp<TypeParam>().run(x, 3000);
  float peak = 0.0f;
  for (float y : whole) {
    ASSERT_TRUE(std::isfinite(y));
    peak = std::max(peak, std::fabs(y));
  }
  EXPECT_GT(peak, 1e-3f);
  for (const int32_t block : {1, 7, 128}) {
    Amp<TypeParam> amp;
    const std::vector<float> split = amp.run(x, block);
    for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(split[i], whole[i]) << block << " " << i;
  }
}

// Both volumes at 0: the second triode gets nothing, so the output is the
// splitter's rest alone (silence up to rounding) whatever the input.
TEST(PlexiKernelTest, BothVolumesAtZeroSilenceTheSecondTriode) {
  Amp<OraPlexi> amp(true, kRate, [](OraPlexi& m) {
    m.setParamVolume1(0.0f);
    m.setParamVolume2(0.0f);
  });
  // Zero within the exp2 table's interpolation error.
  for (int lane : {2, 6, 7}) EXPECT_NEAR(amp.model.ramp().current[lane], 0.0f, 1e-6f) << lane;
  const std::vector<float> out = amp.run(pluck(8820, 1.0f, 2));
  float peak = 0.0f;
  for (float y : out) peak = std::max(peak, std::fabs(y));
  EXPECT_LT(peak, 1e-5f);
}

// Presence 1 feeds back only the 370 Hz band, presence 0 only the full
// band: the weights of the two feedback paths.
TYPED_TEST(PlexiFamilyTest, PresenceSplitsTheFeedbackPaths) {
  Amp<TypeParam> amp(false);
  amp.model.setParamPresence(1.0f);
  EXPECT_EQ(amp.model.ramp().current[0], 0.0f);
  EXPECT_GT(amp.model.ramp().current[4], 0.0f);
  amp.model.setParamPresence(0.0f);
  EXPECT_GT(amp.model.ramp().current[0], 0.0f);
  EXPECT_EQ(amp.model.ramp().current[4], 0.0f);
}

// The speaker-load rows: four times the rate, section 3 only, the output
// constant placed by "AQ4 Mode"; each hand-over equals the bank formed
// from the record directly, and a switch re-applies the kept record.
TYPED_TEST(PlexiFamilyTest, TheSpeakerLoadFollowsTheRecordAndTheMode) {
  const float g = std::is_same_v<TypeParam, OraPlexi> ? 0.000651583f : 0.000223337f;
  EXPECT_NEAR(TypeParam::kSpeakerLoadLayout.outputConstant, g, 1e-9f);
  for (const bool aq4 : {false, true}) {
    for (const int32_t index : {0, 14, 27}) {
      SCOPED_TRACE(::testing::Message() << aq4 << " " << index);
      Amp<TypeParam> amp(false);
      const VL::DSP::SpeakerLoadRecord* record = index < 27 ? &speakerLoadRecords[index] : nullptr;
      amp.model.setSpeakerLoad(index, record);
      amp.model.setParamAQ4Mode(aq4);
      VL::DSP::KeptSpeakerLoad kept;
      kept.keep(index, record);
      kept.aq4Mode = aq4;
      const VL::DSP::SpeakerLoadCoefficients c = kept.coefficients(4.0f * kRate, TypeParam::kSpeakerLoadLayout);
      VL::DSP::SpeakerLoadBank expected;
      expected.setCoefficients(c);
      const auto& bank = amp.model.kernelState().bank;
      for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(bank.b0[lane], expected.b0[lane]);
        EXPECT_EQ(bank.a1[lane], expected.a1[lane]);
        EXPECT_EQ(bank.a2[lane], expected.a2[lane]);
      }
      for (int lane : {0, 1, 3}) EXPECT_EQ(bank.b0[lane], 0.0f);
      EXPECT_EQ(amp.model.kernelCoefficients().outputFactor, c.outputFactor);
      EXPECT_EQ(amp.model.keptSpeakerLoad().index, index);
    }
  }
  // A switch while playing fades out, re-forms the bank and fades in.
  Amp<TypeParam> amp;
  amp.model.setSpeakerLoad(14, &speakerLoadRecords[14]);
  const float before = amp.model.kernelCoefficients().outputFactor;
  amp.model.setParamAQ4Mode(true);
  EXPECT_TRUE(amp.model.aq4SwitchPending());
  amp.run(pluck(kBlock * 40, 0.2f));
  EXPECT_FALSE(amp.model.aq4SwitchPending());
  EXPECT_EQ(amp.model.kernelCoefficients().outputFactor, 1.0f);
  EXPECT_NE(before, 1.0f);
  EXPECT_EQ(amp.model.ramp().current[8], 1.0f);
}

// NaN is ignored, infinities and values outside 0..1 are clamped, and the
// output stays finite.
TYPED_TEST(PlexiFamilyTest, BadValuesKeepTheOutputFiniteAndNaNIsIgnored) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -1.0f, 2.0f};
  Amp<TypeParam> amp;
  for (const float v : bad) {
    const auto before = amp.model.settings();
    amp.model.setParamBass(v);
    amp.model.setParamMid(v);
    amp.model.setParamTreble(v);
    amp.model.setParamPresence(v);
    amp.model.setParamVariac(v);
    amp.model.setParamSag(v);
    amp.model.setParamResponse(v);
    amp.model.setParamBias(v);
    if constexpr (std::is_same_v<TypeParam, OraPlexi>) {
      amp.model.setParamVolume1(v);
      amp.model.setParamVolume2(v);
    } else {
      amp.model.setParamVolBright(v);
      amp.model.setParamVolNormal(v);
    }
    if (std::isnan(v)) {
      EXPECT_EQ(amp.model.settings().bass, before.bass);
      EXPECT_EQ(amp.model.settings().volumeA, before.volumeA);
    } else {
      EXPECT_GE(amp.model.settings().bass, 0.0f);
      EXPECT_LE(amp.model.settings().bass, 1.0f);
    }
    for (float y : amp.run(pluck(4096, 1.0f, 5))) ASSERT_TRUE(std::isfinite(y)) << v;
  }
}

TYPED_TEST(PlexiFamilyTest, TheAudioPathNeverAllocates) {
  Amp<TypeParam> amp;
  std::vector<float> x = pluck(kBlock, 0.5f);
  std::vector<float> y = x;
  ampora::test::ScopedAllocationCounter counter;
  for (int b = 0; b < 20; ++b) {
    amp.model.setParamBass(float(b) / 20.0f);
    amp.model.setParamAQ4Mode(b % 2 == 0);
    amp.model.setSpeakerLoad(b % 28, &speakerLoadRecords[b % 27]);
    float* io[2] = {x.data(), y.data()};
    amp.model.process(io, io, kBlock);
    amp.model.advanceBypassFade();
  }
  EXPECT_EQ(counter.allocations(), 0u);
}
