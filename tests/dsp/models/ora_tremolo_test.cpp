#include "dsp/models/ora_tremolo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/base/lfo_lamp.h"
#include "dsp/coefficients/ora_tremolo_coefficients.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/lfo_model.h"

using VL::DSP::OraTremolo;

namespace {

constexpr int32_t kBlock = 128;

static_assert(VL::DSP::isImageCopyable<OraTremolo>, "the rack copies the tremolo as an image");

using Trem = ampora_test::LfoModel<OraTremolo, &OraTremolo::advanceBypassFade, &OraTremolo::displayLfoLamp>;

std::vector<float> dc(size_t n, float v = 1.0f) { return std::vector<float>(n, v); }

}  // namespace

// Its rates: the LFO models' rate table (lfo_models_test.cpp).
TEST(OraTremolo, SpeedsAndCoefficientsStayBelowTheirLimit) {
  Trem t;
  t.model->setParamRate(1.0f);
  EXPECT_NEAR(VL::DSP::oraTremoloSpeedFactor(0.0f), 32.0f, 1e-3f);
  EXPECT_NEAR(VL::DSP::oraTremoloSpeedFactor(1.0f), 0.1324f, 1e-4f);
  // Up 0 at the fastest rate would pass 150 Hz: capped.
  t.model->setParamUp(0.0f);
  EXPECT_FLOAT_EQ(t.model->kernelState().rise, 150.0f * 6.283f / 44100.0f);
  EXPECT_LE(t.model->kernelState().fall, t.model->coefficientLimit());
}

TEST(OraTremolo, IntensityZeroAndBypassPassTheInputExactly) {
  {
    Trem t;
    t.model->setParamIntens(0.0f);
    t.model->setParamUp(0.0f);
    std::vector<float> l = dc(44100, 0.25f), r = dc(44100, -0.5f);
    t.run(l, r);
    // After the ramps and the first approach of g to 1.
    for (size_t i = 22050; i < 44032; ++i) {
      ASSERT_NEAR(l[i], 0.25f, 1e-5f) << i;
      ASSERT_NEAR(r[i], -0.5f, 1e-5f) << i;
    }
  }
  Trem off(44100.0f, false);
  off.model->setParamIntens(1.0f);
  std::vector<float> l = dc(4096, 0.3f), r = dc(4096, 0.7f);
  off.run(l, r);
  float* in[] = {l.data(), r.data()};
  off.model->process(in, in, kBlock);  // even when called while off
  for (size_t i = 0; i < l.size(); ++i) {
    ASSERT_EQ(l[i], 0.3f);
    ASSERT_EQ(r[i], 0.7f);
  }
}

TEST(OraTremolo, WidthSetsTheShareOfEachCycleAtFullLevel) {
  struct Case {
    float width;
    double share;
  };
  for (const Case c : {Case{0.0f, 0.9}, Case{0.5f, 0.5}, Case{1.0f, 0.1}}) {
    SCOPED_TRACE(c.width);
    Trem t;
    t.model->setParamRate(0.5f);  // about 2 Hz
    t.model->setParamIntens(1.0f);
    t.model->setParamUp(0.0f);
    t.model->setParamDown(0.0f);
    t.model->setParamWidth(c.width);
    const size_t n = size_t(44100 * 4);
    std::vector<float> l = dc(n), r = dc(n);
    t.run(l, r);
    const size_t start = 44100;
    size_t high = 0;
    for (size_t i = start; i < n; ++i) high += r[i] > 0.5f ? 1 : 0;
    EXPECT_NEAR(double(high) / double(n - start), c.share, 0.02);
  }
}

TEST(OraTremolo, PanMirrorsTheGainOntoTheLeftSide) {
  Trem t;
  t.model->setParamIntens(1.0f);
  t.model->setParamStereo(true);
  t.model->setParamRate(0.0f);
  t.model->setParamUp(0.0f);
  t.model->setParamDown(0.0f);
  std::vector<float> l = dc(128 * 1400), r = dc(128 * 1400);
  t.run(l, r);
  bool sawRightFull = false, sawLeftFull = false;
  for (size_t i = 4096; i < l.size(); ++i) {
    ASSERT_NEAR(l[i] + r[i], 1.0f, 1e-5f) << i;
    if (r[i] > 0.9999f && l[i] < 1e-4f) sawRightFull = true;
    if (l[i] > 0.9999f && r[i] < 1e-4f) sawLeftFull = true;
  }
  EXPECT_TRUE(sawRightFull);
  EXPECT_TRUE(sawLeftFull);
}

TEST(OraTremolo, TheLampBlinksAtSlowRatesFlickersAtFastOnesAndIsDarkWhenOff) {
  Trem slow;
  slow.model->setParamRate(0.0f);
  std::vector<float> l = dc(44100 * 5), r = dc(44100 * 5), lamps;
  slow.run(l, r, &lamps);
  float lo = 1.0f, hi = 0.0f;
  for (float v : lamps) lo = std::min(lo, v), hi = std::max(hi, v);
  EXPECT_FLOAT_EQ(lo, 0.0f);
  EXPECT_FLOAT_EQ(hi, 1.0f);

  Trem fast;
  fast.model->setParamRate(1.0f);
  lamps.clear();
  fast.run(l, r, &lamps);
  for (float v : lamps) ASSERT_NEAR(v, 0.65f, 0.65f / 16.35f + 1e-6f);

  Trem off(44100.0f, false);
  lamps.clear();
  off.run(l, r, &lamps);
  for (float v : lamps) ASSERT_EQ(v, 0.0f);
  EXPECT_EQ(VL::DSP::lfoLamp(true, 0.5, 2.0), float(0.35 / 2.0 + 0.65));
}

TEST(OraTremolo, SyncedRatesFollowTheTempoAndBadTemposNeverReachTheLfo) {
  Trem t;
  t.model->tempoChanged(120.0);
  t.model->setParamTempoSync(true);
  t.model->setParamRate(0.5f);
  const double at120 = t.model->rateHz();
  t.model->tempoChanged(60.0);
  EXPECT_NEAR(t.model->rateHz(), at120 / 2.0, 1e-9);
  for (double bad : {0.0, -10.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    t.model->tempoChanged(bad);
    EXPECT_NEAR(t.model->rateHz(), at120 / 2.0, 1e-9) << bad;
  }
}

TEST(OraTremolo, BadValuesLeaveFiniteOutputAndNanIsIgnored) {
  Trem t;
  t.model->setParamRate(0.25f);
  const double hz = t.model->rateHz();
  const float nan = std::nanf("");
  t.model->setParamRate(nan);
  EXPECT_EQ(t.model->rateHz(), hz);
  const float inf = std::numeric_limits<float>::infinity();
  for (float v : {nan, inf, -inf, -1.0f, 2.0f}) {
    t.model->setParamRate(v);
    t.model->setParamUp(v);
    t.model->setParamDown(v);
    t.model->setParamIntens(v);
    t.model->setParamWidth(v);
    t.model->setRateHz(double(v));
    std::vector<float> l = dc(4096), r = dc(4096);
    t.run(l, r);
    for (size_t i = 0; i < l.size(); ++i) ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << v;
  }
}

TEST(OraTremolo, SettersProcessingAndLampsNeverAllocate) {
  Trem t;
  std::vector<float> l = dc(2048), r = dc(2048);
  ampora::test::ScopedAllocationCounter counter;
  t.model->setParamTempoSync(true);
  t.model->tempoChanged(97.0);
  t.model->positionChanged(3.5, true);
  t.model->setParamRate(0.7f);
  t.model->setParamUp(0.2f);
  t.model->setParamDown(0.8f);
  t.model->setParamIntens(0.6f);
  t.model->setParamWidth(0.3f);
  t.model->setParamStereo(true);
  t.run(l, r);
  (void)t.model->displayLfoLamp();
  EXPECT_EQ(ampora::test::AllocationCounter::allocations(), 0u);
}
