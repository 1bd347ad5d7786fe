// The Fuzz, Vov Ozer, TransAmp, Rurodaderi Zidaz and the two boosters:
// setters, bad values, the lamps, the fuzz curves and tables, the bypass
// expressed in the boosters' gains, the TransAmp's cabinet, the Rurodaderi
// Zidaz's delay, gate and control rate, levels against the other drive
// pedals, block splitting and rate changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <limits>
#include <random>
#include <vector>

#include "dsp/base/exp2_table.h"
#include "dsp/models/big_fuzz_psi.h"
#include "dsp/models/cat.h"
#include "dsp/models/distortion.h"
#include "dsp/models/fuzz_ace.h"
#include "dsp/models/gain_boost.h"
#include "dsp/models/mulholland_drive.h"
#include "dsp/models/sans_amp.h"
#include "dsp/models/scorcher.h"
#include "dsp/models/shared/pedal_common.h"
#include "dsp/models/shared/stage_lookup.h"
#include "dsp/models/shared/stage_tables.h"
#include "dsp/models/treble_booster.h"
#include "support/alloc_counter.h"

namespace {

using namespace VL::DSP;
namespace WST = VL::DSP::WaveShapingTables;

constexpr int32_t kBlock = 128;

template <class M>
struct Pedal {
  M model;
  explicit Pedal(float rate = 44100.0f, bool active = true) {
    EXPECT_TRUE(model.initialize());
    model.prepare(rate, kBlock, 1);
    if (active) {
      model.activate(false);
      model.advanceBypassFade();
    }
  }
  ~Pedal() { model.release(); }
  // `x` on both inputs, the per-block step after each block; the left
  // output.
  std::vector<float> run(const std::vector<float>& x) {
    std::vector<float> l = x, r = x;
    for (size_t done = 0; done < l.size(); done += size_t(kBlock)) {
      const int32_t n = int32_t(std::min(size_t(kBlock), l.size() - done));
      float* io[2] = {l.data() + done, r.data() + done};
      model.process(io, io, n);
      model.advanceBypassFade();
    }
    return l;
  }
};

std::vector<float> noise(size_t n, float level, unsigned seed = 7) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-level, level);
  std::vector<float> x(n);
  for (float& v : x) v = d(rng);
  return x;
}

template <class M>
using Setter = std::function<void(M&, float)>;

std::vector<Setter<FuzzAce>> setters(const FuzzAce*) {
  return {[](FuzzAce& m, float v) { m.setParamBass(v); }, [](FuzzAce& m, float v) { m.setParamFuzz(v); },
          [](FuzzAce& m, float v) { m.setParamTreble(v); }, [](FuzzAce& m, float v) { m.setParamVolume(v); }};
}
std::vector<Setter<BigFuzzPsi>> setters(const BigFuzzPsi*) {
  return {[](BigFuzzPsi& m, float v) { m.setParamBass(v); }, [](BigFuzzPsi& m, float v) { m.setParamSustain(v); },
          [](BigFuzzPsi& m, float v) { m.setParamTone(v); }, [](BigFuzzPsi& m, float v) { m.setParamTreble(v); },
          [](BigFuzzPsi& m, float v) { m.setParamVolume(v); }};
}
std::vector<Setter<GainBoost>> setters(const GainBoost*) {
  return {[](GainBoost& m, float v) { m.setParamGain(v); }};
}
std::vector<Setter<OraTrebleBooster>> setters(const OraTrebleBooster*) {
  return {[](OraTrebleBooster& m, float v) { m.setParamBoost(v); },
          [](OraTrebleBooster& m, float v) { m.setParamBright(v); }};
}

std::vector<Setter<SansAmp>> setters(const SansAmp*) {
  return {[](SansAmp& m, float v) { m.setParamAmp(v); },    [](SansAmp& m, float v) { m.setParamBass(v); },
          [](SansAmp& m, float v) { m.setParamDrive(v); },  [](SansAmp& m, float v) { m.setParamHot(v); },
          [](SansAmp& m, float v) { m.setParamMicPos(v); }, [](SansAmp& m, float v) { m.setParamTreble(v); },
          [](SansAmp& m, float v) { m.setParamVolume(v); }};
}
std::vector<Setter<MulhollandDrive>> setters(const MulhollandDrive*) {
  return {[](MulhollandDrive& m, float v) { m.setParamDrive(v); },
          [](MulhollandDrive& m, float v) { m.setParamFeedback(v); },
          [](MulhollandDrive& m, float v) { m.setParamTone(v); }, [](MulhollandDrive& m, float v) { m.setParamDW(v); }};
}

// Where a control ramp of the Rurodaderi Zidaz is heading.
float target(const MulhollandDrive::RampGroup& g, int lane) { return g.base[lane] + g.span[lane]; }

// Everything a setter may write: the ramp targets, or for the Rurodaderi
// Zidaz its control ramps' targets and the values beside them.
template <class M>
std::vector<float> targetsOf(const M& m) {
  return {m.ramp().target, m.ramp().target + m.ramp().kLanes};
}
std::vector<float> targetsOf(const MulhollandDrive& m) {
  std::vector<float> t;
  for (int l = 0; l < 4; ++l) t.insert(t.end(), {target(m.group1(), l), target(m.group2(), l)});
  t.insert(t.end(), {m.toneDelay(), m.driveLevel(), m.driveShape(), m.feedbackAmount()});
  return t;
}

template <class M>
std::vector<Setter<M>> settersOf() {
  return setters(static_cast<const M*>(nullptr));
}
template <class M>
void setAll(M& m, float v) {
  for (const Setter<M>& s : settersOf<M>()) s(m, v);
}
template <class F>
void forEachModel(F&& f) {
  f(FuzzAce{}, "Fuzz");
  f(BigFuzzPsi{}, "Vov Ozer");
  f(GainBoost{}, "Liftra");
  f(OraTrebleBooster{}, "Treble Booster");
  f(SansAmp{}, "TransAmp");
  f(MulhollandDrive{}, "Rurodaderi Zidaz");
}

// The RMS of the second half of `y`.
float tailRms(const std::vector<float>& y) {
  double sum = 0.0;
  for (size_t i = y.size() / 2; i < y.size(); ++i) sum += double(y[i]) * y[i];
  return float(std::sqrt(sum / double(y.size() - y.size() / 2)));
}

std::vector<float> sine(size_t n, float level, float hz, float rate) {
  std::vector<float> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = level * std::sin(6.2831853f * hz * float(i) / rate);
  return x;
}

}  // namespace

TEST(FuzzBoostSetters, EachSetterWritesItsLanesAndCoefficients) {
  const float k = 6.283f / 44100.0f;
  struct Case {
    const char* name;
    std::function<float()> measure;
    float expected;
    float tolerance;
  };
  const auto fuzz = [](float volume, float fuzzKnob, int lane) {
    return [=] {
      Pedal<FuzzAce> p;
      p.model.setParamVolume(volume);
      p.model.setParamFuzz(fuzzKnob);
      return p.model.ramp().target[lane];
    };
  };
  const auto treble = [](bool active, float boost, int lane) {
    return [=] {
      Pedal<OraTrebleBooster> p(44100.0f, active);
      p.model.setParamBoost(boost);
      return p.model.ramp().target[lane];
    };
  };
  const auto liftra = [](float gain, int lane) {
    return [=] {
      Pedal<GainBoost> p;
      p.model.setParamGain(gain);
      return p.model.ramp().target[lane];
    };
  };
  const auto transAmp = [](std::function<float(SansAmp&)> f) {
    return [f] {
      Pedal<SansAmp> p;
      return f(p.model);
    };
  };
  const auto drive = [](float knob, int lane) {
    return [=] {
      Pedal<MulhollandDrive> p;
      p.model.setParamDrive(knob);
      return target(p.model.group1(), lane);
    };
  };
  const Case cases[] = {
      {"TransAmp Amp 0.5: bright high-pass at note 79", transAmp([](SansAmp& m) {
         m.setParamAmp(0.5f);
         return m.coefficients().ampA;
       }),
       pedal::noteHz(79.0f) * k, 1e-6f},
      {"TransAmp Amp 0.5: low path at note 77", transAmp([](SansAmp& m) {
         m.setParamAmp(0.5f);
         return m.coefficients().ampB;
       }),
       pedal::noteHz(77.0f) * k, 1e-6f},
      {"TransAmp Amp 0.5: both clipper low-passes at note 73", transAmp([](SansAmp& m) {
         m.setParamAmp(0.5f);
         return m.clipperCoefficients().lowPass0 + m.clipperCoefficients().lowPass1;
       }),
       2.0f * pedal::noteHz(73.0f) * k / 8.0f, 1e-7f},
      {"TransAmp Amp 1: the Calif end", transAmp([](SansAmp& m) {
         m.setParamAmp(1.0f);
         return m.ampHigh() * 10.0f + m.ampLow();
       }),
       10.0f, 0.0f},
      {"TransAmp Amp 0: the Tweed end", transAmp([](SansAmp& m) {
         m.setParamAmp(0.0f);
         return m.ampHigh() * 10.0f + m.ampLow();
       }),
       1.0f, 0.0f},
      {"TransAmp Clean on: upper clip", transAmp([](SansAmp& m) {
         m.setParamCleanOn(true);
         return m.clipperCoefficients().clipHigh;
       }),
       0.08877722f, 0.0f},
      {"TransAmp Clean on: lower clip", transAmp([](SansAmp& m) {
         m.setParamCleanOn(true);
         return m.clipperCoefficients().clipLow;
       }),
       -0.0720268f, 0.0f},
      {"TransAmp Clean off: upper clip", transAmp([](SansAmp& m) {
         m.setParamCleanOn(true);
         m.setParamCleanOn(false);
         return m.clipperCoefficients().clipHigh;
       }),
       0.015785085f, 0.0f},
      {"TransAmp Clean off: lower clip", transAmp([](SansAmp& m) { return m.clipperCoefficients().clipLow; }),
       -0.012806767f, 0.0f},
      {"TransAmp Volume 0 silences the output and treble lanes", transAmp([](SansAmp& m) {
         m.setParamTreble(1.0f);
         m.setParamVolume(0.0f);
         return std::fabs(m.ramp().target[SansAmp::kOutputLane]) + std::fabs(m.ramp().target[SansAmp::kTrebleLane]);
       }),
       0.0f, 0.0f},
      {"TransAmp Volume 1, Clean off", transAmp([](SansAmp& m) {
         m.setParamVolume(1.0f);
         return m.ramp().target[SansAmp::kOutputLane];
       }),
       0.13303334f * 167.88f, 1e-3f},
      {"TransAmp Drive 1 at Amp 0.5 feeds 28.5 dB", transAmp([](SansAmp& m) {
         m.setParamAmp(0.5f);
         m.setParamDrive(1.0f);
         return m.ramp().target[SansAmp::kFeedLane];
       }),
       std::pow(10.0f, 28.5f / 20.0f) * 0.5f, 1e-3f},
      {"TransAmp Mic Pos 0.5, Hot 0: the microphone levels of -8 and -12.8 dB", transAmp([](SansAmp& m) {
         m.setParamHot(0.0f);
         m.setParamMicPos(0.5f);
         return m.ramp().target[SansAmp::kMicLowLane] * 1000.0f + m.ramp().target[SansAmp::kMicHighLane];
       }),
       0.955f * (std::pow(10.0f, -8.0f / 20.0f) * 1000.0f + std::pow(10.0f, -12.8f / 20.0f)), 1e-2f},
      {"Rurodaderi Zidaz Drive 0 drives at 40", drive(0.0f, MulhollandDrive::kDriveGain), 40.0f, 1e-3f},
      {"Rurodaderi Zidaz Drive 0.5 drives at 12535", drive(0.5f, MulhollandDrive::kDriveGain), 12535.0f, 0.5f},
      {"Rurodaderi Zidaz Drive 1 keeps 12535", drive(1.0f, MulhollandDrive::kDriveGain), 12535.0f, 0.5f},
      {"Rurodaderi Zidaz Drive 0 corner (b = 0)", drive(0.0f, MulhollandDrive::kCorner), 9000.0f, 1e-2f},
      {"Rurodaderi Zidaz Drive 1 corner (b = 1)", drive(1.0f, MulhollandDrive::kCorner), 9000.0f - 5244.0f, 1e-2f},
      {"Rurodaderi Zidaz FB (-) on: feedback +0.24",
       [] {
         Pedal<MulhollandDrive> p;
         p.model.setParamFeedback(1.0f);
         p.model.setParamFB(true);
         return target(p.model.group2(), MulhollandDrive::kFeedbackGain);
       },
       0.24f, 1e-6f},
      {"Rurodaderi Zidaz FB (-) off: feedback -0.24",
       [] {
         Pedal<MulhollandDrive> p;
         p.model.setParamFB(true);
         p.model.setParamFeedback(1.0f);
         p.model.setParamFB(false);
         return target(p.model.group2(), MulhollandDrive::kFeedbackGain);
       },
       -0.24f, 1e-6f},
      {"Rurodaderi Zidaz Tone 1 delays by 29 ms",
       [] {
         Pedal<MulhollandDrive> p;
         p.model.setParamTone(1.0f);
         return p.model.toneDelay();
       },
       0.029f, 1e-7f},
      {"Fuzz Volume 0 is silent", fuzz(0.0f, 0.5f, FuzzAce::kVolumeLane), 0.0f, 0.0f},
      {"Fuzz Volume 1", fuzz(1.0f, 0.5f, FuzzAce::kVolumeLane), 0.031618f, 2e-6f},
      {"Fuzz 0 is 65 dB in table positions",
       [] {
         Pedal<FuzzAce> p;
         p.model.setParamFuzz(0.0f);
         return 20.0f * std::log10(p.model.ramp().target[FuzzAce::kFuzzLane] / (256.0f * 0.0472f));
       },
       65.0f, 0.01f},
      {"Fuzz 1 is 90 dB",
       [] {
         Pedal<FuzzAce> p;
         p.model.setParamFuzz(1.0f);
         return 20.0f * std::log10(p.model.ramp().target[FuzzAce::kFuzzLane] / (256.0f * 0.0472f));
       },
       90.0f, 0.01f},
      {"Fuzz Bass 1 is note -10",
       [k] {
         Pedal<FuzzAce> p;
         p.model.setParamBass(1.0f);
         return p.model.coefficients().bass / k;
       },
       pedal::noteHz(-10.0f), 0.01f},
      {"Fuzz Treble 1 is note 144 (capped)",
       [] {
         Pedal<FuzzAce> p;
         p.model.setParamTreble(1.0f);
         return p.model.coefficients().treble;
       },
       1.0f, 0.0f},
      {"Treble Booster Boost 1 gain", treble(true, 1.0f, OraTrebleBooster::kBoostLane + 1), 100.0f, 0.01f},
      {"Treble Booster Boost 1 high-pass at note 100", treble(true, 1.0f, OraTrebleBooster::kHighPassLane),
       pedal::noteHz(100.0f) * k, 1e-6f},
      {"Treble Booster Boost 0 is 0 dB", treble(true, 0.0f, OraTrebleBooster::kBoostLane), 1.0f, 1e-5f},
      {"Treble Booster Boost 0 high-pass at note 20", treble(true, 0.0f, OraTrebleBooster::kHighPassLane),
       pedal::noteHz(20.0f) * k, 1e-8f},
      {"Vov Ozer Sustain 1",
       [] {
         Pedal<BigFuzzPsi> p;
         p.model.setParamSustain(1.0f);
         return p.model.ramp().target[BigFuzzPsi::kSustainLane];
       },
       -7.7625f, 1e-4f},
      {"Vov Ozer tone lanes",
       [] {
         Pedal<BigFuzzPsi> p;
         p.model.setParamVolume(0.5f);
         p.model.setParamTone(0.25f);
         return p.model.ramp().target[BigFuzzPsi::kHighToneLane] * 1000.0f +
                p.model.ramp().target[BigFuzzPsi::kLowToneLane];
       },
       -0.5f * 0.75f * 3.3113f * 1000.0f - 0.5f * 0.25f * 1.9724f, 1e-2f},
      {"Liftra 1", liftra(1.0f, GainBoost::kBoostRight), 31.62f, 0.01f},
      {"Liftra 0 is unity", liftra(0.0f, GainBoost::kBoostLeft), 1.0f, 1e-5f},
      {"Liftra dry while active", liftra(0.5f, GainBoost::kDryRight), 0.0f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.measure(), c.expected, c.tolerance) << c.name;

  // Above Drive 0.5 only the drive filter moves: its shape, and through it
  // the blend and the output gain.
  Pedal<MulhollandDrive> half, full;
  half.model.setParamDrive(0.5f);
  full.model.setParamDrive(1.0f);
  EXPECT_EQ(half.model.driveLevel(), full.model.driveLevel());
  EXPECT_EQ(target(half.model.group1(), MulhollandDrive::kDriveGain),
            target(full.model.group1(), MulhollandDrive::kDriveGain));
  EXPECT_NEAR(full.model.driveShape(), 1.0f, 1e-6f);
  EXPECT_NEAR(target(full.model.group1(), MulhollandDrive::kBlend), 1.0f, 1e-6f);
  EXPECT_LT(target(half.model.group1(), MulhollandDrive::kBlend), 0.9f);
  EXPECT_NE(target(half.model.group1(), MulhollandDrive::kOutputGain),
            target(full.model.group1(), MulhollandDrive::kOutputGain));

  // The treble booster off holds the identity set whatever its knobs.
  Pedal<OraTrebleBooster> off(44100.0f, false);
  off.model.setParamBoost(0.9f);
  off.model.setParamBright(0.1f);
  const float identity[8] = {1, 1, 0, 0, 0, 0, 1, 1};
  for (int l = 0; l < 8; ++l) EXPECT_EQ(off.model.ramp().current[l], identity[l]) << l;
  // The knobs moved while off apply on activation.
  off.model.activate(false);
  EXPECT_NEAR(off.model.ramp().current[OraTrebleBooster::kBoostLane], exp2Lookup(398.63135f * 0.9f + 1200.0f), 1e-3f);
  EXPECT_NEAR(off.model.ramp().current[OraTrebleBooster::kLowPassLane + 1], pedal::noteHz(85.0f) * k, 1e-6f);
  EXPECT_EQ(off.model.ramp().current[OraTrebleBooster::kDryLane], 0.0f);
  // Liftra off: boost 0, dry 1; its knob waits for activation.
  Pedal<GainBoost> liftraOff(44100.0f, false);
  liftraOff.model.setParamGain(1.0f);
  EXPECT_EQ(liftraOff.model.ramp().current[GainBoost::kBoostLeft], 0.0f);
  EXPECT_EQ(liftraOff.model.ramp().current[GainBoost::kDryLeft], 1.0f);
  liftraOff.model.activate(false);
  EXPECT_NEAR(liftraOff.model.ramp().current[GainBoost::kBoostLeft], 31.62f, 0.01f);
}

TEST(FuzzBoostSetters, BadValuesAreClampedOrIgnoredAndTheOutputStaysFinite) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -1.0f, 2.0f};
  forEachModel([&](auto tag, const char* name) {
    using M = decltype(tag);
    SCOPED_TRACE(name);
    for (size_t s = 0; s < settersOf<M>().size(); ++s) {
      for (float v : bad) {
        Pedal<M> p;
        setAll(p.model, 0.5f);
        const std::vector<float> before = targetsOf(p.model);
        settersOf<M>()[s](p.model, v);
        if (std::isnan(v)) EXPECT_EQ(targetsOf(p.model), before) << s;
        for (float y : p.run(noise(4 * kBlock, 1.0f))) ASSERT_TRUE(std::isfinite(y)) << s << " " << v;
      }
    }
  });
  // Out-of-range values act as the nearest end.
  Pedal<GainBoost> a, b;
  a.model.setParamGain(2.0f);
  b.model.setParamGain(1.0f);
  EXPECT_EQ(a.model.ramp().target[0], b.model.ramp().target[0]);
  Pedal<FuzzAce> c, d;
  c.model.setParamVolume(-1.0f);
  d.model.setParamVolume(0.0f);
  EXPECT_EQ(c.model.ramp().target[FuzzAce::kVolumeLane], d.model.ramp().target[FuzzAce::kVolumeLane]);
  // The microphone's Hot and Mic Pos clamp to 0..1.
  Pedal<SansAmp> hot, hotEnd;
  hot.model.setParamHot(2.0f);
  hot.model.setParamMicPos(-1.0f);
  hotEnd.model.setParamHot(1.0f);
  hotEnd.model.setParamMicPos(0.0f);
  EXPECT_EQ(targetsOf(hot.model), targetsOf(hotEnd.model));
  EXPECT_EQ(hot.model.coefficients().micA, hotEnd.model.coefficients().micA);
  EXPECT_EQ(hot.model.coefficients().micB, hotEnd.model.coefficients().micB);
}

TEST(FuzzBoostModels, TheDriveLampsLightWithDriveAndReadZeroWhileOff) {
  Pedal<FuzzAce> p;
  EXPECT_EQ(p.model.displayDriveLamp(), 0.0f);
  setAll(p.model, 1.0f);
  p.run(noise(20 * kBlock, 0.5f));
  const float lit = p.model.displayDriveLamp();
  EXPECT_GT(lit, 0.0f);
  EXPECT_LE(lit, 1.0f);
  p.model.deactivate(false);
  EXPECT_EQ(p.model.displayDriveLamp(), 0.0f);
  Pedal<BigFuzzPsi> v;
  EXPECT_EQ(v.model.getLamp(), 0.0f);
  setAll(v.model, 1.0f);
  v.run(noise(20 * kBlock, 0.5f));
  EXPECT_GT(v.model.getLamp(), 0.0f);
  EXPECT_LE(v.model.getLamp(), 1.0f);
  v.model.deactivate(false);
  EXPECT_EQ(v.model.getLamp(), 0.0f);
  Pedal<SansAmp> t;
  EXPECT_EQ(t.model.displayDriveLamp(), 0.0f);
  setAll(t.model, 1.0f);
  t.run(sine(40 * kBlock, 0.5f, 220.0f, 44100.0f));
  EXPECT_GT(t.model.displayDriveLamp(), 0.0f);
  EXPECT_LE(t.model.displayDriveLamp(), 1.0f);
  t.model.deactivate(false);
  EXPECT_EQ(t.model.displayDriveLamp(), 0.0f);
}

TEST(FuzzBoostModels, TheVovOzerClipWidthsFollowTheRate) {
  struct Case {
    float rate, p, q;
  };
  const Case cases[] = {{44100.0f, 108.79f, 106.65f},
                        {88200.0f, 121.53f, 120.55f},
                        {96000.0f, 123.03f, 122.14f},
                        {176400.0f, 127.5f, 127.5f}};
  for (const Case& c : cases) {
    Pedal<BigFuzzPsi> m(c.rate);
    EXPECT_NEAR(m.model.coefficients().p, c.p, 0.01f) << c.rate;
    EXPECT_NEAR(m.model.coefficients().q, c.q, 0.01f) << c.rate;
    EXPECT_NEAR(m.model.coefficients().servo0, 125.0f / c.rate, 1e-9f);
  }
  EXPECT_LT(BigFuzzPsi::clipP(123000.0f), 127.5f);
  EXPECT_EQ(BigFuzzPsi::clipP(124500.0f), 127.5f);
  EXPECT_LT(BigFuzzPsi::clipQ(128000.0f), 127.5f);
  EXPECT_EQ(BigFuzzPsi::clipQ(129000.0f), 127.5f);
}

TEST(FuzzBoostModels, TheRurodaderiZidazControlRateFollowsTheRate) {
  struct Case {
    float rate;
    int32_t period;
  };
  // rate / 9800 rounded, ties to even (4.5 at 44.1 kHz gives 4).
  const Case cases[] = {{44100.0f, 4}, {48000.0f, 5}, {88200.0f, 9}, {96000.0f, 10}, {176400.0f, 18}};
  for (const Case& c : cases) {
    Pedal<MulhollandDrive> m(c.rate);
    EXPECT_EQ(m.model.coefficients().controlPeriod, c.period) << c.rate;
    // Every control ramp takes 50 ms.
    EXPECT_NEAR(1.0f / m.model.coefficients().rampIncrement * float(c.period) / c.rate, 0.05f, 1e-6f) << c.rate;
  }
}

TEST(FuzzBoostKernels, TheVovOzerSustainsALoudToneAndStaysBoundedAtEveryRate) {
  for (float rate : {44100.0f, 88200.0f, 176400.0f}) {
    SCOPED_TRACE(rate);
    Pedal<BigFuzzPsi> p(rate);
    setAll(p.model, 1.0f);
    p.model.setParamTone(0.5f);
    std::vector<float> x(60 * kBlock);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 0.5f * std::sin(6.2831853f * 220.0f * float(i) / rate);
    const std::vector<float> y = p.run(x);
    float peak = 0.0f;
    for (size_t i = y.size() / 2; i < y.size(); ++i) {
      ASSERT_TRUE(std::isfinite(y[i])) << i;
      peak = std::max(peak, std::fabs(y[i]));
    }
    EXPECT_GT(peak, 0.05f);
    EXPECT_LT(peak, 1.0f);
  }
}

// A new pedal (every knob 0.5) on a guitar-level tone: the Vov Ozer plays
// within 6 dB of the range the other drive pedals span.
TEST(FuzzBoostKernels, ANewVovOzerPlaysAtTheLevelOfTheOtherDrivePedals) {
  const float rate = 88200.0f;
  const std::vector<float> x = sine(300 * kBlock, 0.3f, 220.0f, rate);
  const auto levelOf = [&](auto tag, auto&& set) {
    using M = decltype(tag);
    auto p = std::make_unique<Pedal<M>>(rate);
    set(p->model);
    p->model.advanceBypassFade();
    return tailRms(p->run(x));
  };
  const float others[] = {
      levelOf(FuzzAce{}, [](FuzzAce& m) { setAll(m, 0.5f); }),
      levelOf(SansAmp{}, [](SansAmp& m) { setAll(m, 0.5f); }),
      levelOf(Scorcher{},
              [](Scorcher& m) {
                for (auto f : {&Scorcher::setParamVolume, &Scorcher::setParamDrive, &Scorcher::setParamBright,
                               &Scorcher::setParamBass, &Scorcher::setParamTone, &Scorcher::setParamClean})
                  (m.*f)(0.5f);
              }),
      levelOf(Cat{},
              [](Cat& m) {
                for (auto f : {&Cat::setParamBalls, &Cat::setParamBass, &Cat::setParamDistortion, &Cat::setParamFilter,
                               &Cat::setParamTone, &Cat::setParamTreble, &Cat::setParamVolume})
                  (m.*f)(0.5f);
              }),
      levelOf(Distortion{},
              [](Distortion& m) {
                for (auto f : {&Distortion::setParamBass, &Distortion::setParamDrive, &Distortion::setParamMid,
                               &Distortion::setParamTone, &Distortion::setParamTreble, &Distortion::setParamVolume})
                  (m.*f)(0.5f);
              }),
  };
  const float vovOzer = levelOf(BigFuzzPsi{}, [](BigFuzzPsi& m) { setAll(m, 0.5f); });
  const float quietest = *std::min_element(std::begin(others), std::end(others));
  const float loudest = *std::max_element(std::begin(others), std::end(others));
  EXPECT_GT(quietest, 0.0f);
  EXPECT_GT(vovOzer, 0.5f * quietest);
  EXPECT_LT(vovOzer, 2.0f * loudest);
}

TEST(FuzzBoostKernels, TheTransAmpClipsBetweenItsBoundsAndStaysBoundedAtEveryRate) {
  for (float rate : {44100.0f, 88200.0f, 176400.0f}) {
    for (bool clean : {false, true}) {
      SCOPED_TRACE(testing::Message() << rate << (clean ? " clean" : ""));
      Pedal<SansAmp> p(rate);
      setAll(p.model, 1.0f);
      p.model.setParamCleanOn(clean);
      p.model.setParamCabOn(false);
      const std::vector<float> y = p.run(sine(60 * kBlock, 2.0f, 110.0f, rate));
      float peak = 0.0f;
      for (float v : y) {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
      }
      // The clipped signal, at full volume and treble, stays near full
      // scale however hard it is driven.
      EXPECT_GT(peak, 0.05f);
      EXPECT_LT(peak, 2.0f);
    }
  }
}

// Switching the speaker section back on clears its histories; switching it
// on while it is on does not.
TEST(FuzzBoostKernels, TheTransAmpCabinetRestartsFromSilenceOnlyWhenSwitchedBackOn) {
  Pedal<SansAmp> p;
  setAll(p.model, 0.7f);
  const auto histories = [&] {
    float h[5];
    p.model.cabinetHistories(h);
    return std::vector<float>(h, h + 5);
  };
  const auto anyNonZero = [](const std::vector<float>& h) {
    return std::any_of(h.begin(), h.end(), [](float v) { return v != 0.0f; });
  };
  p.run(noise(10 * kBlock, 0.5f));
  EXPECT_TRUE(anyNonZero(histories()));
  p.model.setParamCabOn(true);
  EXPECT_TRUE(anyNonZero(histories())) << "on while on keeps the histories";
  p.model.setParamCabOn(false);
  const std::vector<float> off = p.run(noise(4 * kBlock, 0.5f));
  EXPECT_TRUE(anyNonZero(histories()));
  p.model.setParamCabOn(true);
  EXPECT_EQ(histories(), std::vector<float>(5, 0.0f));
  // The cabinet shapes the sound: the same input sounds different without.
  const std::vector<float> on = p.run(noise(4 * kBlock, 0.5f, 11));
  Pedal<SansAmp> bare;
  setAll(bare.model, 0.7f);
  bare.model.setParamCabOn(false);
  EXPECT_NE(bare.run(noise(4 * kBlock, 0.5f, 11)), on);
}

TEST(FuzzBoostKernels, TheRurodaderiZidazAtMixZeroPassesItsInputAndItsDelayStaysInItsLine) {
  for (float rate : {44100.0f, 88200.0f, 176400.0f}) {
    SCOPED_TRACE(rate);
    auto p = std::make_unique<Pedal<MulhollandDrive>>(rate);
    MulhollandDrive& m = p->model;
    m.setParamDrive(1.0f);
    m.setParamFeedback(1.0f);
    m.setParamTone(1.0f);
    m.setParamDW(0.0f);
    const std::vector<float> x = noise(20 * kBlock, 0.8f);
    EXPECT_EQ(p->run(x), x);
    // Silence with Tone 1 asks for the longest delay: 31.0 ms, inside the
    // line at every rate.
    m.setParamDW(1.0f);
    p->run(std::vector<float>(3 * size_t(rate), 0.0f));
    EXPECT_NEAR(m.readDelay() / rate, 0.0309775f, 2e-6f);
    EXPECT_LE(m.readDelay(), float(MulhollandDrive::kDelayFrames - 2));
    // A loud input shortens it, never below 0.
    float shortest = m.readDelay();
    std::vector<float> loud = noise(size_t(kBlock), 4.0f);
    for (int b = 0; b < 200; ++b) {
      p->run(loud);
      ASSERT_GE(m.readDelay(), 0.0f);
      shortest = std::min(shortest, m.readDelay());
    }
    EXPECT_LT(shortest, 0.029f * rate);
  }
}

TEST(FuzzBoostKernels, WithGateOnTheRurodaderiZidazOpensInFortyMillisecondsAndClosesInSilence) {
  const float rate = 88200.0f;
  auto p = std::make_unique<Pedal<MulhollandDrive>>(rate);
  MulhollandDrive& m = p->model;
  m.setParamGate(true);
  m.setParamDW(1.0f);
  p->run(std::vector<float>(20 * kBlock, 0.0f));
  EXPECT_LT(m.gateGain(), 1e-6f);
  // Just above the threshold: open to within a tenth after 40 ms, not
  // after 20.
  const std::vector<float> quiet = sine(size_t(0.02f * rate), 0.02f, 440.0f, rate);
  std::vector<float> tone = quiet;
  p->run(tone);
  EXPECT_LT(m.gateGain(), 0.9f);
  p->run(tone);
  EXPECT_GE(m.gateGain(), 0.89f);
  // Silence: held for 40 ms, then closed to a tenth 60 ms later.
  p->run(std::vector<float>(size_t(0.035f * rate), 0.0f));
  EXPECT_GT(m.gateGain(), 0.85f);
  p->run(std::vector<float>(size_t(0.07f * rate), 0.0f));
  EXPECT_LT(m.gateGain(), 0.12f);
  // Gate off: the wet part plays whatever the gate gain.
  m.setParamGate(false);
  m.setParamDW(0.0f);
  EXPECT_EQ(m.gateSwitch(), 0.0f);
}

TEST(FuzzBoostModels, TheFuzzCurvesMeetTheirFactsAndTheFuzzTableRestsAtZero) {
  const WST::FuzzFace face;
  const double* f = face.curve();
  EXPECT_NEAR(f[0], -8.685943, 1e-6);
  EXPECT_NEAR(f[255], -0.519462, 1e-6);
  EXPECT_EQ(f[0], f[1]);
  EXPECT_EQ(f[254], f[255]);
  for (int i = 0; i < 256; ++i) ASSERT_LT(f[i], 0.0) << i;
  const WST::BigFuzz big;
  const double* b = big.curve();
  EXPECT_NEAR(b[255], 0.235159, 1e-6);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(b[255 - i], -b[i]) << i;
  for (int i = 1; i < 256; ++i) {
    ASSERT_GE(f[i], f[i - 1]) << i;
    ASSERT_GE(b[i], b[i - 1]) << i;
  }
  // The shared Fuzz table: a zero input gives 0 (the rest is subtracted);
  // beyond either end the flat end segments hold the output.
  const WST::StageLookup face49 = WST::StageLookup::of(WST::pedalStageTables().fuzzAce);
  EXPECT_NEAR(face49.evaluate(0.0f), 0.0f, 1e-6f);
  EXPECT_EQ(face49.at(400.0f), face49.at(1000.0f));
  EXPECT_EQ(face49.at(-400.0f), face49.at(-1000.0f));
  // The Vov Ozer's table is stored raw and lands a zero input at the middle.
  EXPECT_EQ(WST::pedalStageTables().bigFuzzPsi.indexOffset(), 128);
}

TEST(FuzzBoostKernels, AtBypassTheModelsPassTheirInputExactly) {
  const std::vector<float> x = noise(3 * kBlock, 3.0f);
  forEachModel([&](auto tag, const char* name) {
    using M = decltype(tag);
    SCOPED_TRACE(name);
    Pedal<M> p(88200.0f, false);
    setAll(p.model, 0.8f);
    std::vector<float> l = x, r = x;
    float* io[2] = {l.data(), r.data()};
    p.model.process(io, io, int32_t(x.size()));
    for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(l[i], x[i]) << i;
  });
}

TEST(FuzzBoostKernels, TheLiftraLimitsItsBoostedPartOnly) {
  Pedal<GainBoost> p;
  p.model.setParamGain(1.0f);
  p.run(std::vector<float>(20 * kBlock, 0.0f));
  EXPECT_EQ(p.run(std::vector<float>(kBlock, 1.0f)).back(), 10.0f);
  EXPECT_EQ(p.run(std::vector<float>(kBlock, -3.0f)).back(), -10.0f);
  EXPECT_NEAR(p.run(std::vector<float>(kBlock, 0.1f)).back(), 3.162f, 1e-3f);
  // Half way through the fade out the dry half is unlimited.
  p.model.deactivate(true);
  p.model.advanceBypassFade();
  std::vector<float> l(kBlock, 100.0f), r = l;
  float* io[2] = {l.data(), r.data()};
  p.model.process(io, io, kBlock);
  const float dry = p.model.ramp().current[GainBoost::kDryLeft];
  EXPECT_GT(dry, 0.0f);
  EXPECT_NEAR(l.back(), 10.0f + 100.0f * dry, 1e-3f);
}

TEST(FuzzBoostKernels, OneFrameCallsEqualOneBlockAndNeverAllocate) {
  forEachModel([](auto tag, const char* name) {
    using M = decltype(tag);
    SCOPED_TRACE(name);
    Pedal<M> a(88200.0f);
    setAll(a.model, 0.7f);
    a.model.advanceBypassFade();
    M b = a.model;
    const std::vector<float> x = noise(kBlock, 0.8f, 3);
    std::vector<float> whole = x, wholeR = x;
    float* io[2] = {whole.data(), wholeR.data()};
    {
      ampora::test::ScopedAllocationCounter count;
      a.model.process(io, io, kBlock);
      a.model.advanceBypassFade();
      EXPECT_EQ(count.allocations(), 0u);
    }
    std::vector<float> single = x, singleR = x;
    for (int32_t i = 0; i < kBlock; ++i) {
      float* one[2] = {single.data() + i, singleR.data() + i};
      b.process(one, one, 1);
    }
    for (int32_t i = 0; i < kBlock; ++i) {
      ASSERT_EQ(whole[size_t(i)], single[size_t(i)]) << i;
      ASSERT_TRUE(std::isfinite(whole[size_t(i)]));
    }
  });
}

TEST(FuzzBoostModels, AfterARateChangeEveryRateDependentFieldEqualsAFreshModel) {
  Pedal<FuzzAce> moved(88200.0f);
  setAll(moved.model, 0.3f);
  moved.model.prepare(176400.0f, kBlock, 1);
  Pedal<FuzzAce> fresh(176400.0f);
  setAll(fresh.model, 0.3f);
  EXPECT_EQ(moved.model.coefficients().bass, fresh.model.coefficients().bass);
  EXPECT_EQ(moved.model.coefficients().treble, fresh.model.coefficients().treble);
  EXPECT_EQ(moved.model.coefficients().output, fresh.model.coefficients().output);
  EXPECT_EQ(moved.model.coefficients().follower, fresh.model.coefficients().follower);
  Pedal<BigFuzzPsi> vMoved(88200.0f);
  setAll(vMoved.model, 0.3f);
  vMoved.model.prepare(176400.0f, kBlock, 1);
  Pedal<BigFuzzPsi> vFresh(176400.0f);
  setAll(vFresh.model, 0.3f);
  const auto& a = vMoved.model.coefficients();
  const auto& b = vFresh.model.coefficients();
  const float movedFields[] = {a.input,  a.bass,     a.toneHigh, a.inputLow, a.stage0, a.stage1,
                               a.treble, a.follower, a.servo0,   a.servo1,   a.p,      a.q};
  const float freshFields[] = {b.input,  b.bass,     b.toneHigh, b.inputLow, b.stage0, b.stage1,
                               b.treble, b.follower, b.servo0,   b.servo1,   b.p,      b.q};
  for (size_t i = 0; i < std::size(movedFields); ++i) EXPECT_EQ(movedFields[i], freshFields[i]) << i;
  EXPECT_EQ(vMoved.model.ramp().rampBlocks, vFresh.model.ramp().rampBlocks);
  Pedal<OraTrebleBooster> tbMoved(88200.0f);
  setAll(tbMoved.model, 0.3f);
  tbMoved.model.prepare(176400.0f, kBlock, 1);
  Pedal<OraTrebleBooster> tbFresh(176400.0f);
  setAll(tbFresh.model, 0.3f);
  for (int l = 0; l < 8; ++l) EXPECT_EQ(tbMoved.model.ramp().target[l], tbFresh.model.ramp().target[l]) << l;

  // The TransAmp: every coefficient (host rate and clipper) and target.
  Pedal<SansAmp> tMoved(88200.0f);
  setAll(tMoved.model, 0.3f);
  tMoved.model.setParamCleanOn(true);
  tMoved.model.prepare(176400.0f, kBlock, 1);
  Pedal<SansAmp> tFresh(176400.0f);
  setAll(tFresh.model, 0.3f);
  tFresh.model.setParamCleanOn(true);
  const auto floatsOf = [](const auto& fields) {
    const float* f = reinterpret_cast<const float*>(&fields);
    return std::vector<float>(f, f + sizeof(fields) / sizeof(float));
  };
  EXPECT_EQ(floatsOf(tMoved.model.coefficients()), floatsOf(tFresh.model.coefficients()));
  EXPECT_EQ(floatsOf(tMoved.model.clipperCoefficients()), floatsOf(tFresh.model.clipperCoefficients()));
  EXPECT_EQ(targetsOf(tMoved.model), targetsOf(tFresh.model));
  EXPECT_EQ(tMoved.model.ramp().rampBlocks, tFresh.model.ramp().rampBlocks);

  // The Rurodaderi Zidaz: its rate-dependent coefficients and targets.
  auto mMoved = std::make_unique<Pedal<MulhollandDrive>>(88200.0f);
  setAll(mMoved->model, 0.3f);
  mMoved->model.prepare(176400.0f, kBlock, 1);
  auto mFresh = std::make_unique<Pedal<MulhollandDrive>>(176400.0f);
  setAll(mFresh->model, 0.3f);
  const auto& mc = mMoved->model.coefficients();
  const auto& fc = mFresh->model.coefficients();
  EXPECT_EQ(mc.controlPeriod, fc.controlPeriod);
  EXPECT_EQ(mc.holdLength, fc.holdLength);
  const std::vector<float> movedMd = {mc.svfG,          mc.svfK,         mc.gateAttack,     mc.gateRelease,
                                      mc.rampIncrement, mc.maximumDelay, mc.envelopeRelease};
  const std::vector<float> freshMd = {fc.svfG,          fc.svfK,         fc.gateAttack,     fc.gateRelease,
                                      fc.rampIncrement, fc.maximumDelay, fc.envelopeRelease};
  EXPECT_EQ(movedMd, freshMd);
  for (int l = 0; l < 4; ++l) {
    EXPECT_EQ(mc.highPass[l], fc.highPass[l]) << l;
    EXPECT_EQ(mc.phi[l], fc.phi[l]) << l;
    EXPECT_EQ(mc.psi[l], fc.psi[l]) << l;
    EXPECT_EQ(mc.knees[l], fc.knees[l]) << l;
  }
  EXPECT_EQ(targetsOf(mMoved->model), targetsOf(mFresh->model));
}

TEST(FuzzBoostKernels, TheFuzzClipsLoudInputToTheCurvesSwing) {
  Pedal<FuzzAce> p;
  p.model.setParamVolume(1.0f);
  p.model.setParamFuzz(1.0f);
  p.model.setParamBass(0.5f);
  p.model.setParamTreble(0.7f);
  p.model.advanceBypassFade();
  std::vector<float> x(40 * kBlock);
  for (size_t i = 0; i < x.size(); ++i) x[i] = 0.5f * std::sin(6.2831853f * 220.0f * float(i) / 44100.0f);
  const std::vector<float> y = p.run(x);
  float peak = 0.0f;
  for (size_t i = y.size() / 2; i < y.size(); ++i) peak = std::max(peak, std::fabs(y[i]));
  // The curve swings 8.17 units; at full volume 0.031618 of it.
  EXPECT_GT(peak, 0.05f);
  EXPECT_LT(peak, 8.17f * 0.031618f * 1.5f);
}
