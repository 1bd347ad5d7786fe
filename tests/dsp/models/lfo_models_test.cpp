// The LFO models: their rates in one table (the phasers, "Vodarazu Zeve",
// "Tremolo"), the two phasers ("Dadeza Dedi", PhaserMXR, through its notch
// setter; "Voduzi Vevove", OraPhaserBT, through its component setters) and
// every model's lamp read while the audio thread plays.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <initializer_list>
#include <atomic>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "dsp/coefficients/ora_phaser_bt_coefficients.h"
#include "dsp/models/flange_mistress.h"
#include "dsp/models/flanger_tc.h"
#include "dsp/models/ora_phaser_bt.h"
#include "dsp/models/ora_tremolo.h"
#include "dsp/models/phaser_mxr.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/lfo_model.h"

namespace {

using VL::DSP::OraPhaserBT;
using VL::DSP::PhaserMXR;

// The component halves' setters, as the bindings reach them.
struct Mxr : PhaserMXR {
  using PhaserMXR::requestNotches;
};
struct Bt : OraPhaserBT {
  using OraPhaserBT::requestSections;
  using OraPhaserBT::setColourStrengthIndex;
  using OraPhaserBT::setSpread;
};

static_assert(VL::DSP::isImageCopyable<PhaserMXR> && VL::DSP::isImageCopyable<OraPhaserBT>,
              "the rack copies the phasers as images");

using MxrUnit = ampora_test::LfoModel<Mxr, &Mxr::advanceBypassFade, &Mxr::displayLfoLamp>;
using BtUnit = ampora_test::LfoModel<Bt, &Bt::advanceBypassFade, &Bt::getLFOLamp>;

std::vector<float> tone(size_t n, float hz, float rate = 44100.0f) {
  std::vector<float> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = 0.3f * std::sin(6.2831853f * hz * float(i) / rate);
  return x;
}

}  // namespace

// A model of type M initialised and prepared at `fs` (or only initialised
// for fs 0), its Rate control as a function.
template <class M>
struct RateProbe {
  explicit RateProbe(float fs = 44100.0f) {
    model->initialize();
    if (fs > 0.0f) model->prepare(fs, 128, 1);
  }
  double operator()(float x) {
    model->setParamRate(x);
    return model->rateHz();
  }
  std::shared_ptr<M> model = std::make_shared<M>();
};

TEST(LfoModels, RatesFollowTheirCurvesAndKeepTheirHertzAcrossSampleRates) {
  using VL::DSP::FlangeMistress;
  using VL::DSP::OraTremolo;
  struct Case {
    const char* model;
    std::function<double(float)> rate;
    float x;
    double hz;
  };
  const Case cases[] = {
      {"Dadeza Dedi", RateProbe<Mxr>(), 0.0f, 1.0 / 30.0},
      {"Dadeza Dedi", RateProbe<Mxr>(), 0.1f, 1.0 / 7.0},
      {"Dadeza Dedi", RateProbe<Mxr>(), 0.4f, 1.0 / 1.1},
      {"Dadeza Dedi", RateProbe<Mxr>(), 1.0f, 1.0 / 0.1025},
      {"Voduzi Vevove", RateProbe<Bt>(), 0.0f, 0.01},
      {"Voduzi Vevove", RateProbe<Bt>(), 1.0f, 10.0},
      {"Vodarazu Zeve", RateProbe<FlangeMistress>(), 0.0f, 0.028500177},
      {"Vodarazu Zeve", RateProbe<FlangeMistress>(), 0.5f, 1.0 / (0.0875 + 0.0625 * (1.0 / 0.028500177 - 0.0875))},
      {"Vodarazu Zeve", RateProbe<FlangeMistress>(), 1.0f, 11.428572},
      {"Tremolo", RateProbe<OraTremolo>(), 0.0f, 0.2554937},
      {"Tremolo", RateProbe<OraTremolo>(), 1.0f, 16.351597},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.rate(c.x), c.hz, c.hz * 1e-5) << c.model << " " << c.x;
  // The "Dadeza Dedi" curve is continuous at both joints.
  for (double joint : {0.1, 0.4})
    EXPECT_NEAR(PhaserMXR::freeRateHz(joint - 1e-7), PhaserMXR::freeRateHz(joint), 1e-5) << joint;

  // A Rate set before the first prepare, then two sample rates: the rate
  // in Hz is the curve's, and the phase step follows the sample rate.
  struct Kept {
    const char* model;
    std::function<void(float)> prepare;
    std::function<double()> hz;
    std::function<double()> increment;
    double expected;
  };
  const auto kept = [](const char* name, auto probe, double expected) {
    auto m = probe.model;
    m->setParamRate(0.7f);
    return Kept{name, [m](float fs) { m->prepare(fs, 128, 1); }, [m] { return m->rateHz(); },
                [m] { return m->lfo().phaseIncrement(); }, expected};
  };
  for (const Kept& k :
       {kept("Dadeza Dedi", RateProbe<Mxr>(0.0f), 1.0 / (1.765 - 1.6625 * 0.7)),
        kept("Voduzi Vevove", RateProbe<Bt>(0.0f), 0.01 * std::pow(1000.0, 0.7)),
        kept("Vodarazu Zeve", RateProbe<FlangeMistress>(0.0f),
             1.0 / (0.0875 + std::pow(0.3, 4.0) * (1.0 / 0.028500177 - 0.0875))),
        kept("Tremolo", RateProbe<OraTremolo>(0.0f), 0.2554937 * std::pow(16.351597 / 0.2554937, 0.7))}) {
    for (float fs : {44100.0f, 176400.0f}) {
      k.prepare(fs);
      EXPECT_NEAR(k.hz(), k.expected, k.expected * 1e-4) << k.model << " " << fs;
      EXPECT_NEAR(k.increment(), 2.0 * k.hz() / fs, 1e-12) << k.model << " " << fs;
    }
  }
}

TEST(Phasers, TheFeedbackNetworkStaysInsideItsLimitsAndClosesTheLoop) {
  BtUnit u;
  for (bool colour : {false, true})
    for (bool invert : {false, true})
      for (int strength = -1; strength <= 4; ++strength) {
        u.model->setParamColor(colour);
        u.model->setParamInvert(invert);
        u.model->setColourStrengthIndex(strength);
        const float f = u.model->pendingFeedback();
        EXPECT_LE(std::fabs(f), 0.85f);
        if (!colour) {
          EXPECT_EQ(f, 0.0f);
        } else {
          EXPECT_EQ(f < 0.0f, invert);
        }
      }
  // F = 0: every root maps to -1 and m = 1, so each section is (p + 1)^2.
  const VL::DSP::PhaserBtNetwork flat = VL::DSP::phaserBtNetwork(0.0, 5, 44100.0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(flat.c[i][0], 1.0);
    EXPECT_DOUBLE_EQ(flat.c[i][1], -2.0);
    EXPECT_DOUBLE_EQ(flat.c[i][2], 1.0);
  }
  EXPECT_FLOAT_EQ(flat.gain, 1.0f);
  // The colour section is flat at F = 0.
  EXPECT_NEAR(flat.colourB[0] + flat.colourB[1] + flat.colourB[2], 1.0 - flat.colourA[0] - flat.colourA[1], 1e-9);
  // The sections multiply out to (1 + p)^2N - F (1 - p)^2N at a few points.
  for (double f : {-0.85, -0.4, 0.3, 0.74, 0.85})
    for (int n = 1; n <= 5; ++n) {
      const VL::DSP::PhaserBtNetwork net = VL::DSP::phaserBtNetwork(f, n, 44100.0);
      for (std::complex<double> p : {std::complex<double>(0.3, 0.0), std::complex<double>(0.0, 1.7)}) {
        std::complex<double> product = 1.0;
        for (int i = 0; i < n; ++i) product *= net.c[i][0] * p * p - net.c[i][1] * p + net.c[i][2];
        const std::complex<double> loop = std::pow(1.0 + p, 2 * n) - f * std::pow(1.0 - p, 2 * n);
        EXPECT_NEAR(std::abs(product - loop), 0.0, 1e-9 * std::abs(loop)) << f << " " << n;
      }
    }
}

TEST(Phasers, NotchAndColourChangesSwitchOnlyUnderASilentWetPath) {
  // Dadeza Dedi: the count switches when the wet lane has landed on 0.
  MxrUnit m;
  m.model->setParamDryWet(1.0f);
  std::vector<float> l = tone(44100, 440.0f), r = l;
  int32_t applied = m.model->appliedNotches();
  float worst = 0.0f;
  int switches = 0;
  int block = 0;
  m.run(l, r, nullptr, [&] {
    if (++block % 40 == 5) m.model->requestNotches(2 + block % 7);
    if (m.model->appliedNotches() != applied) {
      ++switches;
      applied = m.model->appliedNotches();
      worst = std::max(worst, std::fabs(m.model->ramp().current[PhaserMXR::kWetLane]));
    }
  });
  EXPECT_GE(switches, 5);
  EXPECT_LE(worst, 1e-3f);
  // An odd count flips the feedback and the wet path; the same count again
  // changes nothing.
  std::vector<float> settle(44100 / 4, 0.0f), s2 = settle;
  m.model->requestNotches(4);
  m.run(settle, s2);
  const float wet = m.model->ramp().current[PhaserMXR::kWetLane];
  const float fb = m.model->ramp().current[PhaserMXR::kFeedbackLane];
  m.model->requestNotches(5);
  m.run(settle, s2);
  EXPECT_EQ(m.model->appliedNotches(), 5);
  EXPECT_FLOAT_EQ(m.model->ramp().current[PhaserMXR::kWetLane], -wet);
  EXPECT_FLOAT_EQ(m.model->ramp().current[PhaserMXR::kFeedbackLane], -fb);
  m.model->requestNotches(5);
  EXPECT_FALSE(m.model->notchChangePending());
  EXPECT_FALSE(m.model->ramp().pending);
  // While off a count applies at once.
  MxrUnit off(44100.0f, false);
  off.model->requestNotches(7);
  EXPECT_EQ(off.model->appliedNotches(), 7);

  // Voduzi Vevove: a colour or section change redesigns under a silent wet
  // path; the same feedback twice causes no fade.
  BtUnit b;
  b.model->setParamDryWet(1.0f);
  std::vector<float> bl = tone(44100, 440.0f), br = bl;
  int designs = 0;
  float bworst = 0.0f;
  int32_t sections = b.model->sections();
  float feedback = b.model->feedback();
  block = 0;
  b.run(bl, br, nullptr, [&] {
    ++block;
    if (block % 40 == 5) b.model->setParamColor(block % 80 == 5);
    if (block % 40 == 25) b.model->requestSections(1 + block % 5);
    if (b.model->sections() != sections || b.model->feedback() != feedback) {
      ++designs;
      sections = b.model->sections();
      feedback = b.model->feedback();
      bworst = std::max(bworst, std::fabs(b.model->ramp().current[OraPhaserBT::kWetLane]));
    }
  });
  EXPECT_GE(designs, 5);
  EXPECT_LE(bworst, 1e-3f);
  b.model->setParamInvert(false);
  EXPECT_FALSE(b.model->redesignPending());
  b.model->requestSections(b.model->sections());
  EXPECT_FALSE(b.model->redesignPending());
}

TEST(Phasers, BypassPassesTheInputAndTheLampsBlink) {
  MxrUnit mOff(44100.0f, false);
  BtUnit bOff(44100.0f, false);
  std::vector<float> a(4096, 0.3f), b(4096, -0.2f), c = a, d = b;
  mOff.run(a, b);
  bOff.run(c, d);
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i], 0.3f);
    ASSERT_EQ(b[i], -0.2f);
    ASSERT_EQ(c[i], 0.3f);
    ASSERT_EQ(d[i], -0.2f);
  }
  MxrUnit m;
  m.model->setParamRate(0.4f);  // 1.1 s
  BtUnit bt;
  bt.model->setParamRate(0.2f);  // 0.04 Hz
  for (const auto& range : {m.lampRange(2.5), bt.lampRange(30.0)}) {
    EXPECT_FLOAT_EQ(range.first, 0.0f);
    EXPECT_FLOAT_EQ(range.second, 1.0f);
  }
  m.model->setParamRate(1.0f);  // 9.76 Hz
  const auto fast = m.lampRange(1.0);
  EXPECT_NEAR(fast.first, 0.65f, 0.07f);
  EXPECT_NEAR(fast.second, 0.65f, 0.04f);
}

TEST(Phasers, EverySettingPlaysFiniteAndBounded) {
  // Strongest feedback, most sections, the widest sweeps, both ends of
  // the rate: the output stays finite and bounded.
  BtUnit b;
  b.model->setParamColor(true);
  b.model->setColourStrengthIndex(3);
  b.model->requestSections(5);
  b.model->setParamDryWet(1.0f);
  MxrUnit m;
  m.model->setParamColor(1.0f);
  m.model->setParamDepth(1.0f);
  m.model->setParamDryWet(1.0f);
  for (float fs : {44100.0f, 192000.0f})
    for (float edge : {0.0f, 1.0f}) {
      b.model->prepare(fs, 128, 1);
      m.model->prepare(fs, 128, 1);
      b.model->setParamFreq1(edge);
      b.model->setParamFreq2(edge);
      b.model->setParamRate(edge);
      m.model->setParamFrequency(edge);
      m.model->setParamRate(edge);
      for (int32_t notches : {2, 8}) {
        m.model->requestNotches(notches);
        std::vector<float> l = tone(size_t(fs) / 2, 97.0f, fs), r = tone(size_t(fs) / 2, 3000.0f, fs);
        std::vector<float> l2 = l, r2 = r;
        b.run(l, r);
        m.run(l2, r2);
        for (size_t i = 0; i < l.size(); ++i) {
          ASSERT_LT(std::fabs(l[i]) + std::fabs(r[i]), 10.0f) << fs << " " << edge << " " << i;
          ASSERT_LT(std::fabs(l2[i]) + std::fabs(r2[i]), 10.0f) << fs << " " << edge << " " << i;
        }
      }
    }
}

TEST(Phasers, BadValuesLeaveFiniteOutputNanIsIgnoredAndNothingAllocates) {
  MxrUnit m;
  BtUnit b;
  m.model->setParamRate(0.25f);
  b.model->setParamRate(0.25f);
  const double mHz = m.model->rateHz(), bHz = b.model->rateHz();
  const float nan = std::nanf("");
  m.model->setParamRate(nan);
  b.model->setParamRate(nan);
  EXPECT_EQ(m.model->rateHz(), mHz);
  EXPECT_EQ(b.model->rateHz(), bHz);
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> l(4096, 0.5f), r(4096, -0.5f), l2 = l, r2 = r;
  ampora::test::ScopedAllocationCounter counter;
  for (float v : {nan, inf, -inf, -1.0f, 2.0f}) {
    for (auto setter : std::initializer_list<void (PhaserMXR::*)(float) noexcept>{
             &PhaserMXR::setParamRate, &PhaserMXR::setParamDepth, &PhaserMXR::setParamFrequency,
             &PhaserMXR::setParamDryWet, &PhaserMXR::setParamColor, &PhaserMXR::setParamRotate})
      ((*m.model).*setter)(v);
    for (auto setter : std::initializer_list<void (OraPhaserBT::*)(float) noexcept>{
             &OraPhaserBT::setParamRate, &OraPhaserBT::setParamDryWet, &OraPhaserBT::setParamFreq1,
             &OraPhaserBT::setParamFreq2})
      ((*b.model).*setter)(v);
    b.model->setSpread(v);
    m.model->requestNotches(int32_t(v * 100.0f));
    b.model->requestSections(int32_t(v * 100.0f));
    b.model->setColourStrengthIndex(int32_t(v * 100.0f));
    for (VL::DSP::EffectBase* e :
         {static_cast<VL::DSP::EffectBase*>(m.model.get()), static_cast<VL::DSP::EffectBase*>(b.model.get())}) {
      e->tempoChanged(double(v));
      e->positionChanged(double(v), true);
    }
    m.model->setRateHz(double(v));
    b.model->setRateHz(double(v));
    m.run(l, r);
    b.run(l2, r2);
    for (size_t i = 0; i < l.size(); ++i)
      ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i]) && std::isfinite(l2[i]) && std::isfinite(r2[i])) << v;
  }
  EXPECT_EQ(ampora::test::AllocationCounter::allocations(), 0u);
}

// The editor polls the lamps while the audio thread runs the blocks: every
// LFO model's lamp is read on a second thread during processing (the
// ThreadSanitizer build checks this).
TEST(LfoLamps, AreReadWhileTheAudioThreadProcesses) {
  using VL::DSP::FlangeMistress;
  using VL::DSP::FlangerTC;
  using VL::DSP::OraTremolo;
  MxrUnit mxr;
  BtUnit bt;
  ampora_test::LfoModel<FlangeMistress, &FlangeMistress::advanceBypassFade, &FlangeMistress::displayLfoLamp> flange;
  ampora_test::LfoModel<FlangerTC, &FlangerTC::advanceBlock, &FlangerTC::getLFOLamp> flanger;
  ampora_test::LfoModel<OraTremolo, &OraTremolo::advanceBypassFade, &OraTremolo::displayLfoLamp> tremolo;
  mxr.model->setParamRate(1.0f);
  bt.model->setParamRate(1.0f);
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  float seen = 0.0f;
  std::thread editor([&] {
    while (!done.load()) {
      seen = std::max({seen, mxr.model->displayLfoLamp(), bt.model->getLFOLamp(), flange.model->displayLfoLamp(),
                       flanger.model->getLFOLamp(), tremolo.model->displayLfoLamp()});
      reads.fetch_add(1);
      std::this_thread::yield();
    }
  });
  // The audio thread plays on until the editor has polled a while.
  for (int round = 0; round < 400 && reads.load() < 1000; ++round) {
    std::vector<float> l = tone(4096, 220.0f), r = l;
    mxr.run(l, r);
    bt.run(l, r);
    flange.run(l, r);
    flanger.run(l, r);
    tremolo.run(l, r);
  }
  done.store(true);
  editor.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_LE(seen, 1.0f);
}
