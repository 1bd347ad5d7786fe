#include "dsp/models/flanger_tc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/base/octave_grid.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/lfo_model.h"

using VL::DSP::FlangerTC;

namespace {

constexpr int32_t kBlock = 128;

static_assert(VL::DSP::isImageCopyable<FlangerTC>, "the rack copies the flanger as an image");

using Flanger = ampora_test::LfoModel<FlangerTC, &FlangerTC::advanceBlock, &FlangerTC::getLFOLamp>;

float positionOf(double hz) { return float(std::log(hz * 10.0) / std::log(100.0)); }

}  // namespace

TEST(FlangerTC, FreeRatesTheOctaveGridAndTheModeLimits) {
  EXPECT_NEAR(FlangerTC::freeRateHz(0.0f), 0.1, 1e-9);
  EXPECT_NEAR(FlangerTC::freeRateHz(0.5f), 1.0, 1e-9);
  EXPECT_NEAR(FlangerTC::freeRateHz(1.0f), 10.0, 1e-7);
  EXPECT_NEAR(VL::DSP::octaveGridRateHz(1.5), 1.5, 1e-4);
  EXPECT_NEAR(VL::DSP::octaveGridRateHz(1.2), 4.0 / 3.0, 1e-4);
  EXPECT_NEAR(VL::DSP::octaveGridRateHz(2.0), 2.0, 1e-4);
  EXPECT_EQ(VL::DSP::octaveGridRateHz(std::nan("")), 0.0);

  Flanger f;
  f.model->setMode(1);
  f.model->prepare(44100.0f, kBlock, 1);  // applies at once while not running
  f.model->tempoChanged(120.0);
  f.model->setSync(1);
  f.model->setLFORate(positionOf(1.2));
  EXPECT_NEAR(f.model->effectiveRateHz(), 4.0 / 3.0, 1e-4);
  f.model->tempoChanged(60.0);
  EXPECT_NEAR(f.model->effectiveRateHz(), 2.0 / 3.0, 1e-4);
  for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) f.model->tempoChanged(bad);
  EXPECT_NEAR(f.model->effectiveRateHz(), 2.0 / 3.0, 1e-4);
  // A new sample rate keeps the rate in Hz.
  f.model->prepare(176400.0f, kBlock, 1);
  EXPECT_NEAR(f.model->kernelState().increment * 176400.0, 2.0 / 3.0, 1e-4);

  // Never above 3.28 Hz in mode 0, 2 Hz in modes 1 and 2, synced or not.
  struct Case {
    int32_t mode;
    int32_t sync;
    double limit;
  };
  for (const Case c : {Case{0, 0, 3.28}, Case{0, 1, 3.28}, Case{1, 0, 2.0}, Case{2, 1, 2.0}}) {
    Flanger g(44100.0f, false);
    g.model->setMode(c.mode);
    g.model->tempoChanged(240.0);
    g.model->setSync(c.sync);
    g.model->setLFORate(1.0f);
    EXPECT_NEAR(g.model->lfoRateHz(), c.limit, 1e-9) << c.mode << " " << c.sync;
    EXPECT_NEAR(g.model->kernelState().increment * 44100.0, c.limit, 1e-9);
  }
}

TEST(FlangerTC, ModesSetBaseDelayAndSweepWidthAndDelaysStayInsideTheLine) {
  struct Case {
    int32_t mode;
    float base;
    float factor;
  };
  for (const Case c : {Case{0, 0.0044f, 1.2f}, Case{1, 0.00139f, 2.8f}, Case{2, 0.00139f, 4.5f}}) {
    Flanger f(44100.0f, false);
    f.model->setMode(c.mode);
    f.model->setWidth(0.5f);
    EXPECT_EQ(f.model->mode(), c.mode);
    EXPECT_FLOAT_EQ(f.model->baseDelaySeconds(), c.base);
    EXPECT_FLOAT_EQ(f.model->sweepWidth(), c.factor * 0.25f);
  }
  for (float rate : {44100.0f, 192000.0f}) {
    Flanger f(rate);
    const auto& s = f.model->kernelState();
    EXPECT_EQ(s.length, int32_t(std::lround(0.05 * rate)) + 10);
    EXPECT_EQ(VL::DSP::flangerTCDelay(s, -10.0f), 1.0f);
    EXPECT_EQ(VL::DSP::flangerTCDelay(s, 1e6f), s.maxDelay);
    EXPECT_LE(s.maxDelay + 3.0f, float(s.length));
  }
}

TEST(FlangerTC, AModeChangeFadesTheWetPathOutSwitchesAndFadesIn) {
  Flanger f;
  std::vector<float> l(kBlock * 40, 0.1f), r = l;
  f.run(l, r);
  ASSERT_EQ(f.model->mode(), 2);
  const float wet = f.model->ramp().current[FlangerTC::kMixLane];
  EXPECT_FLOAT_EQ(wet, 0.425f);
  f.model->setMode(0);
  EXPECT_EQ(f.model->mode(), 2) << "not before the fade-out";
  bool switched = false;
  for (int b = 0; b < 40; ++b) {
    std::vector<float> a(kBlock, 0.1f), c(kBlock, 0.1f);
    f.model->advanceBlock();
    if (!switched && f.model->mode() == 0) {
      switched = true;
      EXPECT_LE(std::fabs(f.model->ramp().current[FlangerTC::kMixLane]), 1e-3f * wet);
    }
    float* in[] = {a.data(), c.data()};
    f.model->process(in, in, kBlock);
  }
  EXPECT_TRUE(switched);
  EXPECT_FLOAT_EQ(f.model->ramp().current[FlangerTC::kMixLane], 0.5f);
  EXPECT_FLOAT_EQ(f.model->baseDelaySeconds(), 0.0044f);
}

TEST(FlangerTC, TheLampFollowsTheSquareAndBypassPassesTheInput) {
  Flanger f;
  f.model->setLFORate(0.0f);
  std::vector<float> l(44100 * 12 / kBlock * kBlock, 0.1f), r = l, lamps;
  f.run(l, r, &lamps);
  float lo = 1.0f, hi = 0.0f;
  for (float v : lamps) lo = std::min(lo, v), hi = std::max(hi, v);
  EXPECT_FLOAT_EQ(lo, 0.0f);
  EXPECT_FLOAT_EQ(hi, 1.0f);

  Flanger off(44100.0f, false);
  std::vector<float> a(4096, 0.3f), b(4096, -0.2f);
  lamps.clear();
  off.run(a, b, &lamps);
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i], 0.3f);
    ASSERT_EQ(b[i], -0.2f);
  }
  for (float v : lamps) ASSERT_EQ(v, 0.0f);
}

TEST(FlangerTC, BadValuesLeaveFiniteOutputAndNothingAllocates) {
  Flanger f;
  f.model->setLFORate(0.25f);
  const double hz = f.model->effectiveRateHz();
  f.model->setLFORate(std::nanf(""));
  EXPECT_EQ(f.model->effectiveRateHz(), hz);
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> l(4096, 0.5f), r(4096, -0.5f);
  ampora::test::ScopedAllocationCounter counter;
  for (float v : {std::nanf(""), inf, -inf, -1.0f, 2.0f}) {
    f.model->setLFORate(v);
    f.model->setWidth(v);
    f.model->setIntensity(v);
    f.model->setMode(int32_t(v == v && std::isfinite(v) ? v : 7));
    f.model->setStereo(1);
    f.model->setSync(1);
    f.model->positionChanged(double(v), true);
    f.run(l, r);
    for (size_t i = 0; i < l.size(); ++i) ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << v;
  }
  EXPECT_EQ(ampora::test::AllocationCounter::allocations(), 0u);
}
