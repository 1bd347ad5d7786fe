#include "dsp/models/orange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <complex>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/orange_coefficients.h"
#include "dsp/coefficients/speaker_load_coefficients.h"

using VL::DSP::OraOrange;

namespace {

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

struct Amp {
  OraOrange model;
  explicit Amp(bool active = true, float rate = kRate, int32_t block = kBlock) {
    EXPECT_TRUE(model.initialize());
    model.prepare(rate, block, 1);
    if (active) {
      model.activate(false);
      model.advanceBypassFade();
    }
  }
  ~Amp() { model.release(); }
  std::vector<float> run(const std::vector<float>& x, int32_t block = kBlock,
                         const std::function<void(OraOrange&, size_t)>& perBlock = {}) {
    std::vector<float> l = x, r = x;
    size_t index = 0;
    for (size_t done = 0; done < l.size(); done += size_t(block), ++index) {
      if (perBlock) perBlock(model, index);
      const int32_t n = int32_t(std::min(size_t(block), l.size() - done));
      float* io[2] = {l.data() + done, r.data() + done};
      model.process(io, io, n);
      model.advanceBypassFade();
    }
    return l;
  }
};

std::vector<float> sine(size_t frames, float level, double hz, double rate = kRate) {
  std::vector<float> x(frames);
  for (size_t i = 0; i < frames; ++i) x[i] = float(level * std::sin(2.0 * M_PI * hz * double(i) / rate));
  return x;
}

double peak(const std::vector<float>& x, size_t from = 0) {
  double p = 0.0;
  for (size_t i = from; i < x.size(); ++i) p = std::max(p, std::fabs(double(x[i])));
  return p;
}

double rms(const std::vector<float>& x, size_t from = 0) {
  double s = 0.0;
  for (size_t i = from; i < x.size(); ++i) s += double(x[i]) * x[i];
  return std::sqrt(s / double(std::max<size_t>(1, x.size() - from)));
}

double hzOf(float coefficient, const OraOrange& m) { return double(coefficient) / double(m.rate().omegaScale); }

TEST(OraOrangeTest, PlaysAndRestsSilent) {
  Amp a;
  const std::vector<float> silence(size_t(kRate), 0.0f);
  EXPECT_LT(peak(a.run(silence)), 1e-6) << "a second of silence after a reset";
  const auto y = a.run(sine(size_t(kRate / 2), 0.2f, 220.0));
  for (float v : y) ASSERT_TRUE(std::isfinite(v));
  EXPECT_GT(rms(y, y.size() / 2), 1e-3);
  EXPECT_LT(peak(y), 4.0);
}

// The setters' lanes, one row per case: the lane's target after the
// setter, in hertz where the lane is a one-pole coefficient.
TEST(OraOrangeTest, SettersWriteTheirLanes) {
  struct Case {
    const char* name;
    std::function<void(OraOrange&)> set;
    int lane;
    bool hertz;
    double expected;
    double tolerance;
  };
  const double loCutGain = 0.4216965;
  const Case cases[] = {
      {"Lo Cut 1 low", [](OraOrange& m) { m.setParamFAC(1.0f); }, 14, true, 2093.0046, 0.5},
      {"Lo Cut 1 high", [](OraOrange& m) { m.setParamFAC(1.0f); }, 7, true, 12543.854, 2.0},
      {"Lo Cut 1 gain (-1 dB)", [](OraOrange& m) { m.setParamFAC(1.0f); }, 3, false, 0.8912509 * loCutGain, 1e-6},
      {"Lo Cut beyond 1 clamps", [](OraOrange& m) { m.setParamFAC(7.0f); }, 14, true, 2093.0046, 0.5},
      {"Lo Cut 0.5 halfway 2..3", [](OraOrange& m) { m.setParamFAC(0.5f); }, 14, true, (261.62558 + 554.36523) / 2,
       0.2},
      {"Lo Cut 0", [](OraOrange& m) { m.setParamFAC(0.0f); }, 3, false, 1.4125376 * loCutGain, 1e-6},
      {"Bass up to 0.8: note 75", [](OraOrange& m) { m.setParamBass(0.8f); }, 8, true, 622.25, 0.5},
      {"Bass 1: note 48", [](OraOrange& m) { m.setParamBass(1.0f); }, 8, true, 130.81, 0.2},
      {"Treble 1: the high lane 12", [](OraOrange& m) { m.setParamTreble(1.0f); }, 0, false,
       ((0.41869 - 0.2245) + 0.20175) - 0.00135561, 1e-6},
      {"Presence 0", [](OraOrange& m) { m.setParamPresence(0.0f); }, 2, false, 0.0, 0.0},
      {"Presence 0: 1 Hz", [](OraOrange& m) { m.setParamPresence(0.0f); }, 15, true, 1.0, 1e-3},
      {"Presence 1", [](OraOrange& m) { m.setParamPresence(1.0f); }, 2, false, -1.0, 1e-7},
      {"Gain 1", [](OraOrange& m) { m.setParamGain(1.0f); }, 4, false, (1.0 - 0.578762) * 1.4125376, 1e-5},
      {"Gain 0: note 145.5", [](OraOrange& m) { m.setParamGain(0.0f); }, 13, true,
       8.1757989 * std::pow(2.0, 145.5 / 12.0), 30.0},
      {"Master 0.3", [](OraOrange& m) { m.setParamMaster(0.3f); }, 6, false, 0.09, 1e-7},
      {"Master NaN keeps it", [](OraOrange& m) { m.setParamMaster(std::nanf("")); }, 6, false, 0.25, 0.0},
      {"Bright on: 6,271.9 Hz", [](OraOrange& m) { m.turnOffBrightnessBug(true); }, 17, true, 6271.93, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Amp a(false);
    c.set(a.model);
    const float target = a.model.ramp().target[c.lane];
    EXPECT_NEAR(c.hertz ? hzOf(target, a.model) : double(target), c.expected, c.tolerance);
    // Off: every lane a setter writes is taken at once.
    EXPECT_EQ(a.model.ramp().current[c.lane], target);
  }
  Amp a(false);
  a.model.setParamVariac(0.0f);
  EXPECT_EQ(a.model.settings().supplyVoltage, 5.0f);
  a.model.setParamVariac(1.0f);
  EXPECT_EQ(a.model.settings().supplyVoltage, 1100.0f);
  EXPECT_EQ(a.model.kernelCoefficients().powerBias[0],
            (1100.0f * -0.09090909f * 1.0f - 62.0f) * a.model.kernelCoefficients().powerScale[0]);
}

// A model prepared at 88.2 kHz and then at 176.4 kHz holds every
// rate-dependent value a fresh model prepared at 176.4 kHz with the same
// settings has (Response's coefficients from the stored Response).
TEST(OraOrangeTest, APrepareAtANewRateEqualsFreshSetters) {
  const auto settle = [](OraOrange& m) {
    m.setParamFAC(0.7f);
    m.setParamBass(0.9f);
    m.setParamTreble(0.95f);
    m.setParamGain(0.3f);
    m.setParamPresence(0.6f);
    m.setParamResponse(0.9f);
    m.setParamSag(0.2f);
    m.setParamHz(true);
    m.turnOffBrightnessBug(true);
  };
  Amp moved(false, 88200.0f);
  settle(moved.model);
  moved.model.prepare(176400.0f, kBlock, 1);
  OraOrange fresh;
  ASSERT_TRUE(fresh.initialize());
  settle(fresh);
  fresh.prepare(176400.0f, kBlock, 1);
  for (int lane = 0; lane < 20; ++lane) EXPECT_EQ(moved.model.ramp().target[lane], fresh.ramp().target[lane]) << lane;
  const auto* a = reinterpret_cast<const float*>(&moved.model.kernelCoefficients());
  const auto* b = reinterpret_cast<const float*>(&fresh.kernelCoefficients());
  // Every field (not the padding after the last).
  const size_t fields = offsetof(VL::DSP::OrangeKernelCoefficients, feedbackPole) / sizeof(float) + 1;
  for (size_t i = 0; i < fields; ++i) EXPECT_EQ(std::memcmp(a + i, b + i, sizeof(float)), 0) << "float " << i;
  fresh.release();
}

// "Bright" off puts both low-passes (the output's and the feedback's) at
// 2,217.5 Hz at every rate; on, the output's at 6,271.9 Hz.
TEST(OraOrangeTest, BrightCornersHoldTheirHertzAtEveryRate) {
  for (float rate : {88200.0f, 96000.0f, 176400.0f}) {
    SCOPED_TRACE(rate);
    Amp a(false, rate);
    const double feedback = hzOf(a.model.kernelCoefficients().feedbackPole, a.model);
    EXPECT_NEAR(hzOf(a.model.ramp().target[OraOrange::kBrightLane], a.model), 2217.5, 22.0);
    EXPECT_NEAR(feedback, 2217.5, 22.0);
    a.model.turnOffBrightnessBug(true);
    EXPECT_NEAR(hzOf(a.model.ramp().target[OraOrange::kBrightLane], a.model), 6271.9, 63.0);
    EXPECT_EQ(hzOf(a.model.kernelCoefficients().feedbackPole, a.model), feedback);
  }
  Amp a(false, 88200.0f);
  EXPECT_NEAR(a.model.kernelCoefficients().feedbackPole, 0.039491f, 2e-6f) << "the older coefficient at 88.2 kHz";
}

// The clipper ahead of the second triode never gives more than
// 0.8 (h0 - ag), and drives that put v at or below -0.9 pass linearly.
TEST(OraOrangeTest, TheGridClipperIsBoundedAndLinearBelowItsKnee) {
  const float cathodes[] = {-2.0f, 0.0f, 0.3f};
  const float limits[] = {-1.4f, -0.5f, 0.0f};
  for (float h0 : cathodes)
    for (float ag : limits)
      for (float u = -20.0f; u <= 20.0f; u += 0.05f) {
        const float y = VL::DSP::orangeGridClipper(u, h0, ag);
        ASSERT_LE(y, 0.8f * (h0 - ag) + 1e-6f) << u << " " << h0 << " " << ag;
        if (u - h0 + ag <= -0.9f) ASSERT_NEAR(y, 0.8f * u, 1e-5f * std::max(1.0f, std::fabs(u)));
      }
}

// Lane 16 at 0 (a model not activated): the output is the mono input,
// undelayed.
TEST(OraOrangeTest, TheFadeLaneAtZeroGivesTheMonoInputExactly) {
  Amp a(false);
  std::vector<float> l = sine(512, 0.4f, 330.0), r = sine(512, 0.1f, 97.0);
  std::vector<float> out0(512), out1(512);
  const float* in[2] = {l.data(), r.data()};
  float* out[2] = {out0.data(), out1.data()};
  a.model.process(const_cast<float* const*>(in), out, 512);
  for (size_t i = 0; i < 512; ++i) {
    ASSERT_EQ(out0[i], (l[i] + r[i]) * 0.5f) << i;
    ASSERT_EQ(out1[i], out0[i]) << i;
  }
}

// Blocks of one frame give the same bits as one long block, and silence
// after a reset stays below 1e-6 for a second at both the lowest and the
// highest Response.
TEST(OraOrangeTest, BlockSizeDoesNotChangeTheOutputAndAResetRestsSilent) {
  Amp one, whole;
  const std::vector<float> x = sine(2000, 0.5f, 440.0);
  std::vector<float> a = x, b = x, ra = x, rb = x;
  for (size_t i = 0; i < x.size(); ++i) {
    float* io[2] = {a.data() + i, ra.data() + i};
    one.model.process(io, io, 1);
  }
  float* iob[2] = {b.data(), rb.data()};
  whole.model.process(iob, iob, int32_t(x.size()));
  for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(a[i], b[i]) << i;

  for (float response : {0.0f, 1.0f}) {
    SCOPED_TRACE(response);
    Amp s(false);
    s.model.setParamResponse(response);
    s.model.prepare(kRate, kBlock, 1);
    s.model.activate(false);
    s.model.advanceBypassFade();
    EXPECT_LT(peak(s.run(std::vector<float>(size_t(kRate), 0.0f))), 1e-6);
  }
}

// Gain and Master shape what is heard: more gain, more level and more
// distortion; the model plays a cabinet's load and stays finite with a
// hard-driven input at every speaker.
TEST(OraOrangeTest, GainMasterAndSpeakerLoadShapeTheSound) {
  const auto level = [](float gain, float master) {
    Amp a(false);
    a.model.setParamGain(gain);
    a.model.setParamMaster(master);
    a.model.activate(false);
    a.model.advanceBypassFade();
    const auto y = a.run(sine(size_t(kRate / 2), 0.1f, 220.0));
    return rms(y, y.size() / 2);
  };
  EXPECT_GT(level(1.0f, 0.5f), level(0.1f, 0.5f));
  EXPECT_GT(level(0.5f, 1.0f), 1.5 * level(0.5f, 0.2f));
  for (int index : {0, 14, 19, 23}) {
    SCOPED_TRACE(index);
    Amp a;
    a.model.setSpeakerLoad(index, &VL::DSP::speakerLoadRecords[index]);
    EXPECT_EQ(a.model.keptSpeakerLoad().index, index);
    const auto y = a.run(sine(size_t(kRate / 4), 1.0f, 110.0));
    for (float v : y) ASSERT_TRUE(std::isfinite(v));
    EXPECT_GT(rms(y, y.size() / 2), 1e-4);
  }
}

// The tone network's coefficients reach the kernel through the refresh
// copies: they follow the ramp while it runs, land on the targets with it,
// and a block with no ramp copies nothing (a copy overwritten meanwhile
// stays).
TEST(OraOrangeTest, TheToneCoefficientsFollowTheRampThroughTheRefresh) {
  Amp a;
  const std::vector<float> x = sine(size_t(kBlock), 0.1f, 220.0);
  a.run(x);
  a.model.setParamBass(1.0f);
  a.model.setParamFAC(1.0f);
  a.run(x);  // the block step starts the ramp
  a.run(x);
  const float* tone = a.model.kernelState().tone;
  EXPECT_EQ(tone[OraOrange::kBassPoleLane], a.model.ramp().current[OraOrange::kBassPoleLane]);
  EXPECT_NE(tone[OraOrange::kBassPoleLane], a.model.ramp().target[OraOrange::kBassPoleLane]) << "still moving";
  for (int b = 0; b < 40; ++b) a.run(x);
  for (int lane : {int(OraOrange::kBassPoleLane), int(OraOrange::kLoCutLowLane), int(OraOrange::kLoCutHighLane)})
    EXPECT_EQ(tone[lane], a.model.ramp().target[lane]) << lane;
  EXPECT_FALSE(a.model.kernelState().refresh);
}

}  // namespace
