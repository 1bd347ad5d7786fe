#include "dsp/models/jazz_amp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "tests/support/alloc_counter.h"
#include "tests/support/prepared_model.h"

using VL::DSP::JazzAmp;

namespace {

constexpr int32_t kBlock = 128;
constexpr double kPi = 3.14159265358979323846;

static_assert(VL::DSP::isImageCopyable<JazzAmp>, "the rack copies the amplifier, member included, as an image");

// A prepared amplifier, switched on unless asked not to.
struct Amp : ampora_test::PreparedModel<JazzAmp, kBlock> {
  explicit Amp(float rate = 44100.0f, bool active = true) : PreparedModel(rate) {
    if (active) model->activate(false);
  }
  void run(std::vector<float>& left, std::vector<float>& right) { runPair(left, right); }
};

std::vector<float> sine(double hz, size_t n, double level = 0.2) {
  std::vector<float> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = float(level * std::sin(2.0 * kPi * hz * double(i) / 44100.0));
  return out;
}

}  // namespace

TEST(JazzAmp, VolumeToneAndSectionSetters) {
  struct Case {
    float volume;
    float gain;
    float bright;
  };
  for (const Case c : {Case{0.5f, 3.019866f, 0.3644809f}, Case{1.0f, 8.1283f, 0.0f}, Case{0.0f, 0.0f, 0.0f}}) {
    Amp a(44100.0f, false);
    a.model->setParamBright(true);
    a.model->setParamVolume(c.volume);
    EXPECT_NEAR(a.model->volumeGain(), c.gain, 1e-5f) << c.volume;
    EXPECT_NEAR(a.model->volumeBright(), c.bright, 1e-6f) << c.volume;
    if (c.volume == 0.0f)
      for (int lane = 0; lane < 4; ++lane) EXPECT_EQ(a.model->ramp().current[lane], 0.0f) << lane;
  }
  Amp a(44100.0f, false);
  a.model->setParamVibChorSwitch(JazzAmp::kVibrato);
  a.model->setParamRate(0.0f);
  EXPECT_NEAR(a.model->member().lfoRateHz(), 3.24, 0.01);
  a.model->setParamRate(1.0f);
  EXPECT_NEAR(a.model->member().lfoRateHz(), 11.56, 0.03);
  a.model->setParamVibChorSwitch(JazzAmp::kChorus);
  a.model->setParamDepth(1.0f);
  EXPECT_NEAR(a.model->member().lfoRateHz(), 1.4398, 0.005);
  EXPECT_FALSE(a.model->member().vibratoMode());
  a.model->setParamVibChorSwitch(7);  // clamped to chorus
  EXPECT_TRUE(a.model->effectEnabled());
  a.model->setParamVibChorSwitch(-3);  // clamped to vibrato
  EXPECT_TRUE(a.model->member().vibratoMode());
}

TEST(JazzAmp, MemberOffIsMonoAndOffFadesTheMemberWhichResetsAfterwards) {
  Amp a;
  std::vector<float> l = sine(220.0, 8192), r = sine(330.0, 8192);
  a.run(l, r);
  for (size_t i = 0; i < l.size(); ++i) ASSERT_EQ(l[i], r[i]) << i;

  a.model->setParamVibChorSwitch(JazzAmp::kChorus);
  EXPECT_TRUE(a.model->member().isProcessing());
  std::vector<float> c = sine(220.0, 44100), d = c;
  a.run(c, d);
  double spread = 0.0;
  for (size_t i = 22050; i < c.size(); ++i) spread += std::fabs(double(c[i]) - d[i]);
  EXPECT_GT(spread, 1.0) << "the chorus member makes the sides differ";

  a.model->setParamVibChorSwitch(JazzAmp::kFxOff);
  EXPECT_EQ(a.model->member().state(), VL::DSP::EffectBase::FadingOut);
  std::vector<float> e = sine(220.0, 8192), f = e;
  a.run(e, f);
  EXPECT_EQ(a.model->member().state(), VL::DSP::EffectBase::Off);
  for (const auto& ch : a.model->member().kernelState().channel)
    for (float v : ch.filter) EXPECT_EQ(v, 0.0f) << "reset once the fade ended";
  std::vector<float> g = sine(220.0, 4096), h = sine(100.0, 4096);
  a.run(g, h);
  for (size_t i = 0; i < g.size(); ++i) ASSERT_EQ(g[i], h[i]) << i;
}

TEST(JazzAmp, BypassPassesTheMonoSumAndBadValuesStayFinite) {
  Amp off(44100.0f, false);
  std::vector<float> l(4096, 0.4f), r(4096, -0.2f);
  off.run(l, r);
  for (size_t i = 0; i < l.size(); ++i) ASSERT_FLOAT_EQ(l[i], 0.1f);

  Amp a;
  a.model->setParamVibChorSwitch(JazzAmp::kVibrato);
  using Setter = void (JazzAmp::*)(float) noexcept;
  const Setter setters[] = {&JazzAmp::setParamVolume, &JazzAmp::setParamBass, &JazzAmp::setParamMid,
                            &JazzAmp::setParamTreble, &JazzAmp::setParamRate, &JazzAmp::setParamDepth};
  std::vector<float> x = sine(220.0, 4096), y = x;
  ampora::test::ScopedAllocationCounter counter;
  for (const Setter s : setters) {
    const float before = a.model->ramp().target[0];
    ((*a.model).*s)(std::nanf(""));
    EXPECT_EQ(a.model->ramp().target[0], before);
    for (float v : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), -1.0f, 2.0f})
      ((*a.model).*s)(v);
  }
  for (int32_t mode : {0, 1, 2, 1, 0}) {
    a.model->setParamVibChorSwitch(mode);
    a.run(x, y);
  }
  EXPECT_EQ(ampora::test::AllocationCounter::allocations(), 0u);
  for (size_t i = 0; i < x.size(); ++i) ASSERT_TRUE(std::isfinite(x[i]) && std::isfinite(y[i])) << i;
}

// The speaker-load row: the host rate, all three sections, G = 1 in the
// bank; each hand-over equals the bank formed from the record directly, and
// a new rate forms it again from the kept record.
TEST(JazzAmp, TheSpeakerLoadFollowsTheRecordAtTheHostRate) {
  for (const float rate : {44100.0f, 88200.0f}) {
    for (const int32_t index : {0, 8, 13, 27}) {
      SCOPED_TRACE(::testing::Message() << rate << " " << index);
      Amp a(44100.0f, false);
      const VL::DSP::SpeakerLoadRecord* record = VL::DSP::speakerLoadRecord(index);
      a.model->setSpeakerLoad(index, record);
      a.model->prepare(rate, kBlock, 1);
      VL::DSP::KeptSpeakerLoad kept;
      kept.keep(index, record);
      const VL::DSP::SpeakerLoadCoefficients c = kept.coefficients(rate, JazzAmp::kSpeakerLoadLayout);
      const auto& bank = a.model->kernelState().load;
      for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(bank.b0[lane], c.b0[lane]);
        EXPECT_EQ(bank.b1[lane], c.b1[lane]);
        EXPECT_EQ(bank.a1[lane], c.a1[lane]);
        EXPECT_EQ(bank.a2[lane], c.a2[lane]);
      }
      EXPECT_EQ(a.model->kernelState().loadFactor, c.outputFactor);
      EXPECT_EQ(c.outputFactor, 1.0f) << "G is in the bank";
      if (index != 27) EXPECT_NE(bank.b0[0], 0.0f) << "all sections sound";
      EXPECT_EQ(a.model->keptSpeakerLoad().index, index);
    }
  }
}
