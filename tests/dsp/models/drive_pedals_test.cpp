// The stage-table drive pedals: their setters, tables, lifecycles and
// kernels, model by model where a model has something of its own and over
// all six where they share a rule.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "dsp/base/exp2_table.h"
#include "dsp/kernels/pedal_clipper.h"
#include "dsp/models/cat.h"
#include "dsp/models/demon.h"
#include "dsp/models/distortion.h"
#include "dsp/models/jackhammer.h"
#include "dsp/models/scorcher.h"
#include "dsp/models/shared/pedal_common.h"
#include "dsp/models/shared/stage_lookup.h"
#include "dsp/models/shared/stage_tables.h"
#include "dsp/models/zone.h"
#include "support/alloc_counter.h"

namespace {

using namespace VL::DSP;
namespace WST = VL::DSP::WaveShapingTables;

constexpr int32_t kBlock = 128;

// A model initialised and prepared at `rate`, active (ramps at rest) unless
// told otherwise.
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
  // `x` on both inputs in calls of `block` frames, the per-block step after
  // each full block; the left output.
  std::vector<float> run(const std::vector<float>& x, int32_t block = kBlock) {
    std::vector<float> l = x, r = x;
    int32_t inBlock = 0;
    for (size_t done = 0; done < l.size(); done += size_t(block)) {
      const int32_t n = int32_t(std::min(size_t(block), l.size() - done));
      float* io[2] = {l.data() + done, r.data() + done};
      model.process(io, io, n);
      inBlock += n;
      if (inBlock >= kBlock) {
        inBlock = 0;
        model.advanceBypassFade();
      }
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

// Every knob of a model with its setter, for the rules all knobs share.
template <class M>
using Setter = std::function<void(M&, float)>;

std::vector<Setter<Scorcher>> setters(const Scorcher*) {
  return {[](Scorcher& m, float v) { m.setParamVolume(v); }, [](Scorcher& m, float v) { m.setParamDrive(v); },
          [](Scorcher& m, float v) { m.setParamBright(v); }, [](Scorcher& m, float v) { m.setParamBass(v); },
          [](Scorcher& m, float v) { m.setParamTone(v); },   [](Scorcher& m, float v) { m.setParamClean(v); }};
}
std::vector<Setter<Cat>> setters(const Cat*) {
  return {[](Cat& m, float v) { m.setParamBalls(v); },      [](Cat& m, float v) { m.setParamBass(v); },
          [](Cat& m, float v) { m.setParamDistortion(v); }, [](Cat& m, float v) { m.setParamFilter(v); },
          [](Cat& m, float v) { m.setParamTone(v); },       [](Cat& m, float v) { m.setParamTreble(v); },
          [](Cat& m, float v) { m.setParamVolume(v); }};
}
std::vector<Setter<Demon>> setters(const Demon*) {
  return {[](Demon& m, float v) { m.setParamBass(v); },
          [](Demon& m, float v) { m.setParamBassF(v); },
          [](Demon& m, float v) { m.setParamBoostF(v); },
          [](Demon& m, float v) { m.setParamBottomF(v); },
          [](Demon& m, float v) { m.setParamBrightF(v); },
          [](Demon& m, float v) { m.setParamGain(v); },
          [](Demon& m, float v) { m.setParamMid(v); },
          [](Demon& m, float v) { m.setParamMidF(v); },
          [](Demon& m, float v) { m.setParamTreble(v); },
          [](Demon& m, float v) { m.setParamTrebleF(v); },
          [](Demon& m, float v) { m.setParamVolume(v); },
          [](Demon& m, float v) {
            if (!std::isnan(v)) m.setParamScoop(v >= 0.5f);
          }};
}
std::vector<Setter<Distortion>> setters(const Distortion*) {
  return {[](Distortion& m, float v) { m.setParamBass(v); },   [](Distortion& m, float v) { m.setParamDrive(v); },
          [](Distortion& m, float v) { m.setParamMid(v); },    [](Distortion& m, float v) { m.setParamTone(v); },
          [](Distortion& m, float v) { m.setParamTreble(v); }, [](Distortion& m, float v) { m.setParamVolume(v); }};
}
std::vector<Setter<Zone>> setters(const Zone*) {
  return {[](Zone& m, float v) { m.setParamBass(v); },    [](Zone& m, float v) { m.setParamDistortion(v); },
          [](Zone& m, float v) { m.setParamMid(v); },     [](Zone& m, float v) { m.setParamMidFreq(v); },
          [](Zone& m, float v) { m.setParamPreBass(v); }, [](Zone& m, float v) { m.setParamPreMidFreq(v); },
          [](Zone& m, float v) { m.setParamPreMidQ(v); }, [](Zone& m, float v) { m.setParamPreTreble(v); },
          [](Zone& m, float v) { m.setParamTreble(v); },  [](Zone& m, float v) { m.setParamVolume(v); }};
}
std::vector<Setter<JackHammer>> setters(const JackHammer*) {
  return {[](JackHammer& m, float v) { m.setParamBass(v); },
          [](JackHammer& m, float v) { m.setParamContour(v); },
          [](JackHammer& m, float v) { m.setParamFrequency(v); },
          [](JackHammer& m, float v) { m.setParamGain(v); },
          [](JackHammer& m, float v) { m.setParamTreble(v); },
          [](JackHammer& m, float v) { m.setParamVolume(v); },
          [](JackHammer& m, float v) {
            if (!std::isnan(v)) m.setParamMode(v >= 0.5f);
          }};
}

template <class M>
std::vector<Setter<M>> settersOf() {
  return setters(static_cast<const M*>(nullptr));
}

template <class M>
void setAll(M& m, float v) {
  for (const Setter<M>& s : settersOf<M>()) s(m, v);
}

// Runs `f` once per model type.
template <class F>
void forEachModel(F&& f) {
  f(Scorcher{}, "Scorcher");
  f(Cat{}, "Cat");
  f(Demon{}, "Demon");
  f(Distortion{}, "Distortion");
  f(Zone{}, "ZeRavu");
  f(JackHammer{}, "Zuroruzeduza");
}

}  // namespace

// ---------------------------------------------------------------------------
// Setters

TEST(DrivePedalSetters, EachSetterWritesItsLanesAndCoefficients) {
  const float k = 6.283f / 44100.0f;
  struct Case {
    const char* name;
    std::function<float()> measure;
    float expected;
    float tolerance;
  };
  std::vector<Case> cases;
  const auto demon = [](const std::function<void(Demon&)>& set, const std::function<float(const Demon&)>& read) {
    return [set, read] {
      Pedal<Demon> p(44100.0f, false);
      set(p.model);
      return read(p.model);
    };
  };
  cases.push_back(
      {"Demon Gain 1",
       demon([](Demon& m) { m.setParamGain(1.0f); }, [](const Demon& m) { return m.ramp().target[Demon::kGainLane]; }),
       519.2f, 0.2f});
  cases.push_back(
      {"Demon Gain 0",
       demon([](Demon& m) { m.setParamGain(0.0f); }, [](const Demon& m) { return m.ramp().target[Demon::kGainLane]; }),
       // About 1.41: the drive gain just above the 0.039810717
       // the curve starts from.
       1.4335f, 0.001f});
  cases.push_back({"Demon Scoop on moves the volume",
                   demon(
                       [](Demon& m) {
                         m.setParamVolume(0.5f);
                         m.setParamScoop(true);
                       },
                       [](const Demon& m) {
                         return m.ramp().target[Demon::kVolumeLane] / (exp2Lookup(368.734f * 0.5f + 801.36865f) * 0.6f);
                       }),
                   1.5849f, 1e-5f});
  cases.push_back({"Demon Scoop on scoops the mid",
                   demon(
                       [](Demon& m) {
                         m.setParamMid(0.7f);
                         m.setParamScoop(true);
                         m.setParamMid(0.2f);
                       },
                       [](const Demon& m) { return m.ramp().current[Demon::kMidLane]; }),
                   -1.022868f, 0.0f});
  cases.push_back({"Demon Scoop off applies the mid set meanwhile",
                   demon(
                       [](Demon& m) {
                         m.setParamVolume(0.5f);
                         m.setParamScoop(true);
                         m.setParamMid(0.2f);
                         m.setParamScoop(false);
                       },
                       [](const Demon& m) { return m.ramp().target[Demon::kMidLane]; }),
                   (exp2Lookup(254.12749f * 0.2f + 1158.1437f) - 1.6166f) * 1.107f, 0.0f});
  cases.push_back({"Demon Scoop off restores the volume",
                   demon(
                       [](Demon& m) {
                         m.setParamVolume(0.5f);
                         m.setParamScoop(true);
                         m.setParamScoop(false);
                       },
                       [](const Demon& m) { return m.ramp().target[Demon::kVolumeLane]; }),
                   exp2Lookup(368.734f * 0.5f + 801.36865f) * 0.6f, 0.0f});
  cases.push_back(
      {"Demon BottomF 0 clamps to 1",
       demon([](Demon& m) { m.setParamBottomF(0.0f); }, [](const Demon& m) { return m.coefficients().bottom; }), 1.0f,
       0.0f});
  cases.push_back(
      {"Demon TrebleF 1 at 44.1 kHz",
       demon([](Demon& m) { m.setParamTrebleF(1.0f); }, [](const Demon& m) { return m.coefficients().treble; }),
       exp2Lookup(1964.3816f) * k, 1e-6f});
  const auto zone = [](const std::function<void(Zone&)>& set, const std::function<float(const Zone&)>& read) {
    return [set, read] {
      Pedal<Zone> p(44100.0f, false);
      set(p.model);
      return read(p.model);
    };
  };
  cases.push_back(
      {"ZeRavu PreMidQ -1 acts as 0",
       zone([](Zone& m) { m.setParamPreMidQ(-1.0f); }, [](const Zone& m) { return m.coefficients().q1[0]; }),
       2.0f - 2.0f * 0.49f, 1e-6f});
  cases.push_back({"ZeRavu PreMidQ 2 acts as 1",
                   zone([](Zone& m) { m.setParamPreMidQ(2.0f); }, [](const Zone& m) { return m.coefficients().q1[0]; }),
                   2.0f - 2.0f * 0.97f, 1e-6f});
  cases.push_back(
      {"ZeRavu Treble 0",
       zone([](Zone& m) { m.setParamTreble(0.0f); }, [](const Zone& m) { return m.ramp().target[Zone::kTrebleLane]; }),
       -0.859f, 0.001f});
  const auto cat = [](const std::function<void(Cat&)>& set, const std::function<float(const Cat&)>& read) {
    return [set, read] {
      Pedal<Cat> p(44100.0f, false);
      set(p.model);
      return read(p.model);
    };
  };
  cases.push_back(
      {"Cat Distortion -1 damps as 0",
       cat([](Cat& m) { m.setParamDistortion(-1.0f); }, [](const Cat& m) { return m.coefficients().distDamping; }),
       2.0f, 0.0f});
  cases.push_back({"Cat Distortion -1 gives no drive",
                   cat([](Cat& m) { m.setParamDistortion(-1.0f); },
                       [](const Cat& m) { return m.ramp().target[Cat::kDistortionLane]; }),
                   0.0f, 0.0f});
  cases.push_back({"Cat Balls 0.5 is 0 dB",
                   cat(
                       [](Cat& m) {
                         m.setParamVolume(1.0f);
                         m.setParamBalls(0.5f);
                       },
                       [](const Cat& m) { return m.ramp().target[Cat::kBallsLane]; }),
                   0.0f, 1e-5f});
  const auto jh = [](const std::function<void(JackHammer&)>& set, const std::function<float(const JackHammer&)>& read) {
    return [set, read] {
      Pedal<JackHammer> p(44100.0f, false);
      set(p.model);
      return read(p.model);
    };
  };
  cases.push_back({"Zuroruzeduza Frequency 0.75 leaves tap A empty",
                   jh(
                       [](JackHammer& m) {
                         m.setParamVolume(1.0f);
                         m.setParamFrequency(0.75f);
                       },
                       [](const JackHammer& m) { return m.ramp().target[JackHammer::kTapALane]; }),
                   0.0f, 0.0f});
  cases.push_back({"Zuroruzeduza Volume 1",
                   jh([](JackHammer& m) { m.setParamVolume(1.0f); },
                      [](const JackHammer& m) { return m.ramp().target[JackHammer::kTapBLane]; }),
                   2.0f, 1e-5f});
  cases.push_back({"Zuroruzeduza Gain 0",
                   jh([](JackHammer& m) { m.setParamGain(0.0f); },
                      [](const JackHammer& m) { return m.ramp().target[JackHammer::kGainLane]; }),
                   0.0f, 0.0f});
  cases.push_back({"Zuroruzeduza Mode off weights the distortion curve",
                   jh([](JackHammer& m) { m.setParamMode(false); },
                      [](const JackHammer& m) {
                        return m.ramp().target[JackHammer::kDistortionCurveLane] * 10.0f +
                               m.ramp().target[JackHammer::kOverdriveCurveLane];
                      }),
                   10.0f, 0.0f});
  const auto distortion = [](const std::function<float(const Distortion&)>& read) {
    return [read] {
      Pedal<Distortion> p(44100.0f, false);
      p.model.setParamVolume(1.0f);
      p.model.setParamTone(0.5f);
      p.model.setParamDrive(1.0f);
      return read(p.model);
    };
  };
  cases.push_back({"Distortion low-passed tone gain",
                   distortion([](const Distortion& m) { return m.ramp().target[Distortion::kLowLane]; }), 0.199f,
                   1e-6f});
  cases.push_back({"Distortion direct tone gain",
                   distortion([](const Distortion& m) { return m.ramp().target[Distortion::kDirectLane]; }),
                   0.398f * 0.5f * 0.881f, 1e-6f});
  cases.push_back({"Distortion second shelf", distortion([](const Distortion& m) {
                     return m.ramp().target[Distortion::kHighLane] / m.ramp().target[Distortion::kDirectLane];
                   }),
                   Distortion::kToneGain - 1.0f, 1e-6f});
  cases.push_back({"Distortion drive 1 in decibels", distortion([](const Distortion& m) {
                     return 20.0f * std::log10(m.ramp().target[Distortion::kDriveLane] / (256.0f / 64.0f));
                   }),
                   82.5f, 0.01f});
  cases.push_back({"Scorcher Bright 0 with Drive 1 is note 90",
                   [k] {
                     Pedal<Scorcher> p(44100.0f, false);
                     p.model.setParamBright(0.0f);
                     p.model.setParamDrive(1.0f);
                     return p.model.coefficients().bright / k;
                   },
                   pedal::noteHz(90.0f), 0.5f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.measure(), c.expected, c.tolerance);
  }
  EXPECT_NEAR(pedal::noteHz(90.0f), 1480.0f, 1.0f);
}

TEST(DrivePedalSetters, ZuroruzeduzaFrequencyAtPointFourTakesTheMiddleContourCurve) {
  // The float nearest 0.4 lies above 0.4: the middle curve, whose gain
  // rises with the contour knob (the other two fall).
  Pedal<JackHammer> p(44100.0f, false);
  p.model.setParamFrequency(0.4f);
  p.model.setParamContour(0.0f);
  const float flat = p.model.ramp().target[JackHammer::kContourLane];
  p.model.setParamContour(1.0f);
  const float full = p.model.ramp().target[JackHammer::kContourLane];
  EXPECT_GT(double(0.4f), 0.4);
  const float l = 335.2466f + 32.280785f + 235.27657f;
  const float h = (256.1685f + 24.66638f + 179.77943f) * 0.4f;
  EXPECT_NEAR(full, exp2Lookup(h - l + 1200.0f), 1e-6f);
  EXPECT_NEAR(flat, 1.0f, 1e-5f);
}

TEST(DrivePedalSetters, BadValuesAreClampedOrIgnoredAndTheOutputStaysFinite) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -1.0f, 2.0f};
  forEachModel([&](auto tag, const char* name) {
    using M = decltype(tag);
    SCOPED_TRACE(name);
    for (size_t s = 0; s < settersOf<M>().size(); ++s) {
      for (float v : bad) {
        Pedal<M> p;
        setAll(p.model, 0.5f);
        const auto before = p.model.ramp();
        settersOf<M>()[s](p.model, v);
        if (std::isnan(v)) {
          // NaN is ignored: no target moves.
          for (int l = 0; l < before.kLanes; ++l) EXPECT_EQ(p.model.ramp().target[l], before.target[l]) << s;
        }
        for (float y : p.run(noise(4 * kBlock, 1.0f))) ASSERT_TRUE(std::isfinite(y)) << s << " " << v;
      }
    }
  });
}

// ---------------------------------------------------------------------------
// Models, tables and curves

TEST(DrivePedalModels, ANewScorcherActivatedWithoutFadePlaysAtItsVolumeWithNoDryPath) {
  Pedal<Scorcher> p(44100.0f, false);
  EXPECT_EQ(p.model.ramp().current[Scorcher::kDryLane], 1.0f);
  EXPECT_EQ(p.model.ramp().current[Scorcher::kVolumeLane], 0.0f);
  p.model.activate(false);
  EXPECT_NEAR(p.model.ramp().current[Scorcher::kVolumeLane], 0.2235f, 1e-7f);
  EXPECT_EQ(p.model.ramp().current[Scorcher::kDryLane], 0.0f);
  p.model.deactivate(false);
  EXPECT_EQ(p.model.ramp().current[Scorcher::kDryLane], 1.0f);
  EXPECT_EQ(p.model.ramp().current[Scorcher::kVolumeLane], 0.0f);
}

TEST(DrivePedalModels, ALampLightsWithDriveAndReadsZeroWhileThePedalIsOff) {
  const auto check = [](auto& p, const char* name) {
    SCOPED_TRACE(name);
    EXPECT_EQ(p.model.displayDriveLamp(), 0.0f);  // at rest
    setAll(p.model, 1.0f);
    p.run(noise(20 * kBlock, 0.5f));
    const float lit = p.model.displayDriveLamp();
    EXPECT_GT(lit, 0.0f);
    EXPECT_LE(lit, 1.0f);
    p.model.deactivate(false);
    EXPECT_EQ(p.model.displayDriveLamp(), 0.0f);
  };
  Pedal<Scorcher> s;
  check(s, "Scorcher");
  Pedal<Cat> c;
  check(c, "Cat");
  Pedal<Demon> d;
  check(d, "Demon");
}

TEST(DrivePedalModels, EveryCoefficientStaysWithinItsCapAtEveryRate) {
  for (float rate : {44100.0f, 88200.0f, 96000.0f, 176400.0f}) {
    SCOPED_TRACE(rate);
    for (float v : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
      SCOPED_TRACE(v);
      const auto within = [](float c, float cap) {
        EXPECT_GE(c, 0.0f);
        EXPECT_LE(c, cap);
      };
      {
        Pedal<Scorcher> p(rate);
        setAll(p.model, v);
        const auto& c = p.model.coefficients();
        for (float x : {c.bass, c.tone, c.bright, c.input, c.output, c.dry, c.level}) within(x, 1.0f);
      }
      {
        Pedal<Cat> p(rate);
        setAll(p.model, v);
        const auto& c = p.model.coefficients();
        for (float x : {c.bass, c.fixedA, c.fixedB, c.filter, c.balls}) within(x, 1.0f);
        within(c.treble, Cat::kTrebleCap);
        within(c.tone, p.model.toneLimit());
      }
      {
        Pedal<Demon> p(rate);
        setAll(p.model, v);
        const auto& c = p.model.coefficients();
        for (float x : {c.bottom, c.fixedLow, c.fixedDc, c.midLow, c.fixedTop, c.bright, c.bass, c.midHigh, c.follower})
          within(x, 1.0f);
        within(c.boost, Demon::kBoostCap);
        within(c.treble, Demon::kTrebleCap);
      }
      {
        Pedal<Distortion> p(rate);
        setAll(p.model, v);
        const auto& c = p.model.coefficients();
        for (float x : {c.input, c.follower, c.toneLow, c.bass, c.treble, c.toneHigh}) within(x, 1.0f);
        within(c.mid, std::min(2.0f * Distortion::kShelfGain, 1.5f));
      }
      {
        Pedal<Zone> p(rate);
        setAll(p.model, v);
        const auto& c = p.model.coefficients();
        within(c.p[0], 1.0f);
        within(c.p[2], std::min(2.0f * Zone::kShelfGain, 1.5f));
        within(c.p[3], 1.5f);
        for (int l = 0; l < 4; ++l) within(c.f2[l], 1.0f);
        within(c.f1[0], c.preMidLimit);
        within(c.f1[3], c.midLimit);
        within(c.f1[2], 1.2f);
      }
      {
        Pedal<JackHammer> p(rate);
        setAll(p.model, v);
        for (float x : p.model.coefficients().fixed) within(x, 1.0f);
        for (int l = 12; l < 20; ++l) within(p.model.ramp().target[l], 1.0f);
      }
    }
  }
}

TEST(DrivePedalModels, ThePedalCurvesMeetTheirFactsAndTheirSearchesSettle) {
  struct CurveCase {
    const char* name;
    const WST::TableBase* table;
    double first, last;
  };
  const WST::PedalStageTables& t = WST::pedalStageTables();
  const CurveCase curves[] = {
      {"TS9", &t.scorcher, -0.666199, 0.649353},
      {"Rat", &t.cat, -0.600719, 0.620545},
      {"MT2", &t.distortion, -0.784210, 0.783752},
      {"JackhammerOverdrive", &t.jackhammerOverdrive, -1.0, 1.0},
      {"JackhammerDistortion", &t.jackhammerDistortion, -1.0, 1.0},
  };
  for (const CurveCase& c : curves) {
    SCOPED_TRACE(c.name);
    const double* r = c.table->curve();
    EXPECT_NEAR(r[0], c.first, 1e-6);
    EXPECT_NEAR(r[255], c.last, 1e-6);
    for (int i = 1; i < 256; ++i) ASSERT_GE(r[i], r[i - 1]) << i;
  }
  const double* ts9 = t.scorcher.curve();
  EXPECT_EQ(ts9[128], 0.0);
  EXPECT_EQ(ts9[0], ts9[1]);
  EXPECT_EQ(ts9[254], ts9[255]);
  const WST::TableBase* const tables[] = {
      &t.scorcher, &t.demon, &t.cat, &t.distortion, &t.zone, &t.jackhammerDistortion, &t.jackhammerOverdrive};
  for (const WST::TableBase* table : tables) {
    EXPECT_TRUE(table->operatingPointSettled());
    EXPECT_LE(table->searchSteps(), 4u);
  }
  // The Scorcher's TS9 spans one input unit centred on zero: a zero input
  // lands on point 128 with fraction 0.
  EXPECT_EQ(t.scorcher.indexOffset(), 128);
  EXPECT_EQ(t.scorcher.fractionOffset(), 0.0f);
}

TEST(DrivePedalModels, TheTablesAreTheSharedOnesAndASecondInitialisationBuildsNone) {
  const WST::PedalStageTables& t = WST::pedalStageTables();
  Pedal<Demon> d;
  EXPECT_EQ(d.model.tableData(), t.demon.values());
  d.model.release();
  EXPECT_TRUE(d.model.initialize());
  EXPECT_EQ(d.model.tableData(), t.demon.values());
  Pedal<Distortion> s;
  s.model.release();
  ampora::test::ScopedAllocationCounter count;
  EXPECT_TRUE(s.model.initialize());
  EXPECT_EQ(count.allocations(), 0u);
  EXPECT_EQ(s.model.tableData(), t.distortion.values());
  // Copies share the table.
  const Distortion copy = s.model;
  EXPECT_EQ(copy.tableData(), s.model.tableData());
}

// ---------------------------------------------------------------------------
// Kernels

TEST(DrivePedalKernels, APedalAtFadeZeroOutputsItsInputExactly) {
  forEachModel([](auto tag, const char* name) {
    using M = decltype(tag);
    if constexpr (!std::is_same_v<M, Scorcher>) {
      SCOPED_TRACE(name);
      Pedal<M> p(88200.0f, false);
      setAll(p.model, 0.8f);
      const std::vector<float> x = noise(3 * kBlock, 0.7f);
      std::vector<float> l = x, r = x;
      float* io[2] = {l.data(), r.data()};
      p.model.process(io, io, int32_t(x.size()));
      for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(l[i], x[i]) << i;
    }
  });
}

TEST(DrivePedalKernels, ADriveBeyondTheTableFollowsTheEndSlopes) {
  const WST::TableBase* const tables[] = {&WST::pedalStageTables().scorcher, &WST::pedalStageTables().cat};
  for (const WST::TableBase* table : tables) {
    PedalClipper clipper;
    pedal::attach(clipper, *table);
    clipper.clear();
    const WST::StageLookup lookup = WST::StageLookup::of(*table);
    for (float drive : {400.0f, -400.0f, 1000.0f}) {
      float y = 0.0f;
      for (int i = 0; i < 8; ++i) y = clipper.clip(drive);
      EXPECT_NEAR(y, lookup.at(drive + lookup.fraction), 1e-3f * std::fabs(y) + 1e-5f) << drive;
    }
  }
  // The TS9 is flat at both ends; the Rat keeps rising beyond its top.
  const WST::StageLookup ts9 = WST::StageLookup::of(WST::pedalStageTables().scorcher);
  EXPECT_EQ(ts9.at(400.0f), ts9.at(1000.0f));
  const WST::StageLookup rat = WST::StageLookup::of(WST::pedalStageTables().cat);
  EXPECT_GT(rat.at(1000.0f), rat.at(400.0f));
}

TEST(DrivePedalKernels, ZeRavuGainsAtTheirKnobEnds) {
  const auto db = [](float g) { return 20.0f * std::log10(g); };
  Pedal<Zone> p(44100.0f, false);
  p.model.setParamVolume(0.0f);
  EXPECT_NEAR(db(p.model.ramp().target[Zone::kVolumeLane]), -45.5f, 0.01f);
  p.model.setParamVolume(1.0f);
  EXPECT_NEAR(db(p.model.ramp().target[Zone::kVolumeLane]), -5.5f, 0.01f);
  p.model.setParamBass(0.5f);
  EXPECT_NEAR(p.model.ramp().target[Zone::kBassLane], 0.0f, 1e-5f);
  p.model.setParamTreble(0.5f);
  EXPECT_NEAR(p.model.ramp().target[Zone::kTrebleLane], 0.0f, 1e-5f);
  p.model.setParamMid(0.5f);
  const float q = 0.529f * 0.5f + 0.225f;
  EXPECT_NEAR(db(p.model.ramp().target[Zone::kMidLane] / (2.0f - 2.0f * q) + 1.0f), 0.15f, 0.01f);
}

TEST(DrivePedalKernels, TheZeRavuClipperReachesTheOutputTwoFramesAfterItIsComputed) {
  Pedal<Zone> p(88200.0f);
  setAll(p.model, 0.5f);
  p.model.prepare(88200.0f, kBlock, 1);
  std::vector<float> x(16, 0.0f);
  x[0] = 0.5f;
  const std::vector<float> y = p.run(x, 16);
  // The impulse drives the clipper in frame 0; lane 2 takes the clipped
  // sample in frame 1, lane 3 in frame 2; only the dry part of the
  // crossfade (fade 1: none) could show earlier.
  EXPECT_EQ(y[0], 0.0f);
  EXPECT_EQ(y[1], 0.0f);
  EXPECT_NE(y[2], 0.0f);
}

TEST(DrivePedalKernels, OneFrameCallsEqualOneBlockAndNeverAllocate) {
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

// Knobs moved while a pedal is off are in place for its first block after
// activation: it plays as a pedal prepared with those knobs.
TEST(DrivePedalKernels, KnobsMovedWhileOffApplyFromTheFirstBlock) {
  forEachModel([](auto tag, const char* name) {
    using M = decltype(tag);
    SCOPED_TRACE(name);
    M moved;
    ASSERT_TRUE(moved.initialize());
    moved.prepare(88200.0f, kBlock, 1);
    {
      // A silent block and its steps, then off.
      moved.activate(false);
      std::vector<float> l(kBlock, 0.0f), r(kBlock, 0.0f);
      float* io[2] = {l.data(), r.data()};
      moved.process(io, io, kBlock);
      for (int b = 0; b < 3; ++b) moved.advanceBypassFade();
      moved.deactivate(false);
      moved.advanceBypassFade();
    }
    setAll(moved, 0.8f);
    M fresh;
    ASSERT_TRUE(fresh.initialize());
    setAll(fresh, 0.8f);
    fresh.prepare(88200.0f, kBlock, 1);
    const std::vector<float> x = noise(kBlock, 0.5f, 11);
    std::vector<float> a = x, ar = x, b = x, br = x;
    for (M* m : {&moved, &fresh}) m->activate(false);
    float* ioA[2] = {a.data(), ar.data()};
    float* ioB[2] = {b.data(), br.data()};
    moved.process(ioA, ioA, kBlock);
    fresh.process(ioB, ioB, kBlock);
    for (int32_t i = 0; i < kBlock; ++i) ASSERT_NEAR(a[size_t(i)], b[size_t(i)], 1e-5f) << i;
    moved.release();
    fresh.release();
  });
}
