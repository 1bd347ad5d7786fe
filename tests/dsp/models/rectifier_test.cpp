#include "dsp/models/rectifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dsp/coefficients/speaker_load_coefficients.h"
#include "support/prepared_model.h"

using VL::DSP::OraRectifier;
using VL::DSP::speakerLoadRecords;

namespace {

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;
constexpr float kLevelBase = 0.0014192536f;

// The model prepared at `rate` and, unless told, active with its ramps at
// rest.
struct Amp : ampora_test::PreparedModel<OraRectifier, kBlock> {
  explicit Amp(bool active = true, float rate = kRate) : PreparedModel(rate) {
    if (!active) return;
    model->activate(false);
    model->advanceBypassFade();
  }
  ~Amp() { model->release(); }
  OraRectifier& m() { return *model; }
};

std::vector<float> pluck(size_t frames, float level, uint32_t seed) {
  std::vector<float> x(frames);
  uint32_t s = seed;
  for (size_t i = 0; i < frames; ++i) {
    s = s * 1664525u + 1013904223u;
    const float noise = float(int32_t(s >> 8) - (1 << 23)) / float(1 << 23);
    x[i] = level * std::exp(-float(i) / 6000.0f) *
           (0.7f * std::sin(2.0f * 3.14159265f * 110.0f * float(i) / kRate) + 0.3f * noise);
  }
  return x;
}

double rms(const std::vector<float>& x, size_t from = 0) {
  double sum = 0.0;
  for (size_t i = from; i < x.size(); ++i) sum += double(x[i]) * double(x[i]);
  return std::sqrt(sum / double(std::max<size_t>(1, x.size() - from)));
}

// The Mode table: the control value, the internal mode, the output level
// and the feedback factor; values outside 0..3 clamp.
TEST(RectifierTest, ModeSelectsVoicingLevelAndFeedback) {
  struct Row {
    int32_t control;
    int32_t internal;
    float level;
    float feedback;
    bool bypassed;
  };
  const Row rows[] = {
      {0, 3, kLevelBase * 0.224f, -0.00027212079f, false},  {1, 1, kLevelBase * 0.22371086f, -0.0056223301f, false},
      {2, 2, kLevelBase * 0.281f, -0.0056223301f, false},   {3, 0, kLevelBase * 0.55595005f, -0.0056223301f, true},
      {-4, 3, kLevelBase * 0.224f, -0.00027212079f, false}, {9, 0, kLevelBase * 0.55595005f, -0.0056223301f, true},
  };
  Amp a(false);
  OraRectifier& m = a.m();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.control);
    m.setParamMode(r.control);
    EXPECT_EQ(m.settings().modeVoicing.internal, r.internal);
    EXPECT_FLOAT_EQ(m.kernelCoefficients().outputFactor, r.level);
    EXPECT_EQ(m.kernelCoefficients().feedbackFactor, r.feedback);
    EXPECT_EQ(m.kernelCoefficients().cathode[0] == 1.0f, r.bypassed);
    EXPECT_EQ(m.kernelCoefficients().cathode[2], 1.0f);
    // Only internal mode 3 splits the master between lanes 6 and 7.
    EXPECT_EQ(m.ramp().target[OraRectifier::kPresenceBoostLane] != 0.0f, r.internal == 3);
  }
}

TEST(RectifierTest, SettersWriteTheirLanes) {
  Amp a(false);
  OraRectifier& m = a.m();
  // Master 0: the tone output exactly 0 (both lookups at one index).
  m.setParamMaster(0.0f);
  EXPECT_EQ(m.settings().masterGain, 0.0f);
  EXPECT_EQ(m.ramp().target[OraRectifier::kToneOutputLane], 0.0f);
  EXPECT_EQ(m.ramp().target[OraRectifier::kPresenceBoostLane], 0.0f);
  // Gain 0.5: the drive gain 0.1104; above 1 / 1.37 no bright term.
  m.setParamGain(0.5f);
  EXPECT_NEAR(m.settings().gainFactors.level, 0.1104f, 2e-4f);
  m.setParamGain(0.8f);
  EXPECT_EQ(m.settings().gainFactors.drive, 0.0f);
  EXPECT_EQ(m.ramp().target[OraRectifier::kBrightLane], 0.0f);
  // Treble 0.5: lane 3 0.3498, factor 0.73.
  m.setParamTreble(0.5f);
  EXPECT_FLOAT_EQ(m.ramp().target[OraRectifier::kTrebleLane], 0.3498f);
  EXPECT_FLOAT_EQ(m.settings().trebleFactors.factor, 0.73f);
  // Presence 1: only the 370 Hz low-passed feedback.
  m.setParamPresence(1.0f);
  EXPECT_EQ(m.kernelCoefficients().presenceHigh, 1.0f);
  EXPECT_EQ(m.kernelCoefficients().presenceFull, 0.0f);
  // VAC 0: 20 V, never below; the first stage's supply follows.
  m.setParamVariac(0.0f);
  EXPECT_EQ(m.settings().supplyVolts, 20.0f);
  EXPECT_FLOAT_EQ(m.ramp().current[OraRectifier::kFirstStageSupplyLane], 0.7643f * 20.0f);
  // Bias 0.5 at 404 V: -53.6956 V before the power scale.
  m.setParamVariac(0.5f);
  m.setParamBias(0.5f);
  EXPECT_NEAR(m.kernelCoefficients().powerBias[0] / m.kernelCoefficients().powerScale[0], -53.6956f, 1e-3f);
  // Not a number is ignored; out of range is clamped.
  m.setParamMid(std::nanf(""));
  EXPECT_EQ(m.settings().mid, 0.5f);
  m.setParamMid(3.0f);
  EXPECT_EQ(m.settings().mid, 1.0f);
  EXPECT_FLOAT_EQ(m.settings().midFactor, 0.32f);
}

// Every rate-dependent field after a prepare at 88.2 kHz and then at
// 176.4 kHz equals a model prepared at 176.4 kHz alone with the same
// settings.
TEST(RectifierTest, APrepareAtANewRateEqualsFreshSetters) {
  const auto settle = [](OraRectifier& m) {
    m.setParamBass(0.2f);
    m.setParamSag(0.7f);
    m.setParamResponse(0.3f);
    m.setParamMode(2);
    m.setParamHz(true);
    m.setSpeakerLoad(5, &speakerLoadRecords[5]);
  };
  Amp moved(false, kRate);
  settle(moved.m());
  moved.m().prepare(176400.0f, kBlock, 1);
  Amp fresh(false, 176400.0f);
  settle(fresh.m());
  EXPECT_EQ(std::memcmp(&moved.m().kernelCoefficients(), &fresh.m().kernelCoefficients(),
                        sizeof(VL::DSP::RectifierKernelCoefficients)),
            0);
  for (int lane = 0; lane < 12; ++lane) EXPECT_EQ(moved.m().ramp().target[lane], fresh.m().ramp().target[lane]);
  EXPECT_FLOAT_EQ(fresh.m().kernelCoefficients().feedbackSense,
                  std::min(1.0f, VL::DSP::kRectifierFeedbackSenseHz * 6.283f / (4.0f * 176400.0f)));
  // The feedback sense keeps its corner: 0.3096 at 88.2 kHz.
  EXPECT_NEAR(Amp(false).m().kernelCoefficients().feedbackSense, 0.3096f, 1e-4f);
}

TEST(RectifierKernelTest, SilentAtRestAndTheDryFadeIsTheInput) {
  {
    Amp a;
    // The stages' operating points round in single precision: a start
    // below -80 dB that the couplings take away within 50 ms.
    const std::vector<float> out = a.run(std::vector<float>(size_t(kRate), 0.0f));
    float start = 0.0f, later = 0.0f;
    for (size_t i = 0; i < out.size(); ++i)
      (i < 4096 ? start : later) = std::max(i < 4096 ? start : later, std::fabs(out[i]));
    EXPECT_LT(start, 1e-4f);
    EXPECT_LT(later, 1e-6f);
  }
  // The fade lane at 0 (never activated): the mono input exactly.
  Amp dry(false);
  std::vector<float> l = pluck(4096, 0.5f, 3), r = pluck(4096, 0.2f, 4), left = l, right = r;
  dry.runPair(left, right);
  for (size_t i = 0; i < l.size(); ++i) ASSERT_EQ(left[i], (l[i] + r[i]) * 0.5f) << i;
  EXPECT_EQ(left, right);
}

TEST(RectifierKernelTest, PlaysFiniteAndLouderWithGain) {
  double previous = 0.0;
  for (float gain : {0.0f, 0.5f, 1.0f}) {
    Amp a;
    a.m().setParamGain(gain);
    const std::vector<float> out = a.run(pluck(44100, 0.5f, 7));
    for (float v : out) ASSERT_TRUE(std::isfinite(v));
    const double level = rms(out);
    EXPECT_GT(level, previous) << gain;
    previous = level;
  }
  EXPECT_GT(previous, 1e-3);
  EXPECT_LT(previous, 2.0);
}

// N one-frame calls give the same bits as one N-frame call.
TEST(RectifierKernelTest, BlockSizeDoesNotChangeTheResult) {
  Amp whole, single;
  std::vector<float> x = pluck(512, 0.6f, 11), l1 = x, r1 = x, l2 = x, r2 = x;
  float* io1[2] = {l1.data(), r1.data()};
  whole.m().process(io1, io1, int32_t(x.size()));
  for (size_t i = 0; i < x.size(); ++i) {
    float* io2[2] = {l2.data() + i, r2.data() + i};
    single.m().process(io2, io2, 1);
  }
  EXPECT_EQ(l1, l2);
}

// A VAC change while playing reaches the first stage's supply within one
// ramp.
TEST(RectifierKernelTest, AVariacChangeReachesTheFirstStageWithinOneRamp) {
  Amp a;
  a.m().setParamVariac(0.8f);
  const float target = 0.7643f * a.m().settings().supplyVolts;
  EXPECT_NE(a.m().ramp().current[OraRectifier::kFirstStageSupplyLane], target);
  a.run(std::vector<float>(size_t(kBlock) * size_t(a.m().ramp().rampBlocks + 1), 0.0f));
  EXPECT_FLOAT_EQ(a.m().ramp().current[OraRectifier::kFirstStageSupplyLane], target);
}

// Section 3 of the bank against its own bilinear map, z = (c + r) / (c - r)
// with c = rate / pi, for records 0 and 14, and no load for 27; the output
// factor is the record's overall gain times the Mode's level, formed again
// with the kept record when the Mode changes.
TEST(RectifierSpeakerLoadTest, TheBankFollowsTheRecordAndTheModeItsFactor) {
  Amp a(false);
  OraRectifier& m = a.m();
  const auto& bank = m.kernelState().bank;
  const double c = 4.0 * double(kRate) / M_PI;
  for (int32_t index : {0, 14, 27}) {
    SCOPED_TRACE(index);
    m.setSpeakerLoad(index, index < 27 ? &speakerLoadRecords[index] : nullptr);
    const auto& rec = speakerLoadRecords[index];
    for (int32_t mode : {0, 3}) {
      m.setParamMode(mode);
      EXPECT_FLOAT_EQ(m.kernelCoefficients().outputFactor, rec.overallGain * m.settings().modeVoicing.output);
    }
    if (index == 27) {
      EXPECT_EQ(bank.b0[2], 1.0f);
      EXPECT_EQ(bank.a1[2], 0.0f);
      continue;
    }
    const double q = rec.zero3.re, p = rec.pole3.re, g = rec.gain3;
    EXPECT_EQ(bank.b0[2], float(g));
    EXPECT_NEAR(bank.b1[2], -g * (c + q) / (c - q), 1e-5 * g);
    EXPECT_NEAR(bank.a1[2], -(c + p) / (c - p), 1e-6);
    for (int lane : {0, 1, 3}) EXPECT_EQ(bank.b0[lane], 0.0f);
  }
}

}  // namespace
