#include "dsp/models/hi_watt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/hi_watt_coefficients.h"
#include "support/alloc_counter.h"
#include "support/prepared_model.h"

using VL::DSP::OraHiWatt;

namespace {

constexpr int32_t kBlock = 128;

// A model initialised and prepared at 88.2 kHz (or `rate`), left off
// unless activated: off, every lane a setter writes is taken at once.
struct Amp : ampora_test::ActiveModel<OraHiWatt, kBlock> {
  explicit Amp(float rate = 88200.0f) : ActiveModel(false, rate) {}
  void activate() {
    model.activate(false);
    model.advanceBypassFade();
  }
};

std::vector<float> tone(size_t frames, float level, float hz = 220.0f) {
  std::vector<float> x(frames);
  for (size_t i = 0; i < frames; ++i) x[i] = level * float(std::sin(6.283185307179586 * hz * double(i) / 88200.0));
  return x;
}

float peak(const std::vector<float>& y, size_t from = 0) {
  float p = 0.0f;
  for (size_t i = from; i < y.size(); ++i) p = std::max(p, std::fabs(y[i]));
  return p;
}

}  // namespace

// The setters' lanes, one row per rule.
TEST(RovoDororModel, SettersWriteTheirLanesAndTheirRules) {
  struct Case {
    const char* name;
    std::function<void(OraHiWatt&)> set;
    std::function<void(const OraHiWatt&)> check;
  };
  const auto lane = [](const OraHiWatt& m, int l) { return m.ramp().current[l]; };
  const float presenceFeedback = 0.14962357f / 0.00676083f;  // 22.1309
  const Case cases[] = {
      {"Normal and Brilliant 0.5", [](OraHiWatt&) {},
       [&](const OraHiWatt& m) {
         EXPECT_NEAR(lane(m, 0), 0.1731436f, 1e-6f);
         EXPECT_NEAR(lane(m, 1), 0.2157086f, 1e-6f);
       }},
      {"Normal and Brilliant 1",
       [](OraHiWatt& m) {
         m.setParamVolNorm(1.0f);
         m.setParamVolBril(1.0f);
       },
       [&](const OraHiWatt& m) {
         EXPECT_NEAR(lane(m, 0), 3.55656f, 2e-5f);
         EXPECT_NEAR(lane(m, 1), 2.82507f, 2e-5f);
       }},
      {"Normal and Brilliant 0: both channels silent",
       [](OraHiWatt& m) {
         m.setParamVolNorm(0.0f);
         m.setParamVolBril(-1.0f);
       },
       [&](const OraHiWatt& m) {
         EXPECT_EQ(lane(m, 0), 0.0f);
         EXPECT_EQ(lane(m, 1), 0.0f);
       }},
      {"Presence 0.8: the second feedback gain only", [](OraHiWatt& m) { m.setParamPresence(0.8f); },
       [&](const OraHiWatt& m) {
         EXPECT_NEAR(lane(m, 12), 0.0f, 1e-5f);
         EXPECT_NEAR(lane(m, 13), presenceFeedback, 1e-3f);
         EXPECT_NEAR(presenceFeedback, 22.1309f, 1e-3f);
       }},
      {"Presence 1: the gains swapped", [](OraHiWatt& m) { m.setParamPresence(1.0f); },
       [&](const OraHiWatt& m) {
         EXPECT_NEAR(lane(m, 12), presenceFeedback, 1e-3f);
         EXPECT_EQ(lane(m, 13), 0.0f);
         EXPECT_NEAR(lane(m, 14), 0.220472f * 0.5f, 1e-6f);
       }},
      {"Presence 0.84 and Master 0.7: the master-presence floor",
       [](OraHiWatt& m) {
         m.setParamPresence(0.84f);
         m.setParamMaster(0.7f);
       },
       [&](const OraHiWatt& m) {
         EXPECT_NEAR(lane(m, 14), 0.2f * 0.220472f * 0.7f, 1e-6f);
         EXPECT_EQ(lane(m, 15), lane(m, 14));
       }},
      {"Presence 0.3 after Master 0.6: the floor",
       [](OraHiWatt& m) {
         m.setParamMaster(0.6f);
         m.setParamPresence(0.3f);
       },
       [&](const OraHiWatt& m) { EXPECT_NEAR(lane(m, 15), 0.2f * 0.220472f * 0.6f, 1e-6f); }},
      {"Master 0: no master presence, a silent tone mix", [](OraHiWatt& m) { m.setParamMaster(0.0f); },
       [&](const OraHiWatt& m) {
         for (int l : {2, 3, 4, 5, 14, 15}) EXPECT_EQ(lane(m, l), 0.0f) << l;
       }},
      {"a value that is no number changes nothing",
       [](OraHiWatt& m) {
         const float nan = std::numeric_limits<float>::quiet_NaN();
         m.setParamVolNorm(nan);
         m.setParamPresence(nan);
         m.setParamVariac(nan);
       },
       [&](const OraHiWatt& m) {
         EXPECT_NEAR(lane(m, 0), 0.1731436f, 1e-6f);
         EXPECT_EQ(m.settings().presence, 0.5f);
         EXPECT_EQ(m.settings().supplyVoltage, 489.0f);
       }},
      {"VAC 0: the supply at its 5 V floor", [](OraHiWatt& m) { m.setParamVariac(0.0f); },
       [](const OraHiWatt& m) { EXPECT_EQ(m.settings().supplyVoltage, 5.0f); }},
      {"VAC 2 is clamped: 978 V and the power valves' bias", [](OraHiWatt& m) { m.setParamVariac(2.0f); },
       [](const OraHiWatt& m) {
         EXPECT_EQ(m.settings().supplyVoltage, 978.0f);
         const float scale = m.coefficients().powerScale;
         EXPECT_FLOAT_EQ(m.coefficients().powerBias[2], (978.0f * -0.08793456f - 56.0f) * scale);
         EXPECT_EQ(m.coefficients().powerBias[3], m.coefficients().powerBias[2]);
         EXPECT_EQ(m.coefficients().powerBias[0], 0.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Amp a;
    c.set(a.model);
    c.check(a.model);
    for (int l = 0; l < 28; ++l) EXPECT_EQ(a.model.ramp().current[l], a.model.ramp().target[l]) << "off: snapped " << l;
  }
}

// The tone stack's low corner: Bass 0.5 or more, or Mid above 0.778513,
// gives min(67, max(60, 95 - 70 Bass)) uncorrected; Bass 0 the full
// correction.
TEST(RovoDororModel, TheToneStackCornerFollowsItsRule) {
  const struct {
    float bass, mid, note;
  } plain[] = {{0.5f, 0.2f, 60.0f}, {0.4f, 0.8f, 67.0f}, {0.45f, 0.9f, 63.5f}, {1.0f, 0.0f, 60.0f}};
  for (const auto& c : plain) {
    SCOPED_TRACE(c.bass);
    EXPECT_FLOAT_EQ(VL::DSP::hiWattToneStack(c.bass, c.mid, 0.5f, 0.5f, 1e-5f).cornerNote, c.note);
  }
  EXPECT_NE(VL::DSP::hiWattToneStack(0.0f, 0.3f, 0.5f, 0.5f, 1e-5f).cornerNote, 67.0f) << "corrected";
}

// A model prepared at 88.2 kHz and then at 176.4 kHz holds exactly what one
// prepared at 176.4 kHz alone holds; bank 4's held corner sits at 2960 Hz at
// both rates.
TEST(RovoDororModel, ARatePrepareLeavesNothingOfTheOldRate) {
  const auto configure = [](OraHiWatt& m) {
    m.setParamBass(0.2f);
    m.setParamMiddle(0.9f);
    m.setParamPresence(0.9f);
    m.setParamVolBril(0.7f);
    m.setParamResponse(0.8f);
    m.setParamSag(0.3f);
    m.setParamHz(true);
    m.setSpeakerLoad(5, &VL::DSP::speakerLoadRecords[5]);
  };
  OraHiWatt twice, once;
  ASSERT_TRUE(twice.initialize() && once.initialize());
  configure(twice);
  configure(once);
  twice.prepare(88200.0f, kBlock, 1);
  const float corner88 = twice.coefficients().fixed.bank4[1] / twice.rate().omegaScale;
  twice.prepare(176400.0f, kBlock, 1);
  once.prepare(176400.0f, kBlock, 1);
  EXPECT_EQ(std::memcmp(&twice.coefficients(), &once.coefficients(), sizeof(OraHiWatt::Coefficients)), 0);
  EXPECT_EQ(std::memcmp(twice.ramp().target, once.ramp().target, sizeof(once.ramp().target)), 0);
  EXPECT_EQ(std::memcmp(twice.ramp().current, once.ramp().current, sizeof(once.ramp().current)), 0);
  EXPECT_EQ(twice.ramp().rampBlocks, once.ramp().rampBlocks);
  const VL::DSP::SpeakerLoadCoefficients &l2 = twice.speakerLoadBank(), &l1 = once.speakerLoadBank();
  EXPECT_EQ(std::memcmp(l2.b0, l1.b0, sizeof l1.b0), 0);
  EXPECT_EQ(std::memcmp(l2.a1, l1.a1, sizeof l1.a1), 0);
  EXPECT_NEAR(corner88, 2959.98f, 0.05f);
  EXPECT_NEAR(once.coefficients().fixed.bank4[1] / once.rate().omegaScale, 2959.98f, 0.05f);
  EXPECT_TRUE(once.refresh().due);
  twice.release();
  once.release();
}

// The speaker load: all three sections at four times the rate with the
// output constants in the bank; records 23 to 26 have section 1 halved and
// 19 section 2 at 0.55, against records changed here by hand; index 27 or
// no record plays no load; a prepare forms the kept record for the new
// rate.
TEST(RovoDororModel, TheSpeakerLoadIsTheAdjustedRecordWithTheConstantInTheBank) {
  using VL::DSP::SpeakerLoadCoefficients;
  using VL::DSP::SpeakerLoadRecord;
  using VL::DSP::speakerLoadRecords;
  constexpr float G = 0.0325904f * 0.00676083f;
  constexpr VL::DSP::SpeakerLoadLayout plain{true, true, G};
  const auto same = [](const SpeakerLoadCoefficients& a, const SpeakerLoadCoefficients& b) {
    return std::memcmp(a.b0, b.b0, sizeof a.b0) == 0 && std::memcmp(a.b1, b.b1, sizeof a.b1) == 0 &&
           std::memcmp(a.b2, b.b2, sizeof a.b2) == 0 && std::memcmp(a.a1, b.a1, sizeof a.a1) == 0 &&
           std::memcmp(a.a2, b.a2, sizeof a.a2) == 0 && a.outputFactor == b.outputFactor;
  };
  const auto byHand = [&](int index, float rate) {
    SpeakerLoadRecord r = speakerLoadRecords[index];
    if (index >= 23 && index <= 26) r.section1.gain *= 0.5f;
    if (index == 19) r.section2.gain *= 0.55f;
    SpeakerLoadCoefficients c;
    EXPECT_TRUE(VL::DSP::speakerLoadCoefficients(r, 4.0f * rate, plain, c));
    return c;
  };
  Amp a;
  for (const int index : {0, 14, 19, 23}) {
    SCOPED_TRACE(index);
    a.model.setSpeakerLoad(index, &speakerLoadRecords[index]);
    EXPECT_TRUE(same(a.model.speakerLoadBank(), byHand(index, 88200.0f)));
    EXPECT_EQ(a.model.speakerLoadBank().outputFactor, 1.0f);
  }
  SpeakerLoadCoefficients unchanged;
  ASSERT_TRUE(VL::DSP::speakerLoadCoefficients(speakerLoadRecords[23], 4.0f * 88200.0f, plain, unchanged));
  EXPECT_FALSE(same(a.model.speakerLoadBank(), unchanged)) << "record 23 is changed";
  a.model.prepare(176400.0f, kBlock, 1);
  EXPECT_TRUE(same(a.model.speakerLoadBank(), byHand(23, 176400.0f)));
  for (const int index : {27, -1}) {
    a.model.setSpeakerLoad(index, &speakerLoadRecords[27]);
    EXPECT_TRUE(same(a.model.speakerLoadBank(), VL::DSP::noSpeakerLoad(plain))) << index;
  }
  a.model.setSpeakerLoad(3, nullptr);
  EXPECT_EQ(a.model.speakerLoadBank().b0[2], G);
  EXPECT_EQ(a.model.speakerLoadBank().b1[2], 0.0f);
}

// The kernel: off (fade lane 0) it passes the mono input exactly; active
// after a reset it stays silent for a second; a block played one frame at a
// time equals the same block in one call.
TEST(RovoDororKernel, DryFadeSilenceAndBlockSplitting) {
  {
    Amp dry;
    const std::vector<float> x = tone(1000, 0.3f);
    EXPECT_EQ(dry.run(x), x);
  }
  {
    Amp a;
    a.model.setSpeakerLoad(14, &VL::DSP::speakerLoadRecords[14]);
    a.activate();
    EXPECT_LT(peak(a.run(std::vector<float>(88200, 0.0f))), 1e-6f);
  }
  Amp whole, split;
  whole.activate();
  split.activate();
  const std::vector<float> x = tone(4 * kBlock, 0.5f);
  const std::vector<float> once = whole.run(x);
  const std::vector<float> frames = split.run(x, 1);
  for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(once[i], frames[i]) << i;
}

// The amp plays: a louder channel volume plays louder, both channels can
// be driven at once, and any setting (including values that are not
// numbers or lie outside 0..1) keeps the output finite and bounded.
TEST(RovoDororKernel, TheChannelsPlayAndEverySettingStaysFinite) {
  const std::vector<float> x = tone(8820, 0.2f);
  const auto level = [&](float normal, float brilliant) {
    Amp a;
    a.model.setParamVolNorm(normal);
    a.model.setParamVolBril(brilliant);
    a.activate();
    return peak(a.run(x), 4410);
  };
  const float quiet = level(0.2f, 0.0f), loud = level(0.8f, 0.0f), both = level(0.8f, 0.8f);
  EXPECT_GT(quiet, 0.0f);
  EXPECT_GT(loud, quiet);
  EXPECT_GT(both, 0.0f);
  EXPECT_TRUE(std::isfinite(both));

  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -1.0f, 2.0f};
  for (const float v : bad) {
    SCOPED_TRACE(v);
    Amp a;
    a.activate();
    a.model.setParamVolNorm(v);
    a.model.setParamVolBril(v);
    a.model.setParamBass(v);
    a.model.setParamMiddle(v);
    a.model.setParamTreble(v);
    a.model.setParamMaster(v);
    a.model.setParamPresence(v);
    a.model.setParamVariac(v);
    a.model.setParamSag(v);
    a.model.setParamResponse(v);
    a.model.setParamBias(v);
    a.model.setSpeakerLoad(23, &VL::DSP::speakerLoadRecords[23]);
    const std::vector<float> y = a.run(tone(8820, 1.0f));
    for (const float s : y) ASSERT_TRUE(std::isfinite(s));
    EXPECT_LT(peak(y), 100.0f);
  }
}

// The audio thread's calls (blocks, the per-block step, every setter and a
// speaker-load hand-over between blocks) touch no heap.
TEST(RovoDororKernel, TheAudioPathAndTheSettersAllocateNothing) {
  Amp a;
  a.activate();
  std::vector<float> l = tone(kBlock, 0.5f), r = l;
  float* io[2] = {l.data(), r.data()};
  {
    ampora::test::ScopedAllocationCounter counting;
    for (int block = 0; block < 20; ++block) {
      const float v = float(block) / 20.0f;
      a.model.setParamVolNorm(v);
      a.model.setParamVolBril(v);
      a.model.setParamBass(v);
      a.model.setParamMiddle(v);
      a.model.setParamTreble(v);
      a.model.setParamMaster(v);
      a.model.setParamPresence(v);
      a.model.setParamVariac(v);
      a.model.setParamSag(v);
      a.model.setParamResponse(v);
      a.model.setParamBias(v);
      a.model.setParamHz(block % 2 == 0);
      a.model.setSpeakerLoad(block, &VL::DSP::speakerLoadRecords[block]);
      a.model.process(io, io, kBlock);
      a.model.advanceBypassFade();
    }
  }
  EXPECT_EQ(ampora::test::AllocationCounter::allocations(), 0u);
}
