#include "dsp/models/svt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/speaker_load_coefficients.h"
#include "dsp/coefficients/svt_coefficients.h"
#include "dsp/models/shared/stage_lookup.h"
#include "support/alloc_counter.h"
#include "support/prepared_model.h"

using VL::DSP::OraSVT;
using VL::DSP::speakerLoadRecords;

namespace {

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

// A bass head initialised, prepared at `rate` and, unless told, active
// with both ramps at rest.
struct Head : ampora_test::PreparedModel<OraSVT, kBlock> {
  explicit Head(bool active = true, float rate = kRate) : PreparedModel(rate) {
    if (!active) return;
    model->activate(false);
    model->advanceBypassFade();
  }
  ~Head() { model->release(); }
  OraSVT& m() { return *model; }
  // `x` on both inputs in blocks of `block` frames, the per-block step
  // after each, `perBlock` before each; the left output.
  std::vector<float> play(const std::vector<float>& x, int32_t block = kBlock,
                          const std::function<void(OraSVT&, size_t)>& perBlock = {}) {
    std::vector<float> l = x, r = x;
    size_t index = 0;
    for (size_t done = 0; done < l.size(); done += size_t(block), ++index) {
      if (perBlock) perBlock(*model, index);
      const int32_t n = int32_t(std::min(size_t(block), l.size() - done));
      float* io[2] = {l.data() + done, r.data() + done};
      model->process(io, io, n);
      model->advanceBypassFade();
    }
    return l;
  }
};

std::vector<float> sine(size_t frames, float level, double hz, float rate = kRate) {
  std::vector<float> x(frames);
  for (size_t i = 0; i < frames; ++i) x[i] = float(level * std::sin(2.0 * M_PI * hz * double(i) / double(rate)));
  return x;
}

// The largest jump of the output beyond its own course: the change of its
// slope from one sample to the next, |y[n] - 2 y[n-1] + y[n-2]|. A click
// shows here whatever the signal's level; a filter gliding between two
// settings does not.
float largestJump(const std::vector<float>& y, size_t from) {
  float jump = 0.0f;
  for (size_t i = std::max<size_t>(from, 2); i < y.size(); ++i)
    jump = std::max(jump, std::fabs(y[i] - 2.0f * y[i - 1] + y[i - 2]));
  return jump;
}

float peak(const std::vector<float>& y, size_t from) {
  float p = 0.0f;
  for (size_t i = from; i < y.size(); ++i) p = std::max(p, std::fabs(y[i]));
  return p;
}

float dbOf(float gain) { return 20.0f * std::log10(gain); }

}  // namespace

// The setters' laws, one row per knob position that the controls promise.
TEST(SVTModelTest, SettersGiveTheirLevelsBandwidthsAndGains) {
  Head h(false);
  OraSVT& m = h.m();
  struct MidCase {
    float v, db, bandwidth;
  };
  for (const MidCase& c : {MidCase{0.0f, -16.0f, 30.0f}, MidCase{0.5f, 0.0f, 56.26506f}, MidCase{1.0f, 10.7f, 30.0f}}) {
    m.setParamMid(c.v);
    EXPECT_NEAR(m.settings().midBand.db, c.db, 1e-4f) << c.v;
    EXPECT_NEAR(m.settings().midBand.bandwidth, c.bandwidth, 1e-4f) << c.v;
    EXPECT_NEAR(dbOf(m.eqRamp().current[VL::DSP::kSVTMidGainLane]), c.db, 0.01f) << c.v;
  }

  // Every graphic band: 0 dB and its widest at the middle, its full cut
  // and boost at the ends, both over its narrowest bandwidth.
  const float maxDb[9] = {11.3f, 10.6f, 10.7f, 10.7f, 10.6f, 10.3f, 10.8f, 11.4f, 12.4f};
  const float full[9] = {28.400002f, 9.0f, 28.0f, 17.199997f, 19.5f, 16.100006f, 15.399994f, 14.199997f, 26.799995f};
  const float added[9] = {14.860272f, 15.564555f, 40.659996f, 31.961044f, 35.197437f,
                          33.541016f, 23.240505f, 18.47089f,  14.696295f};
  using Setter = void (OraSVT::*)(float);
  const Setter setters[9] = {
      &OraSVT::setParamGraphic40Hz,  &OraSVT::setParamGraphic90Hz,  &OraSVT::setParamGraphic180Hz,
      &OraSVT::setParamGraphic300Hz, &OraSVT::setParamGraphic500Hz, &OraSVT::setParamGraphic1kHz,
      &OraSVT::setParamGraphic2kHz,  &OraSVT::setParamGraphic4kHz,  &OraSVT::setParamGraphic10kHz};
  for (int band = 0; band < 9; ++band) {
    SCOPED_TRACE(band);
    const float* gain = &m.eqRamp().current[VL::DSP::kSVTGraphicGainLane + band];
    (m.*setters[band])(0.5f);
    EXPECT_EQ(*gain, 1.0f);
    EXPECT_NEAR(m.settings().graphicBand[band].bandwidth, full[band] + added[band], 1e-4f);
    (m.*setters[band])(0.0f);
    EXPECT_NEAR(dbOf(*gain), -maxDb[band], 0.02f);
    EXPECT_NEAR(m.settings().graphicBand[band].bandwidth, full[band], 1e-4f);
    (m.*setters[band])(1.0f);
    EXPECT_NEAR(dbOf(*gain), maxDb[band], 0.02f);
    // Off: every band passes at gain 1 whatever its knob.
    m.setParamGraphicOn(false);
    EXPECT_EQ(*gain, 1.0f);
    m.setParamGraphicOn(true);
    EXPECT_NEAR(dbOf(*gain), maxDb[band], 0.02f);
  }

  // The level: Gain 0 and Master 0 give exactly 0; Bright cuts the gain;
  // the graphic volume counts only while the equaliser is on.
  m.setParamGain(0.0f);
  EXPECT_EQ(m.gainRamp().current[VL::DSP::kSVTGainLane], 0.0f);
  m.setParamGain(1.0f);
  EXPECT_NEAR(m.gainRamp().current[VL::DSP::kSVTGainLane], 0.5623f, 1e-3f);
  m.setParamBright(true);
  EXPECT_NEAR(m.gainRamp().current[VL::DSP::kSVTGainLane], 0.5623f * 0.7943f, 1e-3f);
  m.setParamVolume(0.0f);
  EXPECT_EQ(m.gainRamp().current[VL::DSP::kSVTLevelLane], 0.0f);
  m.setParamVolume(1.0f);
  m.setParamGraphicVolume(1.0f);
  const float withVolume = m.gainRamp().current[VL::DSP::kSVTLevelLane];
  m.setParamGraphicOn(false);
  EXPECT_NEAR(dbOf(withVolume / m.gainRamp().current[VL::DSP::kSVTLevelLane]), 8.0f, 0.02f);
  const float drivenOff = m.gainRamp().current[VL::DSP::kSVTDriveLane];
  m.setParamUltraLo(true);
  EXPECT_NEAR(m.gainRamp().current[VL::DSP::kSVTDriveLane] / drivenOff, -1.2589f / -1.13501f, 1e-5f);
}

// A prepare at a new rate leaves nothing of the old one: every field that
// depends on the rate equals a fresh model's at that rate with the same
// settings.
TEST(SVTModelTest, APrepareAtANewRateLeavesNothingOfTheOldRate) {
  const auto configure = [](OraSVT& m) {
    m.setParamMidFreq(0.8f);
    m.setParamDrive(0.3f);
    m.setParamGraphic2kHz(0.9f);
    m.setParamBass(0.2f);
    m.setSpeakerLoad(19, &speakerLoadRecords[19]);
  };
  Head moved(false, 88200.0f);
  configure(moved.m());
  moved.m().prepare(176400.0f, kBlock, 1);
  Head fresh(false, 176400.0f);
  configure(fresh.m());
  const OraSVT& a = moved.m();
  const OraSVT& b = fresh.m();
  for (int lane = 0; lane < 28; ++lane) EXPECT_EQ(a.eqRamp().current[lane], b.eqRamp().current[lane]) << lane;
  for (int lane = 0; lane < 12; ++lane) EXPECT_EQ(a.gainRamp().current[lane], b.gainRamp().current[lane]) << lane;
  EXPECT_EQ(a.eqRamp().rampBlocks, b.eqRamp().rampBlocks);
  EXPECT_EQ(a.gainRamp().rampBlocks, b.gainRamp().rampBlocks);
  for (int band = 0; band < VL::DSP::kSVTCascadeBands; ++band)
    EXPECT_EQ(a.kernelState().cascade.bandTerm[band], b.kernelState().cascade.bandTerm[band]) << band;
  for (int lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(a.kernelCoefficients().plate[lane], b.kernelCoefficients().plate[lane]) << lane;
    EXPECT_EQ(a.kernelCoefficients().coupling[lane], b.kernelCoefficients().coupling[lane]) << lane;
    EXPECT_EQ(a.kernelState().bank.a1[lane], b.kernelState().bank.a1[lane]) << lane;
    EXPECT_EQ(a.kernelState().bank.b1[lane], b.kernelState().bank.b1[lane]) << lane;
  }
  // The top band's term is pi f / rate at the host rate.
  EXPECT_NEAR(a.kernelState().cascade.bandTerm[11], M_PI * 12543.9 / 176400.0, 1e-3);
}

// The bass head's three tables, as the model positions them: silent at
// rest (the searched operating point gives 0 for a zero input).
TEST(SVTModelTest, EveryStageIsSilentAtRest) {
  Head h(false);
  const auto& k = h.m().kernelCoefficients();
  for (int lane = 0; lane < 3; ++lane) {
    VL::DSP::WaveShapingTables::StageLookup stage;
    stage.table = k.stageTables[lane];
    stage.lower = k.stageLower[lane];
    stage.upper = k.stageUpper[lane];
    EXPECT_NEAR(stage.at(k.stageFraction[lane]), 0.0f, 1e-6f) << lane;
    EXPECT_EQ(stage.at(k.stageFraction[lane]) - k.stageRest[lane], 0.0f) << lane;
  }
}

TEST(SVTKernelTest, AtFadeZeroTheOutputIsTheMonoInputExactly) {
  Head h(false);
  std::vector<float> l = sine(1000, 0.3f, 220.0), r = sine(1000, 0.1f, 330.0);
  std::vector<float> mono(l.size());
  for (size_t i = 0; i < l.size(); ++i) mono[i] = (l[i] + r[i]) * 0.5f;
  float* io[2] = {l.data(), r.data()};
  h.m().process(io, io, int32_t(l.size()));
  EXPECT_EQ(l, mono);
  EXPECT_EQ(r, mono);
}

TEST(SVTKernelTest, SilenceAfterAResetStaysSilent) {
  Head h;
  h.m().setParamDrive(1.0f);
  h.m().setParamGain(1.0f);
  h.m().setSpeakerLoad(3, &speakerLoadRecords[3]);
  h.play(sine(20000, 0.8f, 60.0));
  h.m().reset();
  const std::vector<float> out = h.play(std::vector<float>(size_t(kRate), 0.0f));
  EXPECT_LT(peak(out, 0), 1e-6f);
}

// Within a block, N calls of one frame give the samples of one call of N
// frames (the ramps step once per block either way), also while the
// host-rate lanes glide.
TEST(SVTKernelTest, AnyBlockSplitGivesTheSameSamples) {
  const std::vector<float> x = sine(8 * kBlock, 0.5f, 98.0);
  const auto take = [&](int32_t part) {
    Head h;
    h.m().setParamGraphic90Hz(0.9f);
    h.m().setParamMid(0.2f);
    std::vector<float> l = x, r = x;
    for (size_t block = 0; block < 8; ++block) {
      if (block == 2) h.m().setParamBass(0.9f);
      for (int32_t done = 0; done < kBlock; done += part) {
        const size_t at = block * size_t(kBlock) + size_t(done);
        float* io[2] = {l.data() + at, r.data() + at};
        h.m().process(io, io, std::min(part, kBlock - done));
      }
      h.m().advanceBypassFade();
    }
    return l;
  };
  const std::vector<float> whole = take(kBlock);
  for (const int32_t part : {1, 7, 64}) EXPECT_EQ(take(part), whole) << part;
}

// Bands at 0 dB (and with the equaliser off, all at gain 1) pass the signal
// unchanged: the cascade is then only its three frames of latency.
TEST(SVTKernelTest, BandsAtUnityPassTheSignalUnchanged) {
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    VL::DSP::SVTCascade c;
    c.hostRate = kRate;
    c.sections = on ? 3 : 1;
    float lanes[28] = {};
    for (int band = 0; band < 12; ++band) {
      c.bandTerm[band] = float(M_PI * 100.0 * (band + 1) / kRate);
      lanes[band] = 1.3f;
      lanes[12 + band] = 1.0f;
    }
    lanes[VL::DSP::kSVTMidFrequencyLane] = float(M_PI * 800.0 / kRate);
    lanes[VL::DSP::kSVTTrebleLane] = 1.0f;
    lanes[VL::DSP::kSVTBassLane] = 1.0f;
    c.form(lanes);
    // The bass stack is flat at T = B = 1; the top shelf is not: take it
    // out so that only the peaking bands remain.
    c.a1[1] = c.a2[1] = c.b1[1] = c.b2[1] = 0.0;
    const std::vector<float> x = sine(3000, 0.7f, 1234.0);
    for (size_t i = 0; i < x.size(); ++i) {
      const double y = c.step(double(x[i]));
      if (i >= 3) ASSERT_EQ(y, double(x[i - 3])) << i;
    }
  }
}

// "Graphic EQ" switched on and off under a 100 Hz sine: no jump larger
// than the amplified sine's own with the equaliser steadily on or off.
TEST(SVTKernelTest, TheGraphicSwitchMakesNoStep) {
  const std::vector<float> x = sine(size_t(kRate) * 2, 0.3f, 100.0);
  const auto withBands = [](Head& h) {
    h.m().setParamGraphic90Hz(1.0f);
    h.m().setParamGraphic180Hz(0.0f);
  };
  // The sine's own steps with the equaliser steadily on and steadily off.
  float own = 0.0f;
  for (const bool on : {true, false}) {
    Head steady;
    withBands(steady);
    steady.m().setParamGraphicOn(on);
    own = std::max(own, largestJump(steady.play(x), 20000));
  }
  Head toggled;
  withBands(toggled);
  const std::vector<float> y = toggled.play(x, kBlock, [](OraSVT& m, size_t index) {
    if (index >= 150 && index % 150 == 0) m.setParamGraphicOn(index % 300 != 0);
  });
  EXPECT_LE(largestJump(y, 20000), own * 1.05f);
  EXPECT_EQ(toggled.m().graphicSections(), 3);
  // Switched off, the graphic sections stop once they have settled.
  toggled.m().setParamGraphicOn(false);
  toggled.play(x);
  EXPECT_EQ(toggled.m().graphicSections(), 1);
}

// The controls are heard: more Gain and Drive give more level and more
// distortion, Master 0 silences the amplifier.
TEST(SVTKernelTest, APluckSoundsFiniteAndTheControlsAreHeard) {
  const std::vector<float> x = sine(20000, 0.2f, 82.4);
  const auto levelWith = [&](float gain, float volume) {
    Head h(false);
    h.m().setParamGain(gain);
    h.m().setParamVolume(volume);
    h.m().activate(false);
    const std::vector<float> y = h.play(x);
    for (const float v : y) EXPECT_TRUE(std::isfinite(v));
    return peak(y, 10000);
  };
  const float low = levelWith(0.2f, 0.5f);
  const float high = levelWith(0.9f, 0.5f);
  EXPECT_GT(low, 1e-3f);
  EXPECT_GT(high, low);
  EXPECT_LT(levelWith(0.5f, 0.0f), 1e-6f);
}

// The speaker-load row: every section at the host rate with G = 1 in the
// bank; "AQ4 Mode" drops section 3's zero and the level's +14 dB.
TEST(SVTSpeakerLoadTest, TheBankFollowsTheRowTheRecordAndTheMode) {
  VL::DSP::SpeakerLoadLayout row;
  row.allSections = true;
  row.gainInBank = true;
  row.outputConstant = 1.0f;
  for (const int index : {0, 14, 19, 23, 27}) {
    SCOPED_TRACE(index);
    Head h(false);
    OraSVT& m = h.m();
    const float levelOff = m.gainRamp().current[VL::DSP::kSVTLevelLane];
    m.setSpeakerLoad(index, VL::DSP::speakerLoadRecord(index));
    VL::DSP::SpeakerLoadCoefficients expected = VL::DSP::noSpeakerLoad(row);
    if (index != 27) ASSERT_TRUE(VL::DSP::speakerLoadCoefficients(speakerLoadRecords[index], kRate, row, expected));
    const auto& bank = m.kernelState().bank;
    for (int lane = 0; lane < 4; ++lane) {
      EXPECT_EQ(bank.b0[lane], expected.b0[lane]) << lane;
      EXPECT_EQ(bank.b1[lane], expected.b1[lane]) << lane;
      EXPECT_EQ(bank.b2[lane], expected.b2[lane]) << lane;
      EXPECT_EQ(bank.a1[lane], expected.a1[lane]) << lane;
      EXPECT_EQ(bank.a2[lane], expected.a2[lane]) << lane;
    }
    if (index != 27) EXPECT_NE(bank.b0[0], 0.0f) << "sections 1 and 2 sound";
    m.setParamAQ4Mode(true);
    EXPECT_EQ(bank.b1[2], 0.0f);
    EXPECT_EQ(bank.b0[2], expected.b0[2]);
    EXPECT_EQ(bank.a1[2], expected.a1[2]);
    EXPECT_EQ(bank.b1[0], expected.b1[0]);
    EXPECT_NEAR(levelOff / m.gainRamp().current[VL::DSP::kSVTLevelLane], 5.0119f, 1e-3f);
    EXPECT_EQ(m.keptSpeakerLoad().index, index);
    m.setParamAQ4Mode(false);
    EXPECT_EQ(bank.b1[2], expected.b1[2]);
  }
  // An index outside 0..26 or no record: no load.
  for (const int index : {-1, 28, 1000}) {
    Head h(false);
    h.m().setSpeakerLoad(index, &speakerLoadRecords[0]);
    EXPECT_EQ(h.m().kernelState().bank.b0[0], 0.0f);
    EXPECT_EQ(h.m().kernelState().bank.b0[2], 1.0f);
  }
}

// Switched while playing, "AQ4 Mode" fades to the dry signal, applies the
// load and the level there and fades back in: no jump beyond the
// amplified sine's own.
TEST(SVTSpeakerLoadTest, ASwitchWhilePlayingFadesOutSwitchesAndFadesIn) {
  const std::vector<float> x = sine(size_t(kRate), 0.3f, 100.0);
  Head h;
  h.m().setSpeakerLoad(5, &speakerLoadRecords[5]);
  const float own = largestJump(h.play(x), 10000);
  bool pendingSeen = false;
  const std::vector<float> y = h.play(x, kBlock, [&](OraSVT& m, size_t index) {
    if (index == 100) m.setParamAQ4Mode(true);
    pendingSeen = pendingSeen || m.aq4SwitchPending();
  });
  EXPECT_TRUE(pendingSeen);
  EXPECT_FALSE(h.m().aq4SwitchPending());
  EXPECT_LE(largestJump(y, 0), own * 1.05f);
  EXPECT_TRUE(h.m().keptSpeakerLoad().aq4Mode);
  EXPECT_EQ(h.m().kernelState().bank.b1[2], 0.0f);
  EXPECT_EQ(h.m().gainRamp().current[VL::DSP::kSVTFadeLane], 1.0f);
}

TEST(SVTModelTest, BadValuesKeepTheOutputFiniteAndNaNIsIgnored) {
  Head h;
  OraSVT& m = h.m();
  using Setter = void (OraSVT::*)(float);
  const Setter setters[] = {&OraSVT::setParamVolume,       &OraSVT::setParamGain,         &OraSVT::setParamDrive,
                            &OraSVT::setParamBass,         &OraSVT::setParamMid,          &OraSVT::setParamMidFreq,
                            &OraSVT::setParamTreble,       &OraSVT::setParamGraphic40Hz,  &OraSVT::setParamGraphic90Hz,
                            &OraSVT::setParamGraphic180Hz, &OraSVT::setParamGraphic300Hz, &OraSVT::setParamGraphic500Hz,
                            &OraSVT::setParamGraphic1kHz,  &OraSVT::setParamGraphic2kHz,  &OraSVT::setParamGraphic4kHz,
                            &OraSVT::setParamGraphic10kHz, &OraSVT::setParamGraphicVolume};
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -1.0f, 2.0f};
  const std::vector<float> x = sine(kBlock, 0.9f, 220.0);
  for (const Setter s : setters) {
    for (const float v : bad) {
      (m.*s)(v);
      for (const float y : h.play(x)) ASSERT_TRUE(std::isfinite(y)) << v;
    }
  }
  m.setParamMid(0.3f);
  m.setParamMid(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(m.settings().mid, 0.3f);
  m.setParamTreble(2.0f);
  EXPECT_EQ(m.settings().treble, 1.0f);
}

TEST(SVTModelTest, TheAudioPathNeverAllocates) {
  Head h;
  std::vector<float> l = sine(kBlock, 0.5f, 110.0), r = l;
  float* io[2] = {l.data(), r.data()};
  OraSVT& m = h.m();
  ampora::test::ScopedAllocationCounter counter;
  for (int32_t b = 0; b < 40; ++b) {
    m.setParamGraphicOn(b % 2 == 0);
    m.setParamAQ4Mode(b % 3 == 0);
    m.setSpeakerLoad(b % 28, &speakerLoadRecords[b % 27]);
    m.setParamMidFreq(float(b) / 40.0f);
    m.process(io, io, kBlock);
    m.advanceBypassFade();
  }
  m.reset();
  EXPECT_EQ(counter.allocations(), 0u);
}
