#include "dsp/models/plexi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <type_traits>
#include <vector>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/bassman_coefficients.h"
#include "dsp/coefficients/plexi_coefficients.h"
#include "dsp/coefficients/speaker_load_coefficients.h"
#include "dsp/coefficients/tweed_lux_coefficients.h"
#include "dsp/coefficients/tweed_lux_network_fit.h"
#include "dsp/models/bassman.h"
#include "dsp/models/tweed_lux.h"
#include "support/alloc_counter.h"
#include "support/temp_folder.h"

using VL::DSP::OraBassman;
using VL::DSP::OraPlexi;
using VL::DSP::OraTweedLux;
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

// The three classic heads, for what they share.
template <class M>
class ClassicHeadTest : public ::testing::Test {};
using Heads = ::testing::Types<OraPlexi, OraBassman, OraTweedLux>;
TYPED_TEST_SUITE(ClassicHeadTest, Heads);

// Every knob of a head to `v`.
void setEveryKnob(PlexiFamilyModel& m, float v) {
  m.setParamBass(v);
  m.setParamMid(v);
  m.setParamTreble(v);
  m.setParamPresence(v);
  m.setParamVariac(v);
  m.setParamSag(v);
  m.setParamResponse(v);
  m.setParamBias(v);
}
void setEveryKnob(OraPlexi& m, float v) {
  setEveryKnob(static_cast<PlexiFamilyModel&>(m), v);
  m.setParamVolume1(v);
  m.setParamVolume2(v);
}
void setEveryKnob(OraBassman& m, float v) {
  setEveryKnob(static_cast<PlexiFamilyModel&>(m), v);
  m.setParamVolBright(v);
  m.setParamVolNormal(v);
}
void setEveryKnob(OraTweedLux& m, float v) {
  m.setParamVolBright(v);
  m.setParamVolNormal(v);
  m.setParamTone(v);
  m.setParamVariac(v);
  m.setParamSag(v);
  m.setParamResponse(v);
  m.setParamBias(v);
}
// One stored knob of each head, to see a setter take or ignore a value.
float storedKnob(const PlexiFamilyModel& m) { return m.settings().bass; }
float storedKnob(const OraTweedLux& m) { return m.settings().tone; }
float storedVolume(const PlexiFamilyModel& m) { return m.settings().volumeA; }
float storedVolume(const OraTweedLux& m) { return m.settings().normalVolume; }

// The "Rerur Izovavi" rests with a little mains hum (its push-pull pair is
// unbalanced by design, so the supply's ripple leaks through): about
// 2.3e-5 (-93 dB), a little more while a reset settles. The other heads rest
// at rounding level.
template <class M>
constexpr float kRestingPeak = std::is_same_v<M, OraTweedLux> ? 4e-5f : 2e-6f;

// A model with `settings` prepared at 88.2 kHz and then at 176.4 kHz, and a
// fresh one with the same settings at 176.4 kHz, handed to `compare`.
template <class M>
void afterAMoveToANewRate(const std::function<void(M&)>& settings, const std::function<void(M&, M&)>& compare) {
  Amp<M> moved(false, kRate, settings);
  moved.model.prepare(176400.0f, kBlock, 1);
  Amp<M> fresh(false, 176400.0f);
  settings(fresh.model);
  compare(moved.model, fresh.model);
}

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
  afterAMoveToANewRate<TypeParam>(settings, [](TypeParam& moved, TypeParam& fresh) {
    const auto& a = moved.kernelCoefficients();
    const auto& b = fresh.kernelCoefficients();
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
    EXPECT_NEAR(a.feedbackSense / moved.rate().omegaScale, corner, 1.0f);
  });
}

TYPED_TEST(ClassicHeadTest, AtFadeZeroTheOutputIsTheMonoInputExactly) {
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
// with a peak of about 1.05e-6, -120 dB), with and without a speaker load;
// the "Rerur Izovavi" at its steady hum, with no transient above it.
TYPED_TEST(ClassicHeadTest, SilenceAfterAResetStaysSilent) {
  for (const bool sixty : {false, true}) {
    Amp<TypeParam> amp(true, kRate, [sixty](TypeParam& m) {
      m.setParamHz(sixty);
      m.setSpeakerLoad(11, &speakerLoadRecords[11]);
    });
    const std::vector<float> out = amp.run(std::vector<float>(size_t(kRate), 0.0f));
    float peak = 0.0f;
    for (float y : out) peak = std::max(peak, std::fabs(y));
    EXPECT_LT(peak, kRestingPeak<TypeParam>) << sixty;
  }
}

TYPED_TEST(ClassicHeadTest, AnyBlockSplitGivesTheSameSamplesAndAPluckSounds) {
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
TYPED_TEST(ClassicHeadTest, BadValuesKeepTheOutputFiniteAndNaNIsIgnored) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -1.0f, 2.0f};
  Amp<TypeParam> amp;
  for (const float v : bad) {
    const float before = storedKnob(amp.model);
    const float volumeBefore = storedVolume(amp.model);
    setEveryKnob(amp.model, v);
    if (std::isnan(v)) {
      EXPECT_EQ(storedKnob(amp.model), before);
      EXPECT_EQ(storedVolume(amp.model), volumeBefore);
    } else {
      EXPECT_GE(storedKnob(amp.model), 0.0f);
      EXPECT_LE(storedKnob(amp.model), 1.0f);
    }
    for (float y : amp.run(pluck(4096, 1.0f, 5))) ASSERT_TRUE(std::isfinite(y)) << v;
  }
}

TYPED_TEST(ClassicHeadTest, TheAudioPathNeverAllocates) {
  Amp<TypeParam> amp;
  std::vector<float> x = pluck(kBlock, 0.5f);
  std::vector<float> y = x;
  ampora::test::ScopedAllocationCounter counter;
  for (int b = 0; b < 20; ++b) {
    setEveryKnob(amp.model, float(b) / 20.0f);
    if constexpr (!std::is_same_v<TypeParam, OraTweedLux>) amp.model.setParamAQ4Mode(b % 2 == 0);
    amp.model.setSpeakerLoad(b % 28, &speakerLoadRecords[b % 27]);
    float* io[2] = {x.data(), y.data()};
    amp.model.process(io, io, kBlock);
    amp.model.advanceBypassFade();
  }
  EXPECT_EQ(counter.allocations(), 0u);
}

// "Ravirire": while off, "Normal" takes lane 2 and "Bass" lane 5 at once,
// and nothing else moves; running, both only set targets.
TEST(BassmanModelTest, NormalAndBassTakeOnlyTheirOwnLane) {
  Amp<OraBassman> off(false);
  OraBassman& m = off.model;
  const VL::DSP::ParameterRamp<12> before = m.ramp();
  m.setParamVolNormal(0.2f);
  m.setParamBass(0.9f);
  const auto& ramp = m.ramp();
  EXPECT_EQ(ramp.current[2], ramp.target[2]);
  EXPECT_EQ(ramp.current[5], ramp.target[5]);
  EXPECT_NE(ramp.target[2], before.target[2]);
  EXPECT_FLOAT_EQ(ramp.target[5],
                  VL::DSP::bassmanBassWeight(m.settings().bassShape, m.settings().midShape, m.settings().trebleFactor));
  for (int lane = 0; lane < 12; ++lane) {
    if (lane == 2 || lane == 5) continue;
    EXPECT_EQ(ramp.target[lane], before.target[lane]) << lane;
    EXPECT_EQ(ramp.current[lane], before.current[lane]) << lane;
  }
  EXPECT_TRUE(ramp.pending);

  Amp<OraBassman> on;
  const float lane2 = on.model.ramp().current[2];
  on.model.setParamVolNormal(0.2f);
  on.model.setParamBass(0.9f);
  EXPECT_EQ(on.model.ramp().current[2], lane2);
  EXPECT_NE(on.model.ramp().target[2], lane2);
}

// "Rerur Izovavi": the supply, bias and network setters against their
// formulas.
TEST(TweedLuxModelTest, SettersGiveTheirValues) {
  Amp<OraTweedLux> amp(false);
  OraTweedLux& m = amp.model;
  const auto& s = m.settings();
  struct Variac {
    float knob;
    float volts;
    float scale;
  };
  for (const Variac c :
       {Variac{0.0f, 5.0f, 726.0f / 50.0f}, Variac{0.5f, 595.0f, 2.0742857f}, Variac{1.0f, 1190.0f, 726.0f / 700.0f}}) {
    m.setParamVariac(c.knob);
    EXPECT_FLOAT_EQ(s.supplyTarget, c.volts) << c.knob;
    EXPECT_FLOAT_EQ(s.supply, c.volts) << "an idle model takes the supply at once";
    EXPECT_FLOAT_EQ(s.currentScale, c.scale) << c.knob;
    EXPECT_EQ(m.kernelCoefficients().currentScale, s.currentScale);
  }
  m.setParamBias(1.0f);
  EXPECT_EQ(s.biasOffset, -0.5f);
  m.setParamBias(0.0f);
  EXPECT_EQ(s.biasOffset, 0.0f);

  // "Normal" at 0 silences the normal channel's three paths.
  m.setParamVolNormal(0.0f);
  for (int lane : {12, 13, 17}) EXPECT_EQ(m.ramp().target[lane], 0.0f) << lane;
  EXPECT_EQ(m.ramp().current[12], 0.0f) << "an idle model takes its targets at once";
  // "Tone" alone leaves the couplings, the tone high-pass and the gains.
  m.setParamVolNormal(0.3f);
  m.setParamVolBright(0.7f);
  const VL::DSP::ParameterRamp<20> before = m.ramp();
  const VL::DSP::TweedLuxNetworkCache cache = m.networkCache();
  m.setParamTone(0.9f);
  for (int lane : {0, 1, 19}) EXPECT_EQ(m.ramp().target[lane], before.target[lane]) << lane;
  EXPECT_EQ(m.networkCache().normalGain, cache.normalGain);
  EXPECT_EQ(m.networkCache().brightGain, cache.brightGain);
  EXPECT_NE(m.ramp().target[12], before.target[12]);
  EXPECT_NE(m.ramp().target[14], before.target[14]);
  EXPECT_EQ(m.ramp().target[5], 0.0f);
}

// The channel gain meets itself at a raw 0.045 (0.5003 from both sides);
// the fitted polynomials keep the given constant terms exactly.
TEST(TweedLuxModelTest, TheNetworkKeepsItsFixedPoints) {
  using namespace VL::DSP;
  const float below = tweedLuxChannelGain(0.045f, tweedLuxTaper(0.045f));
  const float above = tweedLuxChannelGain(std::nextafter(0.045f, 1.0f), tweedLuxTaper(std::nextafter(0.045f, 1.0f)));
  EXPECT_NEAR(below, 0.5003f, 1e-4f);
  EXPECT_NEAR(above, 0.5003f, 1e-4f);
  EXPECT_NEAR(tweedLuxTaper(0.0f), 0.0001f, 1e-9f);
  EXPECT_NEAR(tweedLuxTaper(1.0f), 1.0f, 1e-3f);
  EXPECT_EQ(TweedLuxNetworkFit::kNormalF[0], 76.2118111539967);
  EXPECT_EQ(TweedLuxNetworkFit::kNormalG[0], -26.4951891380825);
  EXPECT_EQ(TweedLuxNetworkFit::kNormalH[0], -76.710549945208);
  EXPECT_EQ(TweedLuxNetworkFit::kNormalM[0], 28.5395227945101);
  // Every knob setting gives finite coefficients within their ranges.
  for (float xb = 0.0f; xb <= 1.0f; xb += 0.125f)
    for (float xn = 0.0f; xn <= 1.0f; xn += 0.125f)
      for (float xt = 0.0f; xt <= 1.0f; xt += 0.125f) {
        TweedLuxNetworkCache cache;
        float lanes[kTweedLuxNetworkLanes] = {};
        tweedLuxToneNetwork(kTweedLuxWholeNetwork, xb, xn, xt, 1.0f / (4.0f * kRate), cache, lanes);
        for (int lane : {0, 1, 2, 3, 8, 9, 10, 11, 16, 19}) {
          ASSERT_GE(lanes[lane], 0.0f) << xb << " " << xn << " " << xt << " " << lane;
          ASSERT_LE(lanes[lane], 1.0f) << xb << " " << xn << " " << xt << " " << lane;
        }
        for (float v : lanes) ASSERT_TRUE(std::isfinite(v)) << xb << " " << xn << " " << xt;
      }
}

// "VAC" while playing: the target jumps, the supply follows 0.5 V per block
// (1190 blocks from 595 V to 1190 V) and its current scale with it.
TEST(TweedLuxModelTest, TheSupplyFollowsVacHalfAVoltPerBlock) {
  Amp<OraTweedLux> amp;
  OraTweedLux& m = amp.model;
  m.setParamVariac(1.0f);
  EXPECT_EQ(m.settings().supplyTarget, 1190.0f);
  EXPECT_EQ(m.settings().supply, 595.0f);
  std::vector<float> l(kBlock, 0.0f), r(kBlock, 0.0f);
  float* io[2] = {l.data(), r.data()};
  for (int block = 1; block <= 1190; ++block) {
    m.process(io, io, kBlock);
    m.advanceBypassFade();
    if (block == 1 || block == 600 || block == 1189) {
      ASSERT_FLOAT_EQ(m.settings().supply, 595.0f + 0.5f * float(block)) << block;
      ASSERT_FLOAT_EQ(m.kernelCoefficients().currentScale, VL::DSP::tweedLuxCurrentScale(m.settings().supply));
    }
  }
  EXPECT_EQ(m.settings().supply, 1190.0f);
  for (float y : l) ASSERT_TRUE(std::isfinite(y));
  // A prepare and a reset keep the slewed supply.
  m.setParamVariac(0.5f);
  m.advanceBypassFade();
  m.prepare(kRate, kBlock, 1);
  EXPECT_EQ(m.settings().supply, 1189.5f);
}

// Every field that depends on the rate equals what fresh setters give
// after a prepare at another rate.
TEST(TweedLuxModelTest, APrepareAtANewRateLeavesNothingOfTheOldRate) {
  const auto settings = [](OraTweedLux& m) {
    m.setParamSag(0.8f);
    m.setParamResponse(0.3f);
    m.setParamVolNormal(0.2f);
    m.setParamTone(0.7f);
    m.setParamHz(true);
  };
  afterAMoveToANewRate<OraTweedLux>(settings, [](OraTweedLux& moved, OraTweedLux& fresh) {
    const auto& a = moved.kernelCoefficients();
    const auto& b = fresh.kernelCoefficients();
    const float scalars[][2] = {{a.chargeCoef, b.chargeCoef},         {a.loadCoef, b.loadCoef},
                                {a.rippleStep, b.rippleStep},         {a.interstage, b.interstage},
                                {a.biasCharge, b.biasCharge},         {a.biasDischarge, b.biasDischarge},
                                {a.transformerLow, b.transformerLow}, {a.transformerHigh, b.transformerHigh},
                                {a.screenNodePole, b.screenNodePole}, {a.plateNodePole, b.plateNodePole}};
    for (size_t i = 0; i < std::size(scalars); ++i) EXPECT_EQ(scalars[i][0], scalars[i][1]) << i;
    for (int lane = 0; lane < 4; ++lane) {
      EXPECT_EQ(a.nodePoles[lane], b.nodePoles[lane]) << lane;
      EXPECT_EQ(a.cathodePoles[lane], b.cathodePoles[lane]) << lane;
    }
    for (int lane = 0; lane < 20; ++lane) EXPECT_EQ(moved.ramp().target[lane], fresh.ramp().target[lane]) << lane;
  });
}

// The speaker-load row: the host rate, section 3 only, the output constant
// in the sections; each hand-over equals the sections formed from the
// record directly at the host rate (whose pole floor is rate / 10080, not
// four times that).
TEST(TweedLuxModelTest, TheSpeakerLoadIsFormedAtTheHostRate) {
  EXPECT_NEAR(OraTweedLux::kSpeakerLoadLayout.outputConstant, 0.00196377f, 1e-8f);
  for (const int32_t index : {0, 14, 27}) {
    SCOPED_TRACE(index);
    Amp<OraTweedLux> amp(false);
    const VL::DSP::SpeakerLoadRecord* record = index < 27 ? &speakerLoadRecords[index] : nullptr;
    amp.model.setSpeakerLoad(index, record);
    VL::DSP::KeptSpeakerLoad kept;
    kept.keep(index, record);
    VL::DSP::SpeakerLoadBank expected;
    expected.setCoefficients(kept.coefficients(kRate, OraTweedLux::kSpeakerLoadLayout));
    VL::DSP::SpeakerLoadBank oversampled;
    oversampled.setCoefficients(kept.coefficients(4.0f * kRate, OraTweedLux::kSpeakerLoadLayout));
    const auto& bank = amp.model.kernelState().bank;
    for (int lane = 0; lane < 4; ++lane) {
      EXPECT_EQ(bank.b0[lane], expected.b0[lane]);
      EXPECT_EQ(bank.b1[lane], expected.b1[lane]);
      EXPECT_EQ(bank.a1[lane], expected.a1[lane]);
      EXPECT_EQ(bank.a2[lane], expected.a2[lane]);
    }
    for (int lane : {0, 1, 3}) EXPECT_EQ(bank.b0[lane], 0.0f);
    if (index == 27) {
      EXPECT_NEAR(bank.b0[2], 0.00196377f, 1e-8f);
    } else {
      EXPECT_NE(bank.a1[2], oversampled.a1[2]);
      EXPECT_FLOAT_EQ(bank.b0[2], speakerLoadRecords[index].gain3 * speakerLoadRecords[index].overallGain *
                                      OraTweedLux::kSpeakerLoadLayout.outputConstant);
    }
  }
}

// "Normal" and "Bright" at 0 silence the second triode: the output is the
// resting hum alone whatever the input.
TEST(TweedLuxModelTest, BothVolumesAtZeroSilenceTheSecondTriode) {
  Amp<OraTweedLux> amp(true, kRate, [](OraTweedLux& m) {
    m.setParamVolNormal(0.0f);
    m.setParamVolBright(0.0f);
  });
  for (int lane : {12, 13, 14, 15, 17, 18}) EXPECT_EQ(amp.model.ramp().current[lane], 0.0f) << lane;
  const std::vector<float> out = amp.run(pluck(8820, 1.0f, 2));
  float peak = 0.0f;
  for (float y : out) peak = std::max(peak, std::fabs(y));
  EXPECT_LT(peak, kRestingPeak<OraTweedLux>);
}

// Driven hard, the push grid's bias shift charges (blocking) and the
// supply sags; in silence the shift decays toward 0 and the supply
// recovers.
TEST(TweedLuxModelTest, HardDriveChargesTheBiasShiftWhichThenDecays) {
  Amp<OraTweedLux> amp;
  const float rest = amp.model.kernelState().reservoir;
  EXPECT_EQ(amp.model.kernelState().biasShift, 0.0f);
  std::vector<float> loud(size_t(kRate / 4));
  for (size_t i = 0; i < loud.size(); ++i) loud[i] = float(0.8 * std::sin(2.0 * M_PI * 110.0 * double(i) / kRate));
  amp.run(loud);
  const float charged = amp.model.kernelState().biasShift;
  EXPECT_GT(charged, 0.0f);
  EXPECT_LT(amp.model.kernelState().reservoir, rest * 0.9f);
  amp.run(std::vector<float>(size_t(kRate), 0.0f));
  EXPECT_LT(amp.model.kernelState().biasShift, charged * 0.01f);
  // Within the mains ripple's swing of the reservoir.
  EXPECT_NEAR(amp.model.kernelState().reservoir, rest, rest * 0.06f);
}

// The fitter writes the same bytes on every run, the ones the build
// compiled, with the given constant terms; nothing is left beside them.
TEST(TweedLuxModelTest, TheFitterWritesTheSameBytesOnEveryRun) {
  const auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  ampora_test::TempFolder folder("tonenetfit");
  const std::filesystem::path first = folder.path() / "first.cpp";
  const std::filesystem::path second = folder.path() / "second.cpp";
  for (const std::filesystem::path& out : {first, second}) {
    const std::string command = std::string("\"") + AMPORA_TONENETFIT + "\" \"" + out.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  const std::string written = read(first);
  EXPECT_EQ(written, read(second));
  EXPECT_EQ(written, read(AMPORA_TONE_NETWORK_SOURCE));
  for (const char* constant :
       {"76.211811153996706", "-26.495189138082502", "-76.710549945208001", "28.539522794510098"})
    EXPECT_NE(written.find(constant), std::string::npos) << constant;
  EXPECT_FALSE(std::filesystem::exists(first.string() + ".tmp"));
}
