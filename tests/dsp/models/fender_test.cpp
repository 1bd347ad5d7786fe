#include "dsp/models/fender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "tests/support/alloc_counter.h"
#include "tests/support/prepared_model.h"

using VL::DSP::OraFender;

namespace {

constexpr int32_t kBlock = 128;
constexpr float kRate = 88200.0f;
constexpr double kPi = 3.14159265358979323846;

static_assert(VL::DSP::isImageCopyable<OraFender>, "the rack copies the amplifier, tank included, as an image");

// A prepared amplifier, switched on unless asked not to.
struct Amp : ampora_test::PreparedModel<OraFender, kBlock> {
  explicit Amp(bool active = true, float rate = kRate) : PreparedModel(rate) {
    if (active) model->activate(false);
  }
  // `blocks` blocks of a sine (or silence at level 0) through both
  // channels; answers the left output.
  std::vector<float> play(int blocks, double hz = 220.0, double level = 0.2, size_t start = 0) {
    std::vector<float> in(size_t(blocks) * kBlock);
    for (size_t i = 0; i < in.size(); ++i)
      in[i] = float(level * std::sin(2.0 * kPi * hz * double(start + i) / double(model->sampleRate())));
    return run(in);
  }
};

float largestStep(const std::vector<float>& y, size_t from) {
  float step = 0.0f;
  for (size_t i = std::max<size_t>(from, 1); i < y.size(); ++i) step = std::max(step, std::fabs(y[i] - y[i - 1]));
  return step;
}

// The tank's lines are clear when a copy of it, fed silence, answers 0.
bool tankIsClear(const OraFender& m) {
  auto copy = std::make_unique<VL::DSP::SpringReverbBase<2>>(m.spring());
  copy->setParamReverb(1.0f);
  copy->activate(false);
  for (int i = 0; i < 20000; ++i)
    if (copy->processSend(0.0f) != 0.0f) return false;
  return true;
}

}  // namespace

// The setters' values, and a model moved to a new rate holding what a fresh
// one at that rate computes from the same settings.
TEST(FenderModelTest, SettersAndRateChanges) {
  Amp a(false);
  OraFender& m = *a.model;
  m.setParamBright(true);
  m.setParamVolume(0.0f);
  EXPECT_NEAR(m.ramp().current[OraFender::kVolumeLane], 0.0f, 1e-5f);
  m.setParamVolume(1.0f);
  EXPECT_NEAR(m.ramp().current[OraFender::kVolumeLane], 1.0f, 1e-5f);
  EXPECT_NEAR(m.ramp().current[OraFender::kBrightLane], 0.0f, 1e-4f);
  m.setParamTreble(1.0f);
  EXPECT_NEAR(m.ramp().current[OraFender::kTrebleLane], 0.5376f, 1e-4f);
  EXPECT_EQ(m.ramp().current[OraFender::kFeedbackLane], -0.0098f);
  struct Speed {
    float knob, hz;
  };
  for (const Speed s : {Speed{0.0f, 3.858f}, Speed{1.0f, 12.25f}}) {
    m.setParamVibSpeed(s.knob);
    EXPECT_NEAR(m.settings().vibratoHz, s.hz, 0.01f) << s.knob;
    EXPECT_FLOAT_EQ(m.kernelCoefficients().tremoloStep, m.settings().vibratoHz / (4.0f * kRate));
  }
  m.setParamBass(0.0f);
  EXPECT_EQ(m.kernelCoefficients().bassPole, 1.0f);
  m.setParamVariac(0.0f);
  EXPECT_EQ(m.settings().supplyVoltage, 1.0f);

  const auto settle = [](OraFender& x) {
    x.setParamVolume(0.3f);
    x.setParamBass(0.8f);
    x.setParamVibSpeed(0.7f);
    x.setParamVibratoOn(true);
    x.setParamResponse(0.2f);
    x.setParamSag(0.9f);
    x.setParamHz(true);
  };
  Amp moved(false);
  settle(*moved.model);
  moved.model->prepare(176400.0f, kBlock, 1);
  Amp fresh(false, 176400.0f);
  settle(*fresh.model);
  const VL::DSP::FenderKernelCoefficients& x = moved.model->kernelCoefficients();
  const VL::DSP::FenderKernelCoefficients& y = fresh.model->kernelCoefficients();
  const float scalars[][2] = {{x.bassPole, y.bassPole},     {x.brightPole, y.brightPole},
                              {x.drivePole, y.drivePole},   {x.tremoloStep, y.tremoloStep},
                              {x.rippleStep, y.rippleStep}, {x.chargeCoef, y.chargeCoef},
                              {x.loadCoef, y.loadCoef},     {x.feedbackSense, y.feedbackSense},
                              {x.cellOn, y.cellOn},         {x.volumeLow, y.volumeLow}};
  for (size_t i = 0; i < std::size(scalars); ++i) EXPECT_EQ(scalars[i][0], scalars[i][1]) << i;
  for (int lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(x.supplyPoles[lane], y.supplyPoles[lane]) << lane;
    EXPECT_EQ(x.plate[lane], y.plate[lane]) << lane;
  }
  for (int lane = 0; lane < 8; ++lane) EXPECT_EQ(moved.model->ramp().target[lane], fresh.model->ramp().target[lane]);
  EXPECT_EQ(moved.model->spring().lineLength(), fresh.model->spring().lineLength());
  // The feedback sense keeps its 88.2 kHz corner: twice the rate, half
  // the coefficient.
  Amp base(false);
  EXPECT_NEAR(base.model->kernelCoefficients().feedbackSense, 0.5629f, 1e-4f);
  EXPECT_NEAR(x.feedbackSense, 0.5629f / 2.0f, 1e-4f);
}

// Off, the output is the mono input exactly, with no delay.
TEST(FenderModelTest, AtFadeZeroTheOutputIsTheMonoInput) {
  Amp a(false);
  a.model->setParamReverbOn(true);
  a.model->setParamVibratoOn(true);
  std::vector<float> left(4 * kBlock), right(4 * kBlock);
  for (size_t i = 0; i < left.size(); ++i) {
    left[i] = float(std::sin(0.01 * double(i)));
    right[i] = float(0.3 * std::cos(0.03 * double(i)));
  }
  const std::vector<float> l0 = left, r0 = right;
  a.runPair(left, right);
  for (size_t i = 0; i < left.size(); ++i) {
    ASSERT_EQ(left[i], (l0[i] + r0[i]) * 0.5f) << i;
    ASSERT_EQ(right[i], left[i]) << i;
  }
  EXPECT_FALSE(a.model->spring().isProcessing()) << "the tank starts only while the amplifier runs";
}

// The light cell heads for 1 - 0.88 x Intensity only in the last fifth of
// each cycle, and toward 1 otherwise.
TEST(FenderModelTest, TheLightCellDropsOnlyWhileThePhaseIsAboveFourFifths) {
  Amp a;
  OraFender& m = *a.model;
  m.setParamVibIntens(1.0f);
  m.setParamVibSpeed(1.0f);
  m.setParamVibratoOn(true);
  const float step = m.kernelCoefficients().tremoloStep * 4.0f;
  float lowest = 1.0f;
  float in[2] = {0.0f, 0.0f};
  float previous = m.kernelState().cell;
  for (int frame = 0; frame < 20000; ++frame) {
    float l = 0.0f, r = 0.0f;
    float* ins[] = {&in[0], &in[1]};
    float* outs[] = {&l, &r};
    m.process(ins, outs, 1);
    const float phase = m.kernelState().tremoloPhase;
    const float cell = m.kernelState().cell;
    if (phase > 0.8f + step) EXPECT_LT(cell, previous) << frame;
    if (phase > step && phase < 0.8f) EXPECT_GE(cell, previous) << frame;
    lowest = std::min(lowest, cell);
    previous = cell;
  }
  EXPECT_LT(lowest, 0.5f);
  EXPECT_GT(lowest, 1.0f - 0.88f - 1e-3f);
}

// A send beyond +-10000 reaches the tank clamped.
TEST(FenderModelTest, TheReverbSendIsClamped) {
  Amp a;
  VL::DSP::FenderKernelState s = a.model->kernelState();
  const VL::DSP::FenderKernelCoefficients& k = a.model->kernelCoefficients();
  VL::DSP::ParameterRamp<8> ramp = a.model->ramp();
  std::vector<float> zero(kBlock, 0.0f), out(kBlock);
  std::vector<float> sends;
  for (const float drive : {1e6f, -1e6f}) {
    sends.clear();
    s.driveLow = -drive;  // the second triode's coupling: the drive e follows it
    VL::DSP::processFenderBlock(s, k, ramp, zero.data(), zero.data(), out.data(), out.data(), 8, true, [&](float send) {
      sends.push_back(send);
      return 0.0f;
    });
    ASSERT_FALSE(sends.empty());
    EXPECT_EQ(std::fabs(sends.back()), 10000.0f) << drive;
  }
}

// Reverb Volume 0 stops the tank even with Reverb On, after its level has
// ramped to 0; off, it is not run and the return history stays; raising
// the level starts it from a cleared tank.
TEST(FenderModelTest, TheReverbStopsAfterItsRampAndRestartsCleared) {
  Amp a;
  OraFender& m = *a.model;
  m.setParamReverbOn(true);
  ASSERT_TRUE(m.spring().isProcessing());
  a.play(40);
  m.setParamReverbLevel(0.0f);
  EXPECT_EQ(m.spring().state(), VL::DSP::EffectBase::FadingOut);
  a.play(1, 220.0, 0.2, 40 * kBlock);
  EXPECT_TRUE(m.spring().isProcessing()) << "a 20 ms ramp spans more than one block";
  a.play(40, 220.0, 0.2, 41 * kBlock);
  ASSERT_FALSE(m.spring().isProcessing());
  float returns[4];
  std::copy(std::begin(m.kernelState().returns), std::end(m.kernelState().returns), returns);
  a.play(8, 220.0, 0.2, 81 * kBlock);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.kernelState().returns[i], returns[i]) << i;
  EXPECT_FALSE(tankIsClear(m)) << "the stopped tank keeps its lines until a start";
  m.setParamReverbLevel(0.6f);
  EXPECT_EQ(m.spring().state(), VL::DSP::EffectBase::Active);
  EXPECT_TRUE(tankIsClear(m));
  EXPECT_FLOAT_EQ(m.spring().ramp().current[VL::DSP::SpringReverbBase<2>::kWetLane], 0.6f);
}

// Reverb On or Vibrato switched off under a 220 Hz sine: no step larger
// than the runs that keep it on or never switch it on.
TEST(FenderModelTest, SwitchingReverbOrVibratoOffMakesNoStep) {
  enum Switch { kReverb, kVibrato };
  enum Run { kKept, kNever, kSwitched };
  for (const Switch which : {kReverb, kVibrato}) {
    SCOPED_TRACE(which == kReverb ? "reverb" : "vibrato");
    float steps[3] = {};
    for (const Run run : {kKept, kNever, kSwitched}) {
      Amp a;
      OraFender& m = *a.model;
      const bool reverb = which != kReverb || run != kNever;
      const bool vibrato = which != kVibrato || run != kNever;
      m.setParamReverbOn(reverb);
      m.setParamReverbLevel(1.0f);
      m.setParamVibIntens(1.0f);
      m.setParamVibratoOn(vibrato);
      a.play(100);
      // Switch where the light cell is at its lowest.
      size_t at = 100 * kBlock;
      for (int n = 0; n < 400 && (m.kernelState().tremoloPhase < 0.95f || m.kernelState().tremoloPhase > 0.99f);
           ++n, at += kBlock)
        a.play(1, 220.0, 0.2, at);
      if (run == kSwitched) {
        if (which == kReverb) m.setParamReverbOn(false);
        if (which == kVibrato) m.setParamVibratoOn(false);
      }
      const std::vector<float> y = a.play(200, 220.0, 0.2, at);
      steps[run] = largestStep(y, 0);
      if (run == kSwitched && which == kVibrato) EXPECT_EQ(m.kernelState().tremolo, VL::DSP::kFenderTremoloOff);
      if (run == kSwitched && which == kReverb) EXPECT_FALSE(m.spring().isProcessing());
    }
    EXPECT_LE(steps[kSwitched], std::max(steps[kKept], steps[kNever]) * 1.02f);
  }
}

// A fade-out keeps the tank running to its end, then stops it.
TEST(FenderModelTest, TheAmplifiersFadeOutStopsTheTankWhenItEnds) {
  Amp a;
  OraFender& m = *a.model;
  m.setParamReverbOn(true);
  a.play(4);
  m.deactivate(true);
  a.play(1);
  EXPECT_TRUE(m.spring().isProcessing());
  a.play(40);
  EXPECT_FALSE(m.isProcessing());
  EXPECT_FALSE(m.spring().isProcessing());
  m.activate(true);
  EXPECT_TRUE(m.spring().isProcessing());
  EXPECT_TRUE(tankIsClear(m));
}

// After a reset, silence in is near silence out, reverb and tremolo on.
TEST(FenderModelTest, SilenceAfterResetStaysSilent) {
  for (const float rate : {44100.0f, 88200.0f, 176400.0f}) {
    Amp a(true, rate);
    a.model->setParamReverbOn(true);
    a.model->setParamVibratoOn(true);
    const std::vector<float> y = a.play(int(rate / kBlock) + 1, 220.0, 0.0);
    float peak = 0.0f;
    for (float v : y) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 1e-6f) << rate;
  }
}

// Bad values into every setter: NaN is ignored, the rest clamped, and the
// output stays finite; the audio path and the setters never allocate.
TEST(FenderModelTest, BadValuesStayFiniteAndNothingAllocates) {
  Amp a;
  OraFender& m = *a.model;
  m.setParamReverbOn(true);
  m.setParamVibratoOn(true);
  using Setter = void (OraFender::*)(float) noexcept;
  const Setter setters[] = {
      &OraFender::setParamVolume,     &OraFender::setParamBass,       &OraFender::setParamMid,
      &OraFender::setParamTreble,     &OraFender::setParamVariac,     &OraFender::setParamBias,
      &OraFender::setParamSag,        &OraFender::setParamResponse,   &OraFender::setParamReverbLevel,
      &OraFender::setParamReverbTime, &OraFender::setParamReverbSize, &OraFender::setParamVibIntens,
      &OraFender::setParamVibSpeed};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> left(20 * kBlock), right(20 * kBlock);
  ampora::test::AllocationCounter::arm();
  for (const Setter s : setters) {
    const OraFender::Settings before = m.settings();
    (m.*s)(nan);
    EXPECT_EQ(std::memcmp(&before, &m.settings(), sizeof before), 0);
  }
  for (const float bad : {inf, -inf, -1.0f, 2.0f}) {
    for (const Setter s : setters) (m.*s)(bad);
    for (size_t i = 0; i < left.size(); ++i) left[i] = right[i] = 0.9f * float(std::sin(0.03 * double(i)));
    a.runPair(left, right);
    for (float v : left) ASSERT_TRUE(std::isfinite(v)) << bad;
  }
  m.setParamBright(true);
  m.setParamHz(true);
  m.setParamReverbOn(false);
  m.setParamVibratoOn(false);
  a.runPair(left, right);
  m.setParamReverbOn(true);
  m.setParamVibratoOn(true);
  a.runPair(left, right);
  ampora::test::AllocationCounter::disarm();
  EXPECT_EQ(ampora::test::AllocationCounter::allocations(), 0u);
}

// The speaker-load row: section 3 alone at four times the rate, the output
// constant as the output factor.
TEST(FenderModelTest, TheSpeakerLoadIsFormedAtFourTimesTheRate) {
  using VL::DSP::speakerLoadRecords;
  for (const int32_t index : {0, 8, 13, 27}) {
    SCOPED_TRACE(index);
    Amp a(false);
    const VL::DSP::SpeakerLoadRecord* record = index < 27 ? &speakerLoadRecords[index] : nullptr;
    a.model->setSpeakerLoad(index, record);
    VL::DSP::KeptSpeakerLoad kept;
    kept.keep(index, record);
    const VL::DSP::SpeakerLoadCoefficients c = kept.coefficients(4.0f * kRate, OraFender::kSpeakerLoadLayout);
    VL::DSP::SpeakerLoadBank expected;
    expected.setCoefficients(c);
    const auto& bank = a.model->kernelState().bank;
    for (int lane = 0; lane < 4; ++lane) {
      EXPECT_EQ(bank.b0[lane], expected.b0[lane]);
      EXPECT_EQ(bank.b1[lane], expected.b1[lane]);
      EXPECT_EQ(bank.a1[lane], expected.a1[lane]);
    }
    for (int lane : {0, 1, 3}) EXPECT_EQ(bank.b0[lane], 0.0f);
    const float overall = index < 27 ? speakerLoadRecords[index].overallGain : 1.0f;
    EXPECT_FLOAT_EQ(a.model->kernelCoefficients().outputFactor, 0.000501187f * overall);
    EXPECT_FLOAT_EQ(bank.b0[2], index < 27 ? speakerLoadRecords[index].gain3 : 1.0f);
  }
}
