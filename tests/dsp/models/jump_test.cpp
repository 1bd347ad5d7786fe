#include "dsp/models/jump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/jump_coefficients.h"
#include "dsp/models/shared/stage_tables.h"

using VL::DSP::OraJCMmk2;

namespace {

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

struct Amp {
  OraJCMmk2 model;
  explicit Amp(bool active = true, float rate = kRate) {
    EXPECT_TRUE(model.initialize());
    model.prepare(rate, kBlock, 1);
    if (active) {
      model.activate(false);
      model.advanceBypassFade();
    }
  }
  ~Amp() { model.release(); }
  // Plays x on both channels in blocks, the per-block step after each.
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

std::vector<float> tone(size_t frames, float level, float hz = 220.0f, float rate = kRate) {
  std::vector<float> x(frames);
  for (size_t i = 0; i < frames; ++i) x[i] = level * float(std::sin(6.283185307179586 * hz * double(i) / rate));
  return x;
}

}  // namespace

// The setters' lanes, one row per rule; the model is off, so every lane it
// writes is taken at once.
TEST(JumpModel, SettersWriteTheirLanesAndTheirRules) {
  struct Case {
    const char* name;
    std::function<void(OraJCMmk2&)> set;
    std::function<void(const OraJCMmk2&)> check;
  };
  const auto lane = [](const OraJCMmk2& m, int l) { return m.ramp().current[l]; };
  const auto poleOfNote = [](const OraJCMmk2& m, float note) {
    return std::min(1.0f, VL::DSP::exp2Lookup(note * 5.0f + 1381.8816f) * m.rate().omegaScale);
  };
  const Case cases[] = {
      {"Master above 0.95 is stored as 0.95", [](OraJCMmk2& m) { m.setParamMaster(1.0f); },
       [](const OraJCMmk2& m) { EXPECT_EQ(m.settings().master, 0.95f); }},
      {"Master below the limit is kept", [](OraJCMmk2& m) { m.setParamMaster(0.3f); },
       [](const OraJCMmk2& m) { EXPECT_EQ(m.settings().master, 0.3f); }},
      {"Master 0 silences the tone mix", [](OraJCMmk2& m) { m.setParamMaster(0.0f); },
       [&](const OraJCMmk2& m) {
         for (int l : {0, 1, 4, 5}) EXPECT_NEAR(lane(m, l), 0.0f, 1e-4f) << l;
       }},
      {"Bass 0.3, Mid 0: the corner at note 35",
       [](OraJCMmk2& m) {
         m.setParamBass(0.3f);
         m.setParamMid(0.0f);
       },
       [&](const OraJCMmk2& m) { EXPECT_FLOAT_EQ(lane(m, 11), poleOfNote(m, 35.0f)); }},
      {"Bass 0.1, Mid 1: note 39",
       [](OraJCMmk2& m) {
         m.setParamBass(0.1f);
         m.setParamMid(1.0f);
       },
       [&](const OraJCMmk2& m) { EXPECT_FLOAT_EQ(lane(m, 11), poleOfNote(m, 39.0f)); }},
      {"Bass 0.8 or above: note 15 at every Mid",
       [](OraJCMmk2& m) {
         m.setParamBass(0.9f);
         m.setParamMid(0.7f);
       },
       [&](const OraJCMmk2& m) { EXPECT_FLOAT_EQ(lane(m, 11), poleOfNote(m, 15.0f)); }},
      {"Preamp 0.4: lane 19 at 0.083", [](OraJCMmk2& m) { m.setParamPreVolume(0.4f); },
       [&](const OraJCMmk2& m) { EXPECT_NEAR(lane(m, 19), 0.083f, 1e-6f); }},
      {"Preamp 0.1 and 0.6: the pieces meet", [](OraJCMmk2& m) { m.setParamPreVolume(0.6f); },
       [&](const OraJCMmk2& m) { EXPECT_NEAR(lane(m, 19), 0.22f, 1e-6f); }},
      {"Preamp above 0.9: lane 19 stays 0.96", [](OraJCMmk2& m) { m.setParamPreVolume(0.97f); },
       [&](const OraJCMmk2& m) { EXPECT_EQ(lane(m, 19), 0.96f); }},
      {"Gain Mode off: the plain path, +4 dB",
       [](OraJCMmk2& m) {
         m.setParamPreVolume(0.9f);
         m.setParamHiGain(true);
         m.setParamHiGain(false);
       },
       [&](const OraJCMmk2& m) {
         EXPECT_EQ(lane(m, 2), 0.0f);
         EXPECT_EQ(lane(m, 6), 0.0f);
         EXPECT_EQ(lane(m, 8), 1.0f);
         EXPECT_EQ(lane(m, 21), 1.5848932f);
       }},
      {"Gain Mode on: the boost paths share -0.5 dB",
       [](OraJCMmk2& m) {
         m.setParamPreVolume(0.3f);
         m.setParamHiGain(true);
       },
       [&](const OraJCMmk2& m) {
         EXPECT_EQ(lane(m, 8), 0.0f);
         EXPECT_EQ(lane(m, 21), 1.0f);
         EXPECT_NEAR(lane(m, 2) + lane(m, 6), 0.94406086f, 1e-6f);
         EXPECT_GT(lane(m, 6), 0.0f);
       }},
      {"Presence 0.35 or below: no presence gain", [](OraJCMmk2& m) { m.setParamPresence(0.2f); },
       [&](const OraJCMmk2& m) { EXPECT_EQ(lane(m, 12), 0.0f); }},
      {"a knob that is no number changes nothing",
       [](OraJCMmk2& m) {
         m.setParamBass(std::numeric_limits<float>::quiet_NaN());
         m.setParamVariac(std::numeric_limits<float>::quiet_NaN());
       },
       [](const OraJCMmk2& m) {
         EXPECT_EQ(m.settings().bass, 0.5f);
         EXPECT_EQ(m.settings().supplyVoltage, 413.0f);
       }},
      {"VAC 0: the supply at its 5 V floor", [](OraJCMmk2& m) { m.setParamVariac(0.0f); },
       [](const OraJCMmk2& m) { EXPECT_EQ(m.kernelCoefficients().supplyVoltage, 5.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Amp a(false);
    c.set(a.model);
    c.check(a.model);
    for (int l = 0; l < 24; ++l) EXPECT_EQ(a.model.ramp().current[l], a.model.ramp().target[l]) << "off: snapped " << l;
  }
  // The corner note's rule as the tone stack states it.
  EXPECT_EQ(VL::DSP::jumpToneStack(0.3f, 0.0f, 0.5f, 0.5f, 1e-5f).note, 35.0f);
  EXPECT_FLOAT_EQ(VL::DSP::jumpToneStack(0.8f, 0.4f, 0.5f, 0.5f, 1e-5f).note, 15.0f);
}

// A model prepared at 88.2 kHz and then at 176.4 kHz holds exactly what one
// prepared at 176.4 kHz alone holds: no rate-dependent field keeps the old
// rate.
TEST(JumpModel, ARatePrepareLeavesNothingOfTheOldRate) {
  const auto configure = [](OraJCMmk2& m) {
    m.setParamBass(0.2f);
    m.setParamPresence(0.9f);
    m.setParamPreVolume(0.7f);
    m.setParamResponse(0.8f);
    m.setParamSag(0.3f);
    m.setParamHz(true);
    m.setSpeakerLoad(5, &VL::DSP::speakerLoadRecords[5]);
  };
  OraJCMmk2 twice, once;
  ASSERT_TRUE(twice.initialize() && once.initialize());
  configure(twice);
  configure(once);
  twice.prepare(88200.0f, kBlock, 1);
  twice.prepare(176400.0f, kBlock, 1);
  once.prepare(176400.0f, kBlock, 1);
  EXPECT_EQ(
      std::memcmp(&twice.kernelCoefficients(), &once.kernelCoefficients(), sizeof(VL::DSP::JumpKernelCoefficients)), 0);
  EXPECT_EQ(std::memcmp(twice.ramp().target, once.ramp().target, sizeof(once.ramp().target)), 0);
  EXPECT_EQ(std::memcmp(twice.ramp().current, once.ramp().current, sizeof(once.ramp().current)), 0);
  EXPECT_EQ(std::memcmp(&twice.kernelState().n1, &once.kernelState().n1, sizeof(VL::DSP::NetworkBank)), 0);
  EXPECT_EQ(std::memcmp(&twice.kernelState().bank, &once.kernelState().bank, sizeof(VL::DSP::SpeakerLoadBank)), 0);
  EXPECT_EQ(twice.ramp().rampBlocks, once.ramp().rampBlocks);
  twice.release();
  once.release();
}

// Nd holds the boost stage's cathode-feedback scale however long the amp
// plays and wherever Response sits.
TEST(JumpModel, NdKeepsTheCathodeFeedbackScale) {
  const float scale = VL::DSP::WaveShapingTables::jumpStageTables().boost.feedbackGain();
  ASSERT_GT(scale, 1.0f);
  for (const float response : {0.0f, 1.0f}) {
    SCOPED_TRACE(response);
    Amp a;
    a.model.setParamResponse(response);
    a.model.setParamHiGain(true);
    a.run(tone(size_t(kRate) * 10, 0.3f));
    EXPECT_EQ(a.model.kernelState().nodes[3], scale);
    EXPECT_TRUE(std::isfinite(a.model.kernelState().nodes[0]));
  }
}

// The refresh follows the ramp: a prepare raises it, the kernel drops it
// after the first block; a "Preamp" move raises it at the step that starts
// its ramp, it stays while the ramp runs and drops once the ramp landed; a
// ramp with nothing to move still refreshes once.
TEST(JumpModel, TheRefreshFollowsTheRamp) {
  Amp a;
  EXPECT_TRUE(a.model.refresh().due) << "raised by the prepare";
  a.run(std::vector<float>(size_t(kBlock)));
  EXPECT_FALSE(a.model.refresh().due);
  a.model.prepare(96000.0f, kBlock, 1);
  EXPECT_TRUE(a.model.refresh().due) << "raised by a prepare for a new rate";
  // The prepare wrote the rate's lanes again: the flag stays while their
  // ramp runs and drops after it.
  for (int blocks = 0; blocks < 100 && (a.model.ramp().ramping || a.model.ramp().pending); ++blocks)
    a.run(std::vector<float>(size_t(kBlock)));
  a.run(std::vector<float>(size_t(kBlock)));
  EXPECT_FALSE(a.model.refresh().due);

  a.model.setParamPreVolume(0.9f);
  a.run(std::vector<float>(size_t(kBlock)));  // the step after it starts the ramp
  EXPECT_TRUE(a.model.refresh().due);
  const VL::DSP::NetworkBank before = a.model.kernelState().n1;
  a.run(std::vector<float>(size_t(kBlock)));
  EXPECT_NE(std::memcmp(&before, &a.model.kernelState().n1, sizeof(before)), 0) << "lane 2 moves with the ramp";
  int blocks = 0;
  while (a.model.ramp().ramping && blocks < 100) {
    a.run(std::vector<float>(size_t(kBlock)));
    ++blocks;
    if (a.model.ramp().ramping) EXPECT_TRUE(a.model.refresh().due);
  }
  a.run(std::vector<float>(size_t(kBlock)));
  EXPECT_FALSE(a.model.refresh().due);
  // The landed lane 2 is the one the target forms.
  VL::DSP::NetworkBank expected = a.model.kernelState().n1;
  ASSERT_TRUE(a.model.kernelCoefficients().volume.form(expected, VL::DSP::jumpPreVolumeTaper(0.9f)));
  EXPECT_EQ(std::memcmp(&expected, &a.model.kernelState().n1, sizeof(expected)), 0);

  // The same value again: every increment negligible, the ramp finishes in
  // the step that takes it, and the refresh is raised once.
  a.model.setParamPreVolume(0.9f);
  a.model.advanceBypassFade();
  EXPECT_EQ(a.model.ramp().rampState, VL::DSP::ParameterRamp<24>::kFinished);
  EXPECT_TRUE(a.model.refresh().due);
}

// The kernel, run on copies of a model's data: with the refresh flag clear
// lane 19 never reaches N1 lane 2; with it set it does. A pot position that
// forms no finite lane keeps the old one.
TEST(JumpKernel, LaneNineteenReachesTheNetworkOnlyThroughTheRefresh) {
  Amp a;
  for (const bool due : {false, true}) {
    SCOPED_TRACE(due);
    VL::DSP::JumpKernelState s = a.model.kernelState();
    const VL::DSP::JumpKernelCoefficients& k = a.model.kernelCoefficients();
    VL::DSP::ParameterRamp<24> ramp = a.model.ramp();
    ramp.current[19] = 0.5f;
    VL::DSP::RampRefresh refresh;
    refresh.due = due;
    std::vector<float> x(64, 0.1f);
    VL::DSP::processJumpBlock(s, k, ramp, refresh, x.data(), x.data(), x.data(), x.data(), 64);
    const bool same = std::memcmp(&s.n1, &a.model.kernelState().n1, sizeof(s.n1)) == 0;
    EXPECT_EQ(same, !due);
    EXPECT_FALSE(refresh.due);
  }
  VL::DSP::NetworkBank bank = a.model.kernelState().n1;
  const VL::DSP::NetworkBank before = bank;
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_FALSE(a.model.kernelCoefficients().volume.form(bank, bad));
    EXPECT_EQ(std::memcmp(&bank, &before, sizeof(bank)), 0);
  }
}

// The fade lane at 0 gives the mono input exactly; after a reset the amp is
// silent; one-frame calls equal one long call.
TEST(JumpKernel, DryFadeSilenceAndBlockSplitting) {
  {
    Amp off(false);
    std::vector<float> l = tone(512, 0.4f), r = tone(512, 0.3f, 330.0f);
    const std::vector<float> l0 = l, r0 = r;
    float* io[2] = {l.data(), r.data()};
    off.model.process(io, io, 512);
    for (size_t i = 0; i < l.size(); ++i) {
      ASSERT_EQ(l[i], 0.5f * (l0[i] + r0[i])) << i;
      ASSERT_EQ(r[i], l[i]) << i;
    }
  }
  {
    Amp a;
    a.model.setParamHiGain(true);
    a.run(tone(size_t(kRate) / 2, 0.5f));
    a.model.reset();
    const std::vector<float> y = a.run(std::vector<float>(size_t(kRate)));
    float peak = 0.0f;
    for (float v : y) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 1e-6f);
  }
  {
    Amp one, many;
    one.model.setParamHiGain(true);
    many.model.setParamHiGain(true);
    const std::vector<float> x = tone(kBlock, 0.3f);
    std::vector<float> l1 = x, r1 = x, l2 = x, r2 = x;
    float* io1[2] = {l1.data(), r1.data()};
    one.model.process(io1, io1, kBlock);
    for (int32_t i = 0; i < kBlock; ++i) {
      float* io2[2] = {l2.data() + i, r2.data() + i};
      many.model.process(io2, io2, 1);
    }
    for (int32_t i = 0; i < kBlock; ++i) ASSERT_EQ(l1[size_t(i)], l2[size_t(i)]) << i;
  }
}

// The speaker load: section 3 alone with the output constant in the bank,
// against the bilinear map formed here; no load puts the constant in lane 2
// of b0; the kept record is formed again at a prepare for the new rate.
TEST(JumpModel, TheSpeakerLoadIsSectionThreeWithTheConstantInTheBank) {
  Amp a;
  const float G = 0.0303431f * 0.0316228f;
  const auto expectNoLoad = [&](const OraJCMmk2& m) {
    const auto& b = m.kernelState().bank;
    for (int l = 0; l < 4; ++l) {
      EXPECT_EQ(b.b0[l], l == 2 ? G : 0.0f) << l;
      EXPECT_EQ(b.b1[l], 0.0f);
      EXPECT_EQ(b.a1[l], 0.0f);
    }
  };
  expectNoLoad(a.model);
  const auto expectRecord = [&](const OraJCMmk2& m, int index, double rate) {
    const VL::DSP::SpeakerLoadRecord& r = VL::DSP::speakerLoadRecords[index];
    const double c = rate * 4.0 / 3.141592653589793;
    const double zq = (c + r.zero3.re) / (c - r.zero3.re);
    const double zp = (c + r.pole3.re) / (c - r.pole3.re);
    const double F = double(G) * r.overallGain;
    const auto& b = m.kernelState().bank;
    EXPECT_NEAR(b.b0[2], r.gain3 * F, 1e-6 * std::fabs(r.gain3 * F));
    EXPECT_NEAR(b.b1[2], -zq * r.gain3 * F, 1e-5 * std::fabs(r.gain3 * F));
    EXPECT_NEAR(b.a1[2], -zp, 1e-5);
    EXPECT_EQ(b.b2[2], 0.0f);
    EXPECT_EQ(b.a2[2], 0.0f);
    for (int l : {0, 1, 3}) EXPECT_EQ(b.b0[l] + b.b1[l] + b.b2[l], 0.0f) << l;
  };
  for (const int index : {0, 14, 19, 26}) {
    SCOPED_TRACE(index);
    a.model.setSpeakerLoad(index, &VL::DSP::speakerLoadRecords[index]);
    expectRecord(a.model, index, kRate);
  }
  a.model.prepare(96000.0f, kBlock, 1);
  expectRecord(a.model, 26, 96000.0);
  a.model.setSpeakerLoad(27, &VL::DSP::speakerLoadRecords[27]);
  expectNoLoad(a.model);
  a.model.setSpeakerLoad(3, nullptr);
  expectNoLoad(a.model);
}

// The amp plays: "Gain Mode" on is louder and more distorted than off, and
// any setting keeps the output finite and bounded.
TEST(JumpModel, GainModeDrivesHarderAndTheOutputStaysBounded) {
  const auto peakOf = [](bool hiGain, float preVolume) {
    Amp a;
    a.model.setParamHiGain(hiGain);
    a.model.setParamPreVolume(preVolume);
    const std::vector<float> y = a.run(tone(size_t(kRate), 0.1f));
    float peak = 0.0f;
    for (size_t i = y.size() / 2; i < y.size(); ++i) {
      EXPECT_TRUE(std::isfinite(y[i]));
      peak = std::max(peak, std::fabs(y[i]));
    }
    return peak;
  };
  const float clean = peakOf(false, 0.5f);
  const float boosted = peakOf(true, 0.5f);
  EXPECT_GT(clean, 1e-3f);
  EXPECT_GT(boosted, clean);
  for (const float pre : {0.0f, 1.0f}) {
    const float p = peakOf(true, pre);
    EXPECT_LT(p, 4.0f) << pre;
  }
}
