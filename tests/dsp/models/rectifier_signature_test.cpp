#include "dsp/models/rectifier_signature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dsp/coefficients/speaker_load_coefficients.h"
#include "support/prepared_model.h"

using VL::DSP::OraRectifierSignature;
using VL::DSP::ParameterRamp;
using VL::DSP::SignatureKernelCoefficients;
using VL::DSP::SignatureKernelState;
using VL::DSP::speakerLoadRecords;

namespace {

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

using Amp = ampora_test::ActiveModel<OraRectifierSignature, kBlock>;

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

double rms(const std::vector<float>& x) {
  double sum = 0.0;
  for (float v : x) sum += double(v) * double(v);
  return std::sqrt(sum / double(std::max<size_t>(1, x.size())));
}

// The kernel alone on a copy of a model's state, coefficients and ramp.
std::vector<float> runKernel(const OraRectifierSignature& m, const SignatureKernelCoefficients& k,
                             const std::vector<float>& x) {
  SignatureKernelState s = m.kernelState();
  ParameterRamp<20> ramp = m.ramp();
  std::vector<float> l = x, r = x;
  VL::DSP::processSignatureBlock(s, k, ramp, l.data(), r.data(), l.data(), r.data(), int32_t(x.size()));
  return l;
}

// The Mode's lanes: the output level, the feedback (none in Modes 2 and
// 3), the first stage (left out in Mode 0) and the power valves' clamp;
// values outside 0..3 clamp.
TEST(SignatureTest, ModeSetsLevelFeedbackFirstStageAndPowerClamp) {
  struct Row {
    int32_t control;
    int32_t mode;
    float level;
  };
  const Row rows[] = {{0, 0, 0.044668358f}, {1, 1, 0.044668358f},  {2, 2, 0.035481337f},
                      {3, 3, 0.035481337f}, {-5, 0, 0.044668358f}, {9, 3, 0.035481337f}};
  Amp a(false);
  OraRectifierSignature& m = a.model;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.control);
    m.setParamMode(r.control);
    EXPECT_EQ(m.settings().mode, r.mode);
    const auto& t = m.ramp().target;
    EXPECT_EQ(t[OraRectifierSignature::kModeLevelLane], r.level);
    const bool feedback = r.mode < 2;
    EXPECT_EQ(t[OraRectifierSignature::kFeedbackLane] != 0.0f, feedback);
    EXPECT_EQ(t[OraRectifierSignature::kFeedbackHighLane] != 0.0f, feedback);
    EXPECT_EQ(t[8], r.mode == 0 ? 6.0f : 0.0f);
    EXPECT_EQ(t[9], r.mode == 0 ? 0.0f : 1.0f);
    const auto& k = m.kernelCoefficients();
    EXPECT_EQ(std::isfinite(k.clampUpper[2]), !feedback);
    if (!feedback) {
      EXPECT_EQ(k.clampLower[3], k.wb.lower[3]);
    }
    EXPECT_FALSE(std::isfinite(k.clampUpper[0]));
  }
  // Gain 1: the weights from the table's last point (0.223872).
  m.setParamMode(1);
  m.setParamGain(1.0f);
  EXPECT_FLOAT_EQ(m.ramp().target[10], 0.5f * 0.223872f * 1.0964782f);
  EXPECT_FLOAT_EQ(m.ramp().target[7],
                  (0.86099374f - 0.223872f) * m.rate().rate / (3.14159265f * 698.456f + m.rate().rate) * 1.0964782f);
}

// Initialising again after a release starts in Mode 3 every time, whatever
// Mode the earlier life left.
TEST(SignatureTest, ReleaseAndInitialiseKeepMode3) {
  Amp a(false);
  EXPECT_EQ(a.model.settings().mode, 3);
  a.model.setParamMode(1);
  for (int round = 0; round < 2; ++round) {
    a.model.release();
    ASSERT_TRUE(a.model.initialize());
    EXPECT_EQ(a.model.settings().mode, 3) << round;
    EXPECT_EQ(a.model.ramp().target[OraRectifierSignature::kModeLevelLane], 0.035481337f);
  }
}

// A prepare at a new rate leaves every rate-dependent value as fresh
// setters at that rate give it.
TEST(SignatureTest, APrepareAtANewRateEqualsFreshSetters) {
  const auto settle = [](OraRectifierSignature& m) {
    m.setParamBass(0.2f);
    m.setParamGain(0.8f);
    m.setParamPresence(0.7f);
    m.setParamSag(0.7f);
    m.setParamResponse(0.3f);
    m.setParamMode(1);
    m.setParamHz(true);
    m.setSpeakerLoad(5, &speakerLoadRecords[5]);
  };
  Amp moved(false, kRate, settle);
  moved.model.prepare(176400.0f, kBlock, 1);
  Amp fresh(false, 176400.0f, settle);
  EXPECT_EQ(std::memcmp(&moved.model.kernelCoefficients(), &fresh.model.kernelCoefficients(),
                        sizeof(SignatureKernelCoefficients)),
            0);
  for (int lane = 0; lane < 20; ++lane) EXPECT_EQ(moved.model.ramp().target[lane], fresh.model.ramp().target[lane]);
  const auto& a = moved.model.kernelState().tone;
  const auto& b = fresh.model.kernelState().tone;
  EXPECT_EQ(std::memcmp(a.stateMatrix, b.stateMatrix, sizeof(a.stateMatrix)), 0);
  EXPECT_EQ(std::memcmp(a.inputVector, b.inputVector, sizeof(a.inputVector)), 0);
}

// Never activated (fade lane 0): the mono input exactly, on both sides.
TEST(SignatureKernelTest, TheDryFadeIsTheInput) {
  Amp dry(false);
  std::vector<float> l = pluck(4096, 0.5f, 3), r = pluck(4096, 0.2f, 4);
  std::vector<float> left = l, right = r;
  for (size_t at = 0; at < l.size(); at += kBlock) {
    float* io[2] = {left.data() + at, right.data() + at};
    dry.model.process(io, io, kBlock);
    dry.model.advanceBypassFade();
  }
  for (size_t i = 0; i < l.size(); ++i) ASSERT_EQ(left[i], (l[i] + r[i]) * 0.5f) << i;
  EXPECT_EQ(left, right);
}

// Active: finite, audible, and N one-frame calls give the bits of one
// N-frame call.
TEST(SignatureKernelTest, PlaysFiniteAndBlockSizeDoesNotChangeTheResult) {
  Amp whole, single;
  const std::vector<float> x = pluck(2048, 0.6f, 11);
  const std::vector<float> a = whole.run(x, 2048);
  const std::vector<float> b = single.run(x, 1);
  EXPECT_EQ(a, b);
  for (float v : a) ASSERT_TRUE(std::isfinite(v));
  EXPECT_GT(rms(a), 1e-4);
}

// In Mode 0 the first stage is left out: its table's scale changes
// nothing; in Mode 1 it changes the sound.
TEST(SignatureKernelTest, Mode0IgnoresTheFirstStage) {
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    Amp a(true, kRate, [mode](OraRectifierSignature& m) { m.setParamMode(mode); });
    const std::vector<float> x = pluck(2048, 0.6f, 5);
    SignatureKernelCoefficients k = a.model.kernelCoefficients();
    const std::vector<float> plain = runKernel(a.model, k, x);
    k.wa.scale[0] *= 3.0f;
    const std::vector<float> changed = runKernel(a.model, k, x);
    EXPECT_EQ(plain == changed, mode == 0);
  }
}

// A Bass change while playing: the new stack waits for an idle ramp, starts
// from rest and fades in over one ramp; then only it runs.
TEST(SignatureKernelTest, ABassChangeCrossfadesTheToneStack) {
  Amp a;
  OraRectifierSignature& m = a.model;
  const int32_t before = m.toneRebuilds();
  const std::vector<float> x = pluck(size_t(kBlock), 0.4f, 7);
  m.setParamGain(0.9f);
  a.run(x);  // a ramp now runs
  ASSERT_TRUE(m.ramp().ramping);
  m.setParamBass(0.1f);
  a.run(x);
  EXPECT_TRUE(m.toneStale());
  EXPECT_EQ(m.toneRebuilds(), before);
  int32_t blocks = 0;
  while (m.toneStale() && blocks < 100) {
    a.run(x);
    ++blocks;
  }
  ASSERT_FALSE(m.toneStale());
  EXPECT_EQ(m.toneRebuilds(), before + 1);
  EXPECT_TRUE(m.kernelState().toneFading);
  for (int32_t i = 0; i <= m.ramp().rampBlocks; ++i) a.run(x);
  EXPECT_FALSE(m.kernelState().toneFading);
  EXPECT_EQ(m.ramp().current[OraRectifierSignature::kToneFadeLane], 1.0f);
}

// The speaker-load row: section 3 alone with the output constant G in the
// bank, against its own bilinear map z = (c + r) / (c - r), c = 4 rate /
// pi, for records 0 and 14; no load (27 or no record) passes G; the row
// follows a new rate with the kept record.
TEST(SignatureTest, TheSpeakerLoadRowPutsTheOutputConstantInTheBank) {
  Amp a(false);
  OraRectifierSignature& m = a.model;
  const float G = VL::DSP::kSignatureOutputConstant;
  const auto expectNoLoad = [&] {
    const auto& b = m.kernelState().bank;
    for (int l = 0; l < 4; ++l) {
      EXPECT_EQ(b.b0[l], l == 2 ? G : 0.0f) << l;
      EXPECT_EQ(b.b1[l], 0.0f);
      EXPECT_EQ(b.a1[l], 0.0f);
    }
  };
  const auto expectRecord = [&](int index, double rate) {
    const VL::DSP::SpeakerLoadRecord& r = speakerLoadRecords[index];
    const double c = rate * 4.0 / 3.141592653589793;
    const double zq = (c + r.zero3.re) / (c - r.zero3.re);
    const double zp = (c + r.pole3.re) / (c - r.pole3.re);
    const double F = double(G) * r.overallGain * r.gain3;
    const auto& b = m.kernelState().bank;
    EXPECT_NEAR(b.b0[2], F, 1e-6 * std::fabs(F));
    EXPECT_NEAR(b.b1[2], -zq * F, 1e-5 * std::fabs(F));
    EXPECT_NEAR(b.a1[2], -zp, 1e-5);
    for (int l : {0, 1, 3}) EXPECT_EQ(b.b0[l] + b.b1[l] + b.b2[l], 0.0f) << l;
  };
  expectNoLoad();
  for (int index : {0, 14}) {
    SCOPED_TRACE(index);
    m.setSpeakerLoad(index, &speakerLoadRecords[index]);
    expectRecord(index, kRate);
  }
  m.prepare(176400.0f, kBlock, 1);
  expectRecord(14, 176400.0);
  m.setSpeakerLoad(27, &speakerLoadRecords[27]);
  expectNoLoad();
  m.setSpeakerLoad(3, nullptr);
  expectNoLoad();
}

// A fresh model starts at rest: silence in gives no thump in any Mode, at
// either rate (the networks' resting states follow the rate).
TEST(SignatureKernelTest, SilentFromTheStartInEveryMode) {
  for (float rate : {kRate, 176400.0f}) {
    for (int32_t mode = 0; mode < 4; ++mode) {
      SCOPED_TRACE(testing::Message() << rate << " Mode " << mode);
      Amp a(true, rate, [mode](OraRectifierSignature& m) { m.setParamMode(mode); });
      float peak = 0.0f;
      for (float y : a.run(std::vector<float>(size_t(rate) / 2, 0.0f))) peak = std::max(peak, std::fabs(y));
      EXPECT_LT(peak, 1e-5f);
    }
  }
}

}  // namespace
