#include "dsp/models/ac30.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "dsp/base/effect_base_stereo.h"
#include "dsp/coefficients/ac30_coefficients.h"
#include "dsp/coefficients/speaker_load_coefficients.h"
#include "support/alloc_counter.h"

using VL::DSP::EffectBase;
using VL::DSP::EffectBaseStereo;
using VL::DSP::OraAC30;
using VL::DSP::ParameterRamp;
using VL::DSP::speakerLoadRecords;

namespace {

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;
constexpr float kG = 0.00042556907f;  // the model's output constant

// A decaying two-partial pluck, restarted every 2,000 frames.
float pluck(int64_t i, float level, double hz) {
  const double t = double(i % 2000) / double(kRate);
  return float(level * std::exp(-t * 10.0) * (std::sin(2.0 * M_PI * hz * t) + 0.3 * std::sin(2.0 * M_PI * 3 * hz * t)));
}

// A model initialised, prepared and (unless told) active, ramps at rest.
struct Amp {
  OraAC30 model;
  int64_t frame = 0;
  explicit Amp(bool active = true) {
    EXPECT_TRUE(model.initialize());
    model.prepare(kRate, kBlock, 1);
    if (active) {
      model.activate(false);
      model.advanceBypassFade();
    }
  }
  ~Amp() { model.release(); }
  // One block of a pluck on both inputs; the left output.
  std::array<float, kBlock> block(float level = 0.3f) {
    std::array<float, kBlock> l{}, r{};
    for (int32_t i = 0; i < kBlock; ++i) l[size_t(i)] = r[size_t(i)] = pluck(frame + i, level, 196.0);
    frame += kBlock;
    float* io[2] = {l.data(), r.data()};
    model.process(io, io, kBlock);
    model.advanceBypassFade();
    return l;
  }
};

TEST(OraAC30Test, ANewModelHasItsKnobsAtTheMiddleAndIsOff) {
  OraAC30 model;
  ASSERT_TRUE(model.initialize());
  EXPECT_EQ(model.state(), EffectBase::Off);
  const ParameterRamp<12>& ramp = model.ramp();
  for (int lane = 0; lane < 4; ++lane) {
    EXPECT_FLOAT_EQ(ramp.target[lane], 0.3155f) << lane;
    EXPECT_FLOAT_EQ(ramp.current[lane], 0.3155f) << lane;
  }
  EXPECT_EQ(ramp.current[OraAC30::kBrilliantCurveLane], 0.53095526f);
  EXPECT_FLOAT_EQ(ramp.current[OraAC30::kTrebleCoefLane], 0.0164104f - 0.5f * 0.01124f);
  EXPECT_FLOAT_EQ(ramp.current[OraAC30::kTrebleCubeLane], 0.125f * 0.08390659f);
  EXPECT_FLOAT_EQ(ramp.current[OraAC30::kBassCoefLane], (0.0164104f - 0.5f * 0.01124f) * 0.5f * 4.4884f);
  EXPECT_EQ(ramp.current[7], 0.0f);
  EXPECT_EQ(ramp.current[OraAC30::kFadeLane], 0.0f);  // a new model is bypassed

  const OraAC30::Settings& s = model.settings();
  EXPECT_FLOAT_EQ(s.tremoloSpeedHz, 4.5f);
  EXPECT_EQ(s.sagDb, 0.0f);
  EXPECT_EQ(s.responseSemitones, 0.0f);
  EXPECT_FALSE(s.sixtyHz);
  EXPECT_FALSE(s.aq5Mode);
  const VL::DSP::AC30KernelCoefficients& k = model.kernelCoefficients();
  EXPECT_EQ(k.supplyVoltage, 525.0f);
  EXPECT_FLOAT_EQ(k.biasFactor, 0.055f);
  EXPECT_EQ(k.outputFactor, kG);
  EXPECT_EQ(model.kernelState().tremoloAmplitude, 25.0f);
  EXPECT_TRUE(model.kernelState().tremoloOn);
  // Rate-dependent coefficients wait for the prepare.
  EXPECT_EQ(k.rippleStep, 0.0f);
  EXPECT_EQ(k.plate[0], 0.0f);
  model.release();
}

// The setters' values (the knob ends and the reference points of the
// tone, supply and volume controls).
TEST(OraAC30Test, SettersGiveTheirReferenceValues) {
  Amp amp(false);
  OraAC30& m = amp.model;
  const ParameterRamp<12>& ramp = m.ramp();

  m.setParamNormalVolume(0.0f);
  EXPECT_NEAR(ramp.target[OraAC30::kNormalGainLane], 0.0f, 2e-6f);
  m.setParamNormalVolume(1.0f);
  EXPECT_NEAR(ramp.target[OraAC30::kNormalGainLane], 1.0f, 2e-5f);
  m.setParamBrilliantVolume(0.0f);
  EXPECT_NEAR(ramp.target[OraAC30::kBrilliantGainLane], 0.0f, 4e-6f);
  EXPECT_NEAR(ramp.target[OraAC30::kBrilliantCurveLane], 0.0f, 1e-7f);
  m.setParamBrilliantVolume(1.0f);
  EXPECT_NEAR(ramp.target[OraAC30::kBrilliantGainLane], 1.8360614f * (1.0f - 0.031622775f), 4e-5f);

  m.setParamTreble(1.0f);
  m.setParamBass(1.0f);
  EXPECT_NEAR(ramp.target[OraAC30::kTrebleCoefLane], 0.0051704f, 1e-9f);
  EXPECT_NEAR(ramp.target[OraAC30::kBassCoefLane], 0.0232068f, 5e-8f);
  EXPECT_FLOAT_EQ(ramp.target[OraAC30::kTrebleCubeLane], 0.08390659f);
  // The order does not matter: bass first, then treble.
  m.setParamBass(0.25f);
  m.setParamTreble(0.75f);
  m.setParamBass(1.0f);
  m.setParamTreble(1.0f);
  EXPECT_NEAR(ramp.target[OraAC30::kBassCoefLane], 0.0232068f, 5e-8f);

  m.setParamVariac(0.0f);
  EXPECT_EQ(m.kernelCoefficients().supplyVoltage, 1.0f);
  m.setParamVariac(1.0f);
  EXPECT_EQ(m.kernelCoefficients().supplyVoltage, 1050.0f);

  m.setParamSag(0.5f);
  const float middle = m.kernelCoefficients().chargeCoef;
  const float load = m.kernelCoefficients().loadCoef;
  m.setParamSag(1.0f);
  EXPECT_NEAR(m.kernelCoefficients().chargeCoef, 0.1f * middle, 1e-4f * middle);
  EXPECT_EQ(m.kernelCoefficients().loadCoef, load);  // Sag leaves the load alone
  EXPECT_LT(load, 0.0f);

  m.setParamBias(1.0f);
  EXPECT_FLOAT_EQ(m.kernelCoefficients().biasFactor, 0.11f);
  m.setParamHz(true);
  EXPECT_FLOAT_EQ(m.kernelCoefficients().rippleStep, 120.0f / (4.0f * kRate));
  m.setParamHz(false);
  EXPECT_FLOAT_EQ(m.kernelCoefficients().rippleStep, 100.0f / (4.0f * kRate));
  m.setParamTremoloSpeed(0.0f);
  EXPECT_FLOAT_EQ(m.kernelCoefficients().tremoloStep, 4.0f * 2.0f / (4.0f * kRate));
  m.setParamTremoloSpeed(1.0f);
  EXPECT_FLOAT_EQ(m.kernelCoefficients().tremoloStep, 4.0f * 7.0f / (4.0f * kRate));
}

// Depth, its legacy scale and the tremolo's restart: the amplitude keeps
// the sign of the running wave; depth 0 stops the tremolo where it is, and
// a depth raised from 0 starts the wave again at phase 0.
TEST(OraAC30Test, TheTremoloDepthKeepsItsSignAndRestartsFromPhaseZero) {
  Amp amp;
  OraAC30& m = amp.model;
  m.setParamTremoloSpeed(1.0f);
  // Into the wave's negative half (a half period of 7 Hz is 6,300 frames).
  while (m.kernelState().tremoloAmplitude > 0.0f) amp.block();
  EXPECT_EQ(m.kernelState().tremoloAmplitude, -25.0f);
  m.setParamAQ5Mode(true);
  EXPECT_EQ(m.kernelState().tremoloAmplitude, -5.0f);
  m.setParamAQ5Mode(false);
  EXPECT_EQ(m.kernelState().tremoloAmplitude, -25.0f);
  m.setParamAQ5Mode(true);
  m.setParamTremoloDepth(1.0f);
  EXPECT_EQ(m.kernelState().tremoloAmplitude, -10.0f);

  amp.block();
  const float phase = m.kernelState().tremoloPhase;
  ASSERT_NE(phase, 0.0f);
  m.setParamTremoloDepth(0.0f);
  EXPECT_FALSE(m.kernelState().tremoloOn);
  EXPECT_EQ(m.kernelState().tremoloPhase, phase);
  amp.block();
  EXPECT_EQ(m.kernelState().tremoloPhase, phase);  // stopped
  m.setParamTremoloDepth(0.5f);
  EXPECT_TRUE(m.kernelState().tremoloOn);
  EXPECT_EQ(m.kernelState().tremoloPhase, 0.0f);
  EXPECT_EQ(m.kernelState().tremoloAmplitude, 5.0f);
  // A depth change while running moves neither the phase nor the sign.
  amp.block();
  const float running = m.kernelState().tremoloPhase;
  m.setParamTremoloDepth(0.8f);
  EXPECT_EQ(m.kernelState().tremoloPhase, running);
  EXPECT_EQ(m.kernelState().tremoloAmplitude, 8.0f);
}

// The setter pattern: while the model is off, the ramped setters move the
// lanes they write at once (some all twelve); while it processes, only the
// targets move, until the next ramp step.
TEST(OraAC30Test, ASetterMovesCurrentWhileOffAndOnlyTheTargetsWhileProcessing) {
  struct Case {
    const char* name;
    std::function<void(OraAC30&)> set;
    std::vector<int> lanes;  // lanes whose target the setter changes
  };
  const Case cases[] = {
      {"N Volume", [](OraAC30& m) { m.setParamNormalVolume(0.9f); }, {6}},
      {"B Volume", [](OraAC30& m) { m.setParamBrilliantVolume(0.9f); }, {4, 8}},
      {"Treble", [](OraAC30& m) { m.setParamTreble(0.9f); }, {5, 9, 10}},
      {"Bass", [](OraAC30& m) { m.setParamBass(0.9f); }, {10}},
      {"Tone Cut", [](OraAC30& m) { m.setParamToneCut(0.9f); }, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool active : {false, true}) {
      SCOPED_TRACE(active);
      Amp amp(active);
      const ParameterRamp<12> before = amp.model.ramp();
      c.set(amp.model);
      const ParameterRamp<12>& after = amp.model.ramp();
      EXPECT_TRUE(after.pending);
      EXPECT_EQ(after.rampState, ParameterRamp<12>::kRequested);
      for (int lane = 0; lane < 12; ++lane) {
        const bool written = std::find(c.lanes.begin(), c.lanes.end(), lane) != c.lanes.end();
        EXPECT_EQ(after.target[lane] != before.target[lane], written) << lane;
        EXPECT_EQ(after.current[lane], active ? before.current[lane] : after.target[lane]) << lane;
      }
      if (active) {
        // The ramp starts with the next step and lands after 14 blocks.
        for (int b = 0; b < 15; ++b) amp.block();
        for (int lane : c.lanes) EXPECT_EQ(amp.model.ramp().current[lane], amp.model.ramp().target[lane]);
      }
    }
  }
}

// NaN, the infinities, -1 and 2 into every setter: values outside 0..1
// are taken as the nearer end of the knob and NaN as no call at all (the
// amplifier then plays exactly as one given those values), and the output
// stays finite.
TEST(OraAC30Test, OutOfRangeAndNonNumericValuesAreClampedOrIgnored) {
  using Setter = void (OraAC30::*)(float);
  const struct {
    const char* name;
    Setter setter;
  } setters[] = {
      {"N Volume", &OraAC30::setParamNormalVolume},
      {"B Volume", &OraAC30::setParamBrilliantVolume},
      {"Treble", &OraAC30::setParamTreble},
      {"Bass", &OraAC30::setParamBass},
      {"Tone Cut", &OraAC30::setParamToneCut},
      {"Speed", &OraAC30::setParamTremoloSpeed},
      {"Depth", &OraAC30::setParamTremoloDepth},
      {"VAC", &OraAC30::setParamVariac},
      {"Sag", &OraAC30::setParamSag},
      {"Response", &OraAC30::setParamResponse},
      {"Bias", &OraAC30::setParamBias},
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float values[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, -1.0f, 2.0f};
  for (const auto& s : setters) {
    SCOPED_TRACE(s.name);
    for (const float v : values) {
      SCOPED_TRACE(v);
      Amp amp, reference;
      amp.block();
      reference.block();
      (amp.model.*s.setter)(v);
      if (!std::isnan(v)) (reference.model.*s.setter)(v > 0.5f ? 1.0f : 0.0f);
      for (int b = 0; b < 40; ++b) {
        const std::array<float, kBlock> out = amp.block(0.5f), expected = reference.block(0.5f);
        for (int32_t i = 0; i < kBlock; ++i) {
          ASSERT_TRUE(std::isfinite(out[size_t(i)])) << b << " " << i;
          ASSERT_EQ(out[size_t(i)], expected[size_t(i)]) << b << " " << i;
        }
      }
    }
  }
}

// The speaker load, as the AC30 forms it: section 3 alone, the output
// constant as the kernel's output factor; anything but a record with an
// index 0..26 is no load. The bank's states are never touched.
TEST(OraAC30Test, TheSpeakerLoadSetsSectionThreeAndTheOutputFactor) {
  Amp amp;
  for (int b = 0; b < 4; ++b) amp.block();
  amp.model.setSpeakerLoad(5, &speakerLoadRecords[5]);
  for (int b = 0; b < 4; ++b) amp.block();
  const VL::DSP::SpeakerLoadBank running = amp.model.kernelState().bank;
  ASSERT_NE(running.s1[2], 0.0f);

  const auto expectNoLoad = [&](const char* what) {
    SCOPED_TRACE(what);
    const VL::DSP::SpeakerLoadBank& bank = amp.model.kernelState().bank;
    for (int lane = 0; lane < 4; ++lane) {
      EXPECT_EQ(bank.b0[lane], lane == 2 ? 1.0f : 0.0f) << lane;
      EXPECT_EQ(bank.b1[lane], 0.0f) << lane;
      EXPECT_EQ(bank.b2[lane], 0.0f) << lane;
      EXPECT_EQ(bank.a1[lane], 0.0f) << lane;
      EXPECT_EQ(bank.a2[lane], 0.0f) << lane;
      EXPECT_EQ(bank.s1[lane], running.s1[lane]) << lane;
      EXPECT_EQ(bank.s2[lane], running.s2[lane]) << lane;
    }
    EXPECT_EQ(amp.model.kernelCoefficients().outputFactor, kG);
    EXPECT_FALSE(amp.model.hasSpeakerLoad());
  };
  amp.model.setSpeakerLoad(27, &speakerLoadRecords[27]);
  expectNoLoad("index 27");
  amp.model.setSpeakerLoad(3, nullptr);
  expectNoLoad("no record");
  amp.model.setSpeakerLoad(28, &speakerLoadRecords[3]);
  expectNoLoad("index 28");
  amp.model.setSpeakerLoad(-1, &speakerLoadRecords[3]);
  expectNoLoad("index -1");

  // Record 14 carries an overall gain of 3.
  amp.model.setSpeakerLoad(14, &speakerLoadRecords[14]);
  const VL::DSP::SpeakerLoadBank& bank = amp.model.kernelState().bank;
  EXPECT_FLOAT_EQ(amp.model.kernelCoefficients().outputFactor, 3.0f * kG);
  for (int lane : {0, 1, 3}) {
    EXPECT_EQ(bank.b0[lane], 0.0f) << lane;
    EXPECT_EQ(bank.b1[lane], 0.0f) << lane;
    EXPECT_EQ(bank.b2[lane], 0.0f) << lane;
  }
  EXPECT_EQ(bank.b0[2], speakerLoadRecords[14].gain3);
  EXPECT_NE(bank.b1[2], 0.0f);
  EXPECT_NE(bank.a1[2], 0.0f);
  EXPECT_EQ(bank.a2[2], 0.0f);
  EXPECT_EQ(std::memcmp(bank.s1, running.s1, sizeof(bank.s1)), 0);
  EXPECT_EQ(std::memcmp(bank.s2, running.s2, sizeof(bank.s2)), 0);
  EXPECT_TRUE(amp.model.hasSpeakerLoad());

  // A new rate forms the bank again for that rate.
  VL::DSP::SpeakerLoadCoefficients expected;
  ASSERT_TRUE(VL::DSP::speakerLoadCoefficients(speakerLoadRecords[14], 4.0f * 176400.0f, OraAC30::kSpeakerLoadLayout,
                                               expected));
  const float a1At88k = bank.a1[2];
  amp.model.prepare(176400.0f, kBlock, 1);
  EXPECT_EQ(bank.a1[2], expected.a1[2]);
  EXPECT_NE(bank.a1[2], a1At88k);
  EXPECT_EQ(bank.b1[2], expected.b1[2]);
}

// Rates and block sizes a host should never give: the model still plays
// finite samples, its oscillator phases within their span (a rate below
// 1 kHz, or one that is not finite, leaves every rate coefficient 0 and the
// model at rest).
TEST(OraAC30Test, UnusableRatesAndBlockSizesGiveFiniteOutput) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float rate;
    int32_t block;
  } cases[] = {{0.0f, kBlock}, {-kRate, kBlock}, {inf, kBlock}, {1.0f, kBlock}, {999.0f, kBlock},  {1000.0f, kBlock},
               {1e9f, kBlock}, {kRate, 0},       {kRate, -5},   {kRate, 1},     {kRate, INT32_MAX}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.block << " frames");
    Amp amp;
    // The fastest oscillators, the fastest and deepest sag, everything up.
    amp.model.setParamTremoloSpeed(1.0f);
    amp.model.setParamTremoloDepth(1.0f);
    amp.model.setParamHz(true);
    amp.model.setParamSag(1.0f);
    amp.model.setParamResponse(1.0f);
    amp.model.setParamBias(1.0f);
    amp.model.setParamNormalVolume(1.0f);
    amp.model.setParamBrilliantVolume(1.0f);
    amp.model.setSpeakerLoad(14, &speakerLoadRecords[14]);
    amp.model.prepare(c.rate, c.block, 1);
    for (int b = 0; b < 200; ++b) {
      const std::array<float, kBlock> out = amp.block(1.0f);
      for (int32_t i = 0; i < kBlock; ++i) ASSERT_TRUE(std::isfinite(out[size_t(i)])) << b << " " << i;
    }
    EXPECT_LE(std::fabs(amp.model.kernelState().tremoloPhase), 1.0f);
    EXPECT_LE(std::fabs(amp.model.kernelState().ripplePhase), 1.0f);
  }
}

// A copy of a running model (the rack's image copy) continues exactly as
// the original does.
TEST(OraAC30Test, AnImageCopyContinuesLikeTheOriginal) {
  static_assert(VL::DSP::isImageCopyable<OraAC30>);
  Amp amp;
  amp.model.setParamTremoloSpeed(0.9f);
  amp.model.setSpeakerLoad(8, &speakerLoadRecords[8]);
  for (int b = 0; b < 10; ++b) amp.block();
  Amp copy;
  copy.model = amp.model;
  copy.frame = amp.frame;
  for (int b = 0; b < 20; ++b) {
    const std::array<float, kBlock> a = amp.block(), c = copy.block();
    for (int32_t i = 0; i < kBlock; ++i) ASSERT_EQ(a[size_t(i)], c[size_t(i)]) << b << " " << i;
  }
}

// A block longer than the ramp time: every ramp lands at the end of the
// block after the change (and a fade-out ends there).
TEST(OraAC30Test, BlocksLongerThanTheRampTimeFinishEveryRampInOneBlock) {
  OraAC30 model;
  ASSERT_TRUE(model.initialize());
  const int32_t block = 4096;  // 46 ms at 88.2 kHz
  model.prepare(kRate, block, 1);
  EXPECT_EQ(model.ramp().rampBlocks, 1);
  model.activate(false);
  std::vector<float> l(size_t(block), 0.1f), r(size_t(block), 0.1f);
  float* io[2] = {l.data(), r.data()};
  model.setParamNormalVolume(0.9f);
  model.process(io, io, block);
  model.advanceBypassFade();
  model.process(io, io, block);
  model.advanceBypassFade();
  EXPECT_EQ(model.ramp().current[OraAC30::kNormalGainLane], model.ramp().target[OraAC30::kNormalGainLane]);
  model.deactivate(true);
  model.process(io, io, block);
  model.advanceBypassFade();
  model.process(io, io, block);
  model.advanceBypassFade();
  EXPECT_EQ(model.state(), EffectBase::Off);
  model.release();
}

// With tempo sync the tremolo runs at its cycles per beat of the host's
// tempo (2 cycles per beat for 4.5 Hz, so 4 Hz at 120 BPM) and takes its
// phase from the song position; without it, tempo and position change
// nothing.
TEST(OraAC30Test, TempoSyncFollowsTheHostTempoAndPosition) {
  Amp amp;
  OraAC30& m = amp.model;
  EXPECT_EQ(m.timeInfoNeeds(), 3);
  const float freeStep = m.kernelCoefficients().tremoloStep;
  m.tempoChanged(90.0);
  m.positionChanged(3.3, true);
  EXPECT_EQ(m.kernelCoefficients().tremoloStep, freeStep);
  EXPECT_EQ(m.kernelState().tremoloPhase, 0.0f);

  // Within the exp2 table's interpolation error.
  EXPECT_NEAR(m.settings().cyclesPerBeat, 2.0f, 1e-5f);
  const auto step = [](float hz) { return 4.0f * hz / (4.0f * kRate); };
  m.setTremoloSync(true);
  EXPECT_NEAR(m.kernelCoefficients().tremoloStep, step(1.5f * 2.0f), 1e-5f * step(3.0f));
  m.tempoChanged(120.0);
  EXPECT_NEAR(m.kernelCoefficients().tremoloStep, step(2.0f * 2.0f), 1e-5f * step(4.0f));
  m.positionChanged(3.3, true);
  EXPECT_NEAR(m.kernelState().tremoloPhase, 0.6f, 1e-5f);  // 6.6 cycles
  m.positionChanged(1.0, false);
  EXPECT_NEAR(m.kernelState().tremoloPhase, 0.6f, 1e-5f);  // not playing
  // Tempi and positions that are no numbers, or no tempo, are ignored.
  for (double bpm : {0.0, -60.0, std::nan(""), HUGE_VAL}) m.tempoChanged(bpm);
  EXPECT_NEAR(m.kernelCoefficients().tremoloStep, step(2.0f * 2.0f), 1e-5f * step(4.0f));
  m.positionChanged(std::nan(""), true);
  m.positionChanged(HUGE_VAL, true);
  EXPECT_NEAR(m.kernelState().tremoloPhase, 0.6f, 1e-5f);
  m.positionChanged(1e300, true);
  EXPECT_GE(m.kernelState().tremoloPhase, -1.0f);
  EXPECT_LE(m.kernelState().tremoloPhase, 1.0f);
}

// ---------------------------------------------------------------------------
// The pair the VE Dor component runs.

using Pair = EffectBaseStereo<OraAC30>;

// The pair set up as a component would: initialised, prepared at 88.2 kHz
// with 128-frame blocks, active, a speaker load on both models.
struct StereoAmp {
  Pair pair;
  std::array<std::vector<float>, 4> channels;
  float* pointers[4];
  int64_t frame = 0;
  StereoAmp() {
    EXPECT_TRUE(pair.initialize());
    for (OraAC30* m : {&pair.left(), &pair.right()}) m->setSpeakerLoad(3, &speakerLoadRecords[3]);
    pair.prepare(kRate, kBlock, 1);
    pair.activate(false);
    for (int c = 0; c < 4; ++c) {
      channels[size_t(c)].assign(size_t(kBlock), 0.0f);
      pointers[c] = channels[size_t(c)].data();
    }
  }
  ~StereoAmp() { pair.release(); }
  // One block with the given inputs; channels 0 and 1 hold the outputs.
  void block(double leftHz, double rightHz) {
    for (int32_t i = 0; i < kBlock; ++i) {
      channels[0][size_t(i)] = pluck(frame + i, 0.3f, leftHz);
      channels[1][size_t(i)] = pluck(frame + i, 0.3f, rightHz);
    }
    frame += kBlock;
    pair.processAmplifier(pointers, kBlock);
    pair.advanceBlock();
  }
  // One block of a sustained sine on both inputs.
  void sineBlock(double hz, float level) {
    for (int32_t i = 0; i < kBlock; ++i)
      channels[0][size_t(i)] = channels[1][size_t(i)] =
          level * float(std::sin(2.0 * M_PI * hz * double(frame + i) / double(kRate)));
    frame += kBlock;
    pair.processAmplifier(pointers, kBlock);
    pair.advanceBlock();
  }
};

// Switching stereo on and off with equal inputs on both sides: both
// outputs stay equal through both switches and their ramps.
TEST(OraAC30StereoTest, WithEqualInputsBothOutputsStayEqualThroughBothSwitches) {
  StereoAmp amp;
  for (int b = 0; b < 10; ++b) amp.block(196.0, 196.0);
  for (const bool on : {true, false}) {
    amp.pair.setStereo(on);
    for (int b = 0; b < 30; ++b) {
      amp.block(196.0, 196.0);
      for (int32_t i = 0; i < kBlock; ++i)
        ASSERT_NEAR(amp.channels[1][size_t(i)], amp.channels[0][size_t(i)], 1e-6f) << on << " " << b << " " << i;
    }
  }
  EXPECT_EQ(amp.pair.right().state(), EffectBase::Off);
}

// Stereo on: the block after the switch plays the left model's result on
// the right output; over the next 14 blocks the right output moves to the
// right model's (g x right + (1 - g) x left, g the stereo gain), which it
// then is exactly (checked against a copy of the right model taken at the
// switch, run on the right input alone). Stereo
// off: the right model keeps running while the right output moves back to
// the left model's result over 14 blocks, and then stops.
TEST(OraAC30StereoTest, TheRightOutputMovesBetweenTheModelsOverTheRamp) {
  StereoAmp amp;
  for (int b = 0; b < 10; ++b) amp.block(196.0, 147.0);
  amp.pair.setStereo(true);
  OraAC30 solo = amp.pair.right();  // the right model as the switch left it
  std::array<float, kBlock> soloLeft{}, soloRight{};
  float* soloIo[2] = {soloLeft.data(), soloRight.data()};
  for (int b = 0; b < 20; ++b) {
    const int64_t start = amp.frame;
    float g = amp.pair.gainRamp().current[0];
    const float step = amp.pair.gainRamp().increment[0];
    amp.block(196.0, 147.0);
    for (int32_t i = 0; i < kBlock; ++i) soloLeft[size_t(i)] = soloRight[size_t(i)] = pluck(start + i, 0.3f, 147.0);
    solo.process(soloIo, soloIo, kBlock);
    solo.advanceBypassFade();
    for (int32_t i = 0; i < kBlock; ++i) {
      g += step;
      const float left = amp.channels[0][size_t(i)], right = amp.channels[1][size_t(i)];
      if (b == 0) {
        ASSERT_EQ(right, left) << i;
      } else if (b >= 15) {
        ASSERT_EQ(right, soloLeft[size_t(i)]) << b << " " << i;
      } else {
        ASSERT_NEAR(right, g * soloLeft[size_t(i)] + (1.0f - g) * left, 1e-6f) << b << " " << i;
      }
    }
  }

  amp.pair.setStereo(false);
  int running = 0;
  while (amp.pair.right().isProcessing() && running < 100) {
    amp.block(196.0, 147.0);
    ++running;
  }
  EXPECT_EQ(running, 15);
  EXPECT_EQ(amp.pair.gainRamp().current[0], 0.0f);
  // Now the left model alone on the mono sum: both outputs equal.
  for (int b = 0; b < 5; ++b) {
    amp.block(196.0, 147.0);
    for (int32_t i = 0; i < kBlock; ++i) ASSERT_EQ(amp.channels[1][size_t(i)], amp.channels[0][size_t(i)]);
  }
}

// A sustained sine through two amplifiers, one switched to stereo and back,
// the other left in mono: the switched one's left output is the other's,
// sample for sample (the left model runs on untouched), and neither of its
// outputs steps further from one sample to the next than the unswitched
// output does.
TEST(OraAC30StereoTest, TheSwitchesLeaveTheLeftOutputAsItWasAndAddNoStep) {
  StereoAmp switched, unswitched;
  std::vector<float> left[2], right[2];
  for (int b = 0; b < 120; ++b) {
    if (b == 30) switched.pair.setStereo(true);
    if (b == 80) switched.pair.setStereo(false);
    for (int p = 0; p < 2; ++p) {
      StereoAmp& amp = p == 0 ? switched : unswitched;
      amp.sineBlock(196.0, 0.3f);
      left[p].insert(left[p].end(), amp.channels[0].begin(), amp.channels[0].end());
      right[p].insert(right[p].end(), amp.channels[1].begin(), amp.channels[1].end());
    }
  }
  auto largestStep = [](const std::vector<float>& x, size_t from) {
    float step = 0.0f;
    for (size_t i = from + 1; i < x.size(); ++i) step = std::max(step, std::fabs(x[i] - x[i - 1]));
    return step;
  };
  for (size_t i = 0; i < left[0].size(); ++i) ASSERT_EQ(left[0][i], left[1][i]) << "frame " << i;
  // From the tenth block on: past the amplifier's own start.
  const size_t settled = 10 * kBlock;
  const float reference = std::max(largestStep(left[1], settled), largestStep(right[1], settled));
  EXPECT_GT(reference, 1e-3f);
  EXPECT_LE(largestStep(right[0], settled), 2.0f * reference);
  EXPECT_EQ(switched.pair.right().state(), EffectBase::Off);
}

// Process, ramp step, setters, speaker hand-overs and the stereo switch
// never touch the heap.
TEST(OraAC30StereoTest, TheAudioPathNeverAllocates) {
  StereoAmp amp;
  amp.block(196.0, 147.0);
  ampora::test::ScopedAllocationCounter counter;
  for (int b = 0; b < 200; ++b) {
    if (b == 10) amp.pair.setStereo(true);
    if (b == 60) amp.pair.setStereo(false);
    if (b % 7 == 0) {
      for (OraAC30* m : {&amp.pair.left(), &amp.pair.right()}) {
        m->setParamTreble(float(b % 10) / 10.0f);
        m->setParamTremoloDepth(float(b % 3) / 3.0f);
        m->setParamResponse(float(b % 5) / 5.0f);
        m->setSpeakerLoad(b % 28, &speakerLoadRecords[b % 28]);
      }
    }
    amp.block(196.0, 147.0);
  }
  amp.pair.deactivate(true);
  for (int b = 0; b < 20; ++b) amp.block(196.0, 147.0);
  EXPECT_EQ(counter.allocations(), 0u);
  EXPECT_EQ(amp.pair.state(), EffectBase::Off);
}

}  // namespace
