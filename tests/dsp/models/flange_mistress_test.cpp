#include "dsp/models/flange_mistress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "tests/support/alloc_counter.h"
#include "tests/support/lfo_model.h"

using VL::DSP::FlangeMistress;

namespace {

constexpr int32_t kBlock = 128;

static_assert(VL::DSP::isImageCopyable<FlangeMistress>, "the rack copies the flanger as an image");

using Flanger =
    ampora_test::LfoModel<FlangeMistress, &FlangeMistress::advanceBypassFade, &FlangeMistress::displayLfoLamp>;

}  // namespace

// Its rates: the LFO models' rate table (lfo_models_test.cpp).

TEST(FlangeMistress, LinesAndDelaysFollowTheSampleRateAndTheMode) {
  struct Case {
    float rate;
    int32_t length;
  };
  for (const Case c : {Case{44100.0f, 512}, Case{48000.0f, 512}, Case{88200.0f, 1024}, Case{96000.0f, 1024},
                       Case{176400.0f, 2048}, Case{192000.0f, 2048}}) {
    SCOPED_TRACE(c.rate);
    Flanger f(c.rate);
    EXPECT_EQ(f.model->lineLength(), c.length);
    const double ms = 1000.0 / double(c.rate);
    f.model->setParamStatic(true);
    f.model->setParamDepth(0.0f);
    EXPECT_NEAR(f.model->kernelState().base[0] * ms, 0.464, 0.001);
    f.model->setParamDepth(1.0f);
    EXPECT_NEAR(f.model->kernelState().base[0] * ms, 7.739, 0.001);
    EXPECT_EQ(f.model->kernelState().span, 0.0f);
    f.model->setParamStatic(false);
    EXPECT_NEAR(f.model->kernelState().base[1] * ms, 4.849, 0.001);
    // The longest sweep stays inside the line.
    EXPECT_LT(f.model->kernelState().base[0] + 0.5f * f.model->kernelState().span, float(c.length - 1));
    f.model->setParamDepth(0.0f);
    EXPECT_NEAR(f.model->kernelState().base[1] * ms, 1.793, 0.001);
  }
}

TEST(FlangeMistress, StaticModeDelaysByTheBaseAndShowsADarkLamp) {
  Flanger f;
  f.model->setParamStatic(true);
  f.model->setParamDepth(0.5f);
  f.model->setParamDryWet(1.0f);
  f.model->setParamColor(0.0f);
  f.model->prepare(44100.0f, kBlock, 1);
  f.model->activate(false);
  const float base = f.model->kernelState().base[0];
  // An impulse after the line has settled comes out base samples later.
  std::vector<float> l(kBlock * 40, 0.0f), r(kBlock * 40, 0.0f), lamps;
  l[kBlock * 20] = 1.0f;
  f.run(l, r, &lamps);
  size_t peak = 0;
  for (size_t i = 0; i < l.size(); ++i)
    if (std::fabs(l[i]) > std::fabs(l[peak])) peak = i;
  EXPECT_NEAR(double(peak) - double(kBlock * 20), double(base), 1.0);
  for (float v : lamps) ASSERT_EQ(v, 0.0f);
}

TEST(FlangeMistress, TheSweepingLampBlinksAndBypassPassesTheInput) {
  Flanger f;
  f.model->setParamRate(0.0f);
  std::vector<float> l(44100 * 40 / kBlock * kBlock, 0.1f), r = l, lamps;
  f.run(l, r, &lamps);
  float lo = 1.0f, hi = 0.0f;
  for (float v : lamps) lo = std::min(lo, v), hi = std::max(hi, v);
  EXPECT_FLOAT_EQ(lo, 0.0f);
  EXPECT_FLOAT_EQ(hi, 1.0f);

  Flanger off(44100.0f, false);
  std::vector<float> a(4096, 0.3f), b(4096, -0.2f);
  off.run(a, b, &lamps);
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i], 0.3f);
    ASSERT_EQ(b[i], -0.2f);
  }
}

TEST(FlangeMistress, BadValuesLeaveFiniteOutputNanIsIgnoredAndNothingAllocates) {
  Flanger f;
  f.model->setParamRate(0.25f);
  const double hz = f.model->rateHz();
  const float nan = std::nanf("");
  f.model->setParamRate(nan);
  EXPECT_EQ(f.model->rateHz(), hz);
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> l(4096, 0.5f), r(4096, -0.5f);
  ampora::test::ScopedAllocationCounter counter;
  for (float v : {nan, inf, -inf, -1.0f, 2.0f}) {
    f.model->setParamRate(v);
    f.model->setParamDepth(v);
    f.model->setParamDryWet(v);
    f.model->setParamColor(v);
    f.model->setParamRotate(v);
    f.model->setRateHz(double(v));
    f.model->tempoChanged(double(v));
    f.model->positionChanged(double(v), true);
    f.run(l, r);
    for (size_t i = 0; i < l.size(); ++i) ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << v;
  }
  EXPECT_EQ(ampora::test::AllocationCounter::allocations(), 0u);
}
