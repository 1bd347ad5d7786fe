// The vowel wah (TalkWah): the vowel morph and the Size shift, the formant
// levels and the activation rule, the treble tilt, bypass, the rate change,
// the formants heard, and bad input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "dsp/coefficients/talk_wah_coefficients.h"
#include "dsp/models/shared/pedal_common.h"
#include "dsp/models/talk_wah.h"

namespace {

using namespace VL::DSP;

constexpr int32_t kBlock = 128;
constexpr float kPi = 3.14159265358979f;

struct Talk {
  TalkWah model;
  explicit Talk(float rate = 88200.0f, bool active = true) {
    EXPECT_TRUE(model.initialize());
    model.prepare(rate, kBlock, 1);
    if (active) {
      model.activate(false);
      model.advanceBypassFade();
    }
  }
  ~Talk() { model.release(); }
  // `x` on both inputs, in whole blocks with the per-block step after
  // each; the left output (the right one in `right`).
  std::vector<float> run(const std::vector<float>& x) {
    std::vector<float> l = x;
    right = x;
    for (size_t done = 0; done + kBlock <= l.size(); done += kBlock) {
      float* io[2] = {l.data() + done, right.data() + done};
      model.process(io, io, kBlock);
      model.advanceBypassFade();
    }
    return l;
  }
  std::vector<float> right;
};

std::vector<float> sine(float hz, float rate, int32_t blocks = 60) {
  std::vector<float> x(size_t(blocks * kBlock));
  for (size_t i = 0; i < x.size(); ++i) x[i] = 0.1f * std::sin(2.0f * kPi * hz * float(i) / rate);
  return x;
}

// The peak of the last half of `y`.
float tailPeak(const std::vector<float>& y) {
  float p = 0.0f;
  for (size_t i = y.size() / 2; i < y.size(); ++i) p = std::max(p, std::fabs(y[i]));
  return p;
}

}  // namespace

// Mouth at 0, 1/3, 2/3 and 1 lands on the four vowels exactly, halfway
// between them lies halfway in semitones; Size 0.5 shifts nothing, Size 0
// and 1 move the first formant alone by an octave less 2 semitones.
TEST(TalkWah, VowelMorphAndSize) {
  Talk t;
  struct Case {
    float mouth, size;
    float notes[3];
  };
  const Case cases[] = {
      {0.0f, 0.5f, {52.5f, 79.8f, 95.6f}},         {1.0f / 3.0f, 0.5f, {75.8f, 85.8f, 97.6f}},
      {2.0f / 3.0f, 0.5f, {77.5f, 92.9f, 98.4f}},  {1.0f, 0.5f, {52.5f, 96.9f, 103.4f}},
      {1.0f / 6.0f, 0.5f, {64.15f, 82.8f, 96.6f}}, {0.0f, 0.0f, {42.5f, 79.8f, 95.6f}},
      {1.0f / 3.0f, 1.0f, {85.8f, 85.8f, 97.6f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mouth " << c.mouth << " size " << c.size);
    t.model.setParamMouth(c.mouth);
    t.model.setParamSize(c.size);
    for (int k = 0; k < 3; ++k) {
      if (c.size == 0.5f && (c.mouth == 1.0f / 3.0f || c.mouth == 0.0f || c.mouth == 1.0f))
        EXPECT_EQ(t.model.formantNote(k), c.notes[k]);
      else
        EXPECT_NEAR(t.model.formantNote(k), c.notes[k], 1e-3f);
      EXPECT_FLOAT_EQ(t.model.ramp().target[TalkWah::kFormantLane + k],
                      talk::formantCoefficient(c.notes[k], 6.283f / 88200.0f));
    }
  }
}

// Level sets the three formant gains 0 / -7 / -12 dB apart while active;
// an off model only stores it and takes the gains at activation.
TEST(TalkWah, LevelsFollowActivation) {
  Talk on;
  on.model.setParamLevel(1.0f);
  EXPECT_FLOAT_EQ(on.model.ramp().target[TalkWah::kGainLane], talk::gain(30.0f));
  EXPECT_FLOAT_EQ(on.model.ramp().target[TalkWah::kGainLane + 1], talk::gain(23.0f));
  EXPECT_FLOAT_EQ(on.model.ramp().target[TalkWah::kGainLane + 2], talk::gain(18.0f));
  EXPECT_EQ(on.model.ramp().target[TalkWah::kDryLane], 0.0f);

  Talk off(88200.0f, false);
  off.model.setParamLevel(0.5f);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(off.model.ramp().target[TalkWah::kGainLane + k], 0.0f);
  off.model.activate(false);
  EXPECT_FLOAT_EQ(off.model.ramp().current[TalkWah::kGainLane], talk::gain(15.0f));
  EXPECT_FLOAT_EQ(off.model.ramp().current[TalkWah::kGainLane + 2], talk::gain(3.0f));
}

// Trbl on: the tilt becomes a first difference scaled by 2 x rate / 1000 x
// -15 dB; off: twice the input.
TEST(TalkWah, TrebleTilt) {
  Talk t(48000.0f);
  t.model.setParamTrbl(true);
  EXPECT_NEAR(t.model.ramp().target[TalkWah::kTiltGainLane], 48.0f * 2.0f * 0.17782794f, 1e-3f);
  EXPECT_EQ(t.model.ramp().target[TalkWah::kTiltSwitchLane], 1.0f);
  t.model.setParamTrbl(false);
  EXPECT_EQ(t.model.ramp().target[TalkWah::kTiltGainLane], 2.0f);
  EXPECT_EQ(t.model.ramp().target[TalkWah::kTiltSwitchLane], 0.0f);
}

// Deactivated, once the fade has landed, the output is the input exactly
// (both sides carry the mean of the pair).
TEST(TalkWah, DeactivatedPlaysInput) {
  Talk t;
  t.run(sine(700.0f, 88200.0f, 8));
  t.model.deactivate(true);
  const std::vector<float> x = sine(700.0f, 88200.0f, 40);
  const std::vector<float> y = t.run(x);
  EXPECT_EQ(t.model.state(), EffectBase::Off);
  // The fade lands within 20 ms (14 blocks at 88.2 kHz); afterwards y = x.
  for (size_t i = 20 * kBlock; i < 40 * kBlock; ++i) ASSERT_EQ(y[i], x[i]) << i;
  Talk snap;
  snap.model.deactivate(false);
  EXPECT_EQ(snap.model.ramp().current[TalkWah::kDryLane], 1.0f);
  EXPECT_EQ(snap.model.ramp().current[TalkWah::kGainLane], 0.0f);
}

// The first formant is heard: at Mouth 0 (170 Hz, the others far above) a
// tone on it comes out far louder than one between the formants; moving
// Mouth to the second vowel (652 Hz) turns that around.
TEST(TalkWah, FormantsAreHeard) {
  const float rate = 48000.0f;
  auto level = [&](float mouth, float hz) {
    Talk t(rate);
    t.model.setParamMouth(mouth);
    t.model.activate(false);
    return tailPeak(t.run(sine(hz, rate)));
  };
  EXPECT_GT(level(0.0f, 169.6f), 3.0f * level(0.0f, 450.0f));
  EXPECT_GT(level(1.0f / 3.0f, 651.7f), 3.0f * level(1.0f / 3.0f, 300.0f));
}

// A prepare at a new rate keeps the controls and designs the formants for
// that rate.
TEST(TalkWah, RateChangeKeepsControls) {
  Talk t(44100.0f);
  t.model.setParamMouth(0.5f);
  t.model.setParamSize(0.25f);
  const float note = t.model.formantNote(1);
  t.model.prepare(96000.0f, kBlock, 1);
  EXPECT_EQ(t.model.mouth(), 0.5f);
  EXPECT_EQ(t.model.size(), 0.25f);
  EXPECT_FLOAT_EQ(t.model.ramp().target[TalkWah::kFormantLane + 1], talk::formantCoefficient(note, 6.283f / 96000.0f));
}

// NaN is ignored, the rest clamped; the output stays finite at the rate
// extremes where a formant would pass the section's reach.
TEST(TalkWah, BadInput) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Talk t(8000.0f);
  for (const float v : {nan, inf, -inf, -1.0f, 2.0f}) {
    t.model.setParamMouth(v);
    t.model.setParamSize(v);
    t.model.setParamLevel(v);
    EXPECT_FALSE(std::isnan(t.model.mouth()));
    EXPECT_GE(t.model.size(), 0.0f);
    EXPECT_LE(t.model.levelDb(), 30.0f);
  }
  t.model.setParamMouth(1.0f);
  t.model.setParamSize(1.0f);
  t.model.setParamTrbl(true);
  for (int k = 0; k < 3; ++k) EXPECT_LE(t.model.ramp().target[k], 1.0f);
  const std::vector<float> y = t.run(sine(3000.0f, 8000.0f));
  for (const float v : y) ASSERT_TRUE(std::isfinite(v));
  const float before = t.model.mouth();
  t.model.setParamMouth(nan);
  EXPECT_EQ(t.model.mouth(), before);
}
