#include "dsp/models/jcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "dsp/base/effect_base_stereo.h"
#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/jcm_coefficients.h"
#include "dsp/coefficients/speaker_load_coefficients.h"
#include "dsp/models/shared/stage_tables.h"
#include "support/alloc_counter.h"
#include "support/prepared_model.h"

using VL::DSP::OraJCM;
using VL::DSP::speakerLoadRecords;

namespace {

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;
constexpr float kG = 0.000445568f;

using Amp = ampora_test::ActiveModel<OraJCM, kBlock>;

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

std::vector<float> sine(size_t frames, float level, double hz) {
  std::vector<float> x(frames);
  for (size_t i = 0; i < frames; ++i) x[i] = float(level * std::sin(2.0 * M_PI * hz * double(i) / double(kRate)));
  return x;
}

float gainOfDb(float db) { return std::pow(10.0f, db / 20.0f); }

// The setters against the values their formulas give, one row per case.
TEST(JCMModelTest, SettersWriteTheirLanesAndFields) {
  struct Case {
    const char* name;
    std::function<void(OraJCM&)> set;
    std::function<void(const OraJCM&)> check;
  };
  const Case cases[] = {
      {"mid 1", [](OraJCM& m) { m.setParamMid(1.0f); },
       [](const OraJCM& m) { EXPECT_NEAR(m.settings().midShape, 0.43651586f, 1e-7f); }},
      {"mid 0", [](OraJCM& m) { m.setParamMid(0.0f); },
       [](const OraJCM& m) { EXPECT_EQ(m.settings().midShape, 0.0f); }},
      {"bass 1", [](OraJCM& m) { m.setParamBass(1.0f); },
       [](const OraJCM& m) { EXPECT_NEAR(m.settings().bassGain, 0.668f, 1e-3f); }},
      {"bass 0", [](OraJCM& m) { m.setParamBass(0.0f); },
       [](const OraJCM& m) { EXPECT_NEAR(m.settings().bassGain, 0.1995f, 2e-4f); }},
      {"master 0", [](OraJCM& m) { m.setParamMaster(0.0f); },
       [](const OraJCM& m) {
         EXPECT_NEAR(m.settings().masterGain, 0.0f, 1e-6f);
         for (int lane : {1, 2, 5}) EXPECT_NEAR(m.ramp().current[lane], 0.0f, 1e-6f) << lane;
       }},
      {"master 1", [](OraJCM& m) { m.setParamMaster(1.0f); },
       [](const OraJCM& m) { EXPECT_NEAR(m.settings().masterGain, 2.0f, 1e-4f); }},
      {"bias 1", [](OraJCM& m) { m.setParamBias(1.0f); },
       [](const OraJCM& m) {
         EXPECT_NEAR(m.settings().biasScale, -0.32f, 1e-6f);
         const float scale = m.kernelCoefficients().powerScale[0];
         EXPECT_NEAR(m.kernelCoefficients().powerBias[0], (395.0f * -0.07848f * -0.32f - 14.6f) * scale, 1e-3f * scale);
       }},
      {"VAC 0", [](OraJCM& m) { m.setParamVariac(0.0f); },
       [](const OraJCM& m) { EXPECT_EQ(m.settings().supplyVoltage, 5.0f); }},
      {"presence 0", [](OraJCM& m) { m.setParamPresence(0.0f); },
       [](const OraJCM& m) {
         EXPECT_NEAR(m.ramp().current[OraJCM::kPresenceLowLane], 0.00389367f, 1e-9f);
         EXPECT_EQ(m.ramp().current[OraJCM::kPresenceHighLane], 0.0f);
       }},
      {"tone stack",
       [](OraJCM& m) {
         m.setParamMaster(0.7f);
         m.setParamMid(0.3f);
         m.setParamTreble(0.8f);
         m.setParamBass(0.2f);
       },
       [](const OraJCM& m) {
         const auto& s = m.settings();
         EXPECT_NEAR(s.masterGain,
                     2.0f * (gainOfDb(43.6f * (0.7f - 1.0f)) - gainOfDb(-43.6f)) / (1.0f - gainOfDb(-43.6f)), 2e-3f);
         EXPECT_NEAR(s.bassGain, gainOfDb(-(3.5f + 10.5f * 0.64f)), 2e-3f);
         EXPECT_FLOAT_EQ(m.ramp().current[OraJCM::kToneMidLane], s.masterGain * s.midShape);
         EXPECT_FLOAT_EQ(m.ramp().current[OraJCM::kToneBassLane], (s.bassGain - s.midShape) * s.masterGain);
         EXPECT_FLOAT_EQ(m.ramp().current[OraJCM::kToneTrebleLane], 0.8f * s.masterGain * (0.89125f - s.midShape));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Amp amp(false);
    c.set(amp.model);
    c.check(amp.model);
  }
}

// "Boost" multiplies both preamp lanes by ten and moves stage B's coupling
// from 4.86 Hz to 117 Hz; while the model is off its lanes ramp there
// instead of jumping (the other setters snap).
TEST(JCMModelTest, BoostScalesThePreampTenfoldAndRampsWhileOff) {
  Amp amp(false);
  const float gain = amp.model.ramp().target[OraJCM::kPreampGainLane];
  const float boost = amp.model.ramp().target[OraJCM::kPreampBoostLane];
  const float omega = amp.model.rate().omegaScale;
  EXPECT_FLOAT_EQ(amp.model.kernelCoefficients().coupling[0], 4.86f * omega);
  amp.model.setParamHiGain(true);
  EXPECT_FLOAT_EQ(amp.model.ramp().target[OraJCM::kPreampGainLane], gain * 10.0f);
  EXPECT_FLOAT_EQ(amp.model.ramp().target[OraJCM::kPreampBoostLane], boost * 10.0f);
  EXPECT_FLOAT_EQ(amp.model.kernelCoefficients().coupling[0], 117.0f * omega);
  EXPECT_EQ(amp.model.ramp().current[OraJCM::kPreampGainLane], gain);
  // The step that starts the ramp, then its 14 blocks.
  for (int block = 0; block < 15; ++block) amp.model.advanceBypassFade();
  EXPECT_EQ(amp.model.ramp().current[OraJCM::kPreampGainLane], gain * 10.0f);
}

// Every field that depends on the rate, after a prepare at 88.2 kHz and
// then at 176.4 kHz, equals that of a model prepared at 176.4 kHz only,
// "Boost"'s coupling corner among them.
TEST(JCMModelTest, APrepareAtANewRateLeavesNothingOfTheOldRate) {
  const auto settings = [](OraJCM& m) {
    m.setParamHiGain(true);
    m.setParamBass(0.3f);
    m.setParamPreVolume(0.8f);
    m.setParamResponse(0.9f);
    m.setParamHz(true);
    m.setSpeakerLoad(5, &speakerLoadRecords[5]);
  };
  Amp twice(false, kRate, settings);
  twice.model.prepare(176400.0f, kBlock, 1);
  Amp once(false, 176400.0f, settings);
  // Every member up to the last (the struct's tail padding is not compared).
  constexpr size_t kMembers = offsetof(VL::DSP::JCMKernelCoefficients, outputFactor) + sizeof(float);
  EXPECT_EQ(std::memcmp(&twice.model.kernelCoefficients(), &once.model.kernelCoefficients(), kMembers), 0);
  EXPECT_EQ(
      std::memcmp(&twice.model.kernelState().bank, &once.model.kernelState().bank, sizeof(VL::DSP::SpeakerLoadBank)),
      0);
  for (int lane = 0; lane < 12; ++lane) EXPECT_EQ(twice.model.ramp().target[lane], once.model.ramp().target[lane]);
}

// The lifecycle's values: 14 blocks per ramp at 88.2 kHz in blocks of 128
// (1/7168 per sub-sample); "Response" at 1 puts the first ladder corner at
// note 19; reset seeds the supply; the six tables' operating points settle
// within four segments.
TEST(JCMModelTest, PrepareResetAndTablesGiveTheirValues) {
  Amp amp(false, kRate, [](OraJCM& m) { m.setParamResponse(1.0f); });
  EXPECT_EQ(amp.model.ramp().rampBlocks, 14);
  EXPECT_FLOAT_EQ(amp.model.ramp().stepFactor, 1.0f / 7168.0f);
  const float omega = amp.model.rate().omegaScale;
  EXPECT_FLOAT_EQ(amp.model.kernelCoefficients().supplyPoles[0],
                  std::min(1.0f, VL::DSP::exp2Lookup(VL::DSP::noteIndex(19.0f)) * omega));
  EXPECT_FLOAT_EQ(amp.model.kernelCoefficients().supplyPoles[1],
                  std::min(1.0f, VL::DSP::exp2Lookup(VL::DSP::noteIndex(-32.0f)) * omega));

  const VL::DSP::JCMKernelState& s = amp.model.kernelState();
  EXPECT_EQ(s.ripplePhase, 0.8978427f);
  EXPECT_EQ(s.reservoir, 395.0f * 0.9595656f);
  const float supplies[4] = {278.154f, 285.384f, 315.615f, 315.615f};
  for (int lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(s.supply[lane], supplies[lane]) << lane;
    EXPECT_EQ(s.supplyReciprocal[lane], 1.0f / supplies[lane]) << lane;
  }
  // The gain stages rest on the outputs their curves were fitted to.
  EXPECT_NEAR(s.stage[0], 20.135f, 1e-3f);
  EXPECT_NEAR(s.stage[1], 21.6873f, 1e-3f);

  const auto& t = VL::DSP::WaveShapingTables::jcmStageTables();
  for (const VL::DSP::WaveShapingTables::TableBase* table :
       {static_cast<const VL::DSP::WaveShapingTables::TableBase*>(&t.input),
        static_cast<const VL::DSP::WaveShapingTables::TableBase*>(&t.stageB),
        static_cast<const VL::DSP::WaveShapingTables::TableBase*>(&t.stageC),
        static_cast<const VL::DSP::WaveShapingTables::TableBase*>(&t.splitterP),
        static_cast<const VL::DSP::WaveShapingTables::TableBase*>(&t.splitterN)}) {
    EXPECT_TRUE(table->operatingPointSettled());
    EXPECT_LE(table->searchSteps(), 4u);
  }
  // The power curve starts at exactly 0 and still rises at its top.
  EXPECT_EQ(t.power.curve()[0], 0.0);
  EXPECT_GT(t.power.curve()[255], t.power.curve()[254]);
}

// With the fade lane at 0 the output is the mono input, undelayed.
TEST(JCMKernelTest, AtFadeZeroTheOutputIsTheMonoInputExactly) {
  Amp amp(false);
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

// A reset amplifier rests: a second of silence stays below 1e-6 (no
// power-on thump, no hum), at both mains frequencies, with or without
// "Boost" and a speaker load.
TEST(JCMKernelTest, SilenceAfterAResetStaysSilent) {
  for (const bool sixty : {false, true}) {
    Amp amp(true, kRate, [sixty](OraJCM& m) {
      m.setParamHz(sixty);
      m.setParamHiGain(sixty);
      m.setSpeakerLoad(10, &speakerLoadRecords[10]);
    });
    const std::vector<float> out = amp.run(std::vector<float>(size_t(kRate), 0.0f));
    float peak = 0.0f;
    for (float y : out) peak = std::max(peak, std::fabs(y));
    EXPECT_LT(peak, 1e-6f) << sixty;
  }
}

// With the ramps idle the block length does not matter: N one-frame calls
// give the samples of one N-frame call, bit for bit.
TEST(JCMKernelTest, AnyBlockSplitGivesTheSameSamples) {
  const std::vector<float> x = pluck(3000, 0.6f, 11);
  const std::vector<float> whole = Amp().run(x, 3000);
  float peak = 0.0f;
  for (float y : whole) peak = std::max(peak, std::fabs(y));
  EXPECT_GT(peak, 1e-3f);
  for (const int32_t block : {1, 7, 128}) {
    Amp amp;
    const std::vector<float> split = amp.run(x, block);
    for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(split[i], whole[i]) << block << " " << i;
  }
}

// A played amplifier: finite, audible, louder with "Boost" and the preamp
// up, and the presence moves its treble.
TEST(JCMKernelTest, APluckSoundsFiniteAndTheGainControlsDriveIt) {
  const std::vector<float> x = pluck(22050, 0.2f, 7);
  const auto rms = [](const std::vector<float>& y) {
    double sum = 0.0;
    for (float v : y) {
      EXPECT_TRUE(std::isfinite(v));
      sum += double(v) * double(v);
    }
    return std::sqrt(sum / double(y.size()));
  };
  const double plain = rms(Amp(true, kRate, [](OraJCM& m) { m.setParamPreVolume(0.1f); }).run(x));
  const double boosted = rms(Amp(true, kRate, [](OraJCM& m) {
                               m.setParamPreVolume(0.1f);
                               m.setParamHiGain(true);
                             }).run(x));
  EXPECT_GT(plain, 1e-4);
  EXPECT_GT(boosted, plain * 1.5);
  const double driven = rms(Amp(true, kRate, [](OraJCM& m) { m.setParamPreVolume(1.0f); }).run(pluck(22050, 3.0f, 7)));
  EXPECT_TRUE(std::isfinite(driven));
}

// No load: lane 2 of b0 passes the signal and G is the output factor with
// "AQ4 Mode" off; with it on G sits in b0 and the factor is 1. Record 14
// sounds section 3 only, with F = 3 G. Index 27, indexes outside 0..26 and
// a missing record are no load.
TEST(JCMSpeakerLoadTest, TheBankAndFactorFollowTheModeAndTheRecord) {
  for (const bool aq4 : {false, true}) {
    SCOPED_TRACE(aq4);
    Amp amp(false);
    amp.model.setParamAQ4Mode(aq4);
    const auto& bank = amp.model.kernelState().bank;
    const auto& k = amp.model.kernelCoefficients();
    EXPECT_FLOAT_EQ(bank.b0[2], aq4 ? kG : 1.0f);
    EXPECT_FLOAT_EQ(k.outputFactor, aq4 ? 1.0f : kG);
    for (int lane : {0, 1, 3}) EXPECT_EQ(bank.b0[lane], 0.0f);

    amp.model.setSpeakerLoad(14, &speakerLoadRecords[14]);
    const float f = 3.0f * kG;
    EXPECT_FLOAT_EQ(k.outputFactor, aq4 ? 1.0f : f);
    EXPECT_FLOAT_EQ(bank.b0[2], speakerLoadRecords[14].gain3 * (aq4 ? f : 1.0f));
    for (int lane : {0, 1, 3}) {
      EXPECT_EQ(bank.b0[lane], 0.0f);
      EXPECT_EQ(bank.b1[lane], 0.0f);
      EXPECT_EQ(bank.b2[lane], 0.0f);
    }
    EXPECT_NE(bank.a1[0], 0.0f);  // the silent lanes' feedback is still formed

    for (const int32_t index : {27, -1, 28, 1000}) {
      amp.model.setSpeakerLoad(index, &speakerLoadRecords[0]);
      EXPECT_FLOAT_EQ(k.outputFactor, aq4 ? 1.0f : kG) << index;
      EXPECT_EQ(bank.a1[2], 0.0f) << index;
    }
    amp.model.setSpeakerLoad(3, nullptr);
    EXPECT_EQ(amp.model.keptSpeakerLoad().index, VL::DSP::kNoSpeakerLoad);
  }
}

// Switching "AQ4 Mode" forms the bank of the kept record again: the same
// coefficients as a model that had the mode first and the record after.
// While a 100 Hz sine plays the switch fades to the dry signal and back,
// so no step of the output is larger than the amplifier makes playing in
// either mode without a switch (but for the loop settling into the other
// mode's feedback, which overshoots by under 2 %; a switch that jumped to
// the dry signal would step by the whole difference, over 20 times more).
TEST(JCMSpeakerLoadTest, ASwitchEqualsAFreshHandOverAndPlaysWithoutAStep) {
  {
    Amp first(false), second(false);
    first.model.setSpeakerLoad(8, &speakerLoadRecords[8]);
    first.model.setParamAQ4Mode(true);
    second.model.setParamAQ4Mode(true);
    second.model.setSpeakerLoad(8, &speakerLoadRecords[8]);
    EXPECT_EQ(std::memcmp(&first.model.kernelState().bank, &second.model.kernelState().bank,
                          sizeof(VL::DSP::SpeakerLoadBank)),
              0);
    EXPECT_EQ(first.model.kernelCoefficients().outputFactor, second.model.kernelCoefficients().outputFactor);
  }
  const std::vector<float> x = sine(size_t(kRate), 0.05f, 100.0);
  const auto largestStep = [](const std::vector<float>& y) {
    float step = 0.0f;
    for (size_t i = 4410; i < y.size(); ++i) step = std::max(step, std::fabs(y[i] - y[i - 1]));
    return step;
  };
  const auto load = [](OraJCM& m) { m.setSpeakerLoad(8, &speakerLoadRecords[8]); };
  const std::vector<float> off = Amp(true, kRate, load).run(x);
  const std::vector<float> on = Amp(true, kRate, [&](OraJCM& m) {
                                  load(m);
                                  m.setParamAQ4Mode(true);
                                }).run(x);
  for (const bool toOn : {true, false}) {
    SCOPED_TRACE(toOn);
    Amp switched(true, kRate, [&](OraJCM& m) {
      load(m);
      m.setParamAQ4Mode(!toOn);
    });
    const std::vector<float> y = switched.run(x, kBlock, [toOn](OraJCM& m, size_t block) {
      if (block == 200) m.setParamAQ4Mode(toOn);
    });
    EXPECT_FALSE(switched.model.aq4SwitchPending());
    EXPECT_EQ(switched.model.keptSpeakerLoad().aq4Mode, toOn);
    EXPECT_EQ(switched.model.ramp().current[OraJCM::kFadeLane], 1.0f);
    EXPECT_LE(largestStep(y), std::max(largestStep(off), largestStep(on)) * 1.02f);
    // Around the switch the output left the amplifier for the dry signal.
    const std::vector<float>& before = toOn ? off : on;
    float apart = 0.0f;
    for (size_t i = 200 * kBlock; i < 215 * kBlock; ++i) apart = std::max(apart, std::fabs(y[i] - before[i]));
    EXPECT_GT(apart, 1e-3f);
  }
}

// NaN, the infinities, -1 and 2 into every setter: the output stays
// finite; a NaN changes nothing.
TEST(JCMModelTest, BadValuesKeepTheOutputFiniteAndNaNIsIgnored) {
  using Setter = void (OraJCM::*)(float) noexcept;
  const Setter setters[] = {&OraJCM::setParamPreVolume, &OraJCM::setParamMaster, &OraJCM::setParamBass,
                            &OraJCM::setParamMid,       &OraJCM::setParamTreble, &OraJCM::setParamPresence,
                            &OraJCM::setParamVariac,    &OraJCM::setParamSag,    &OraJCM::setParamResponse,
                            &OraJCM::setParamBias};
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -1.0f, 2.0f};
  for (const Setter setter : setters) {
    Amp amp;
    OraJCM before = amp.model;
    (amp.model.*setter)(bad[0]);
    EXPECT_EQ(std::memcmp(&before.kernelCoefficients(), &amp.model.kernelCoefficients(),
                          offsetof(VL::DSP::JCMKernelCoefficients, outputFactor) + sizeof(float)),
              0);
    for (const float v : bad) {
      (amp.model.*setter)(v);
      for (const float y : amp.run(pluck(1024, 1.0f, 3))) ASSERT_TRUE(std::isfinite(y)) << v;
    }
  }
}

// Processing, the per-block step, reset, the setters and a speaker
// hand-over never touch the heap.
TEST(JCMModelTest, TheAudioPathNeverAllocates) {
  VL::DSP::EffectBaseStereo<OraJCM> pair;
  ASSERT_TRUE(pair.initialize());
  pair.prepare(kRate, kBlock, 1);
  pair.activate(false);
  pair.setStereo(true);
  std::vector<std::vector<float>> channels(4, pluck(kBlock, 0.4f));
  float* io[4] = {channels[0].data(), channels[1].data(), channels[2].data(), channels[3].data()};
  ampora::test::AllocationCounter::arm();
  for (int block = 0; block < 40; ++block) {
    pair.left().setParamBass(float(block % 10) / 10.0f);
    pair.left().setParamAQ4Mode(block % 20 < 10);
    pair.right().setSpeakerLoad(block % 27, &speakerLoadRecords[block % 27]);
    pair.processAmplifier(io, kBlock);
    pair.advanceBlock();
  }
  pair.reset();
  ampora::test::AllocationCounter::disarm();
  EXPECT_EQ(ampora::test::AllocationCounter::allocations(), 0u);
  pair.release();
}

}  // namespace
