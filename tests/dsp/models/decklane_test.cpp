#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/models/dk3_delay.h"
#include "dsp/models/dk3_reverb.h"
#include "tests/support/alloc_counter.h"

using VL::DSP::DK3Delay;
using VL::DSP::DK3Reverb;

namespace {

constexpr int32_t kBlock = 128;

template <class M>
std::unique_ptr<M> made(float rate = 88200.0f) {
  auto m = std::make_unique<M>();
  m->initialize();
  m->prepare(rate, kBlock, 1);
  return m;
}

// Runs `in` on both channels in blocks; the left output.
template <class M>
std::vector<float> run(M& m, const std::vector<float>& in) {
  std::vector<float> l = in, r = in;
  for (size_t at = 0; at + kBlock <= in.size(); at += kBlock) {
    float* ch[] = {l.data() + at, r.data() + at};
    m.process(ch, ch, kBlock);
    m.advanceBypassFade();
  }
  return l;
}

double energy(const std::vector<float>& x, size_t from, size_t to) {
  double e = 0.0;
  for (size_t i = from; i < to && i < x.size(); ++i) e += double(x[i]) * x[i];
  return e;
}

}  // namespace

TEST(DecklaneDelay, TempoRateAndMixValues) {
  auto d = made<DK3Delay>();
  d->tempoChanged(120.0);
  d->activate(false);
  EXPECT_EQ(d->ramp().target[DK3Delay::kThirtySecond], 5513.0f);
  d->setParamRate(0.0f);
  EXPECT_NEAR(d->freeSeconds(), 2.005f, 1e-6f);
  EXPECT_EQ(d->rateStep(), 0);
  d->setParamRate(1.0f);
  EXPECT_NEAR(d->freeSeconds(), 0.005f, 1e-7f);
  EXPECT_EQ(d->rateStep(), 6);
  d->setParamDW(0.5f);
  EXPECT_FLOAT_EQ(d->ramp().target[DK3Delay::kDry], 1.0f);
  EXPECT_FLOAT_EQ(d->ramp().target[DK3Delay::kWet], 0.75f);
  d->setParamDW(1.0f);
  EXPECT_FLOAT_EQ(d->ramp().target[DK3Delay::kDry], 0.0f);
  EXPECT_FLOAT_EQ(d->ramp().target[DK3Delay::kWet], 1.0f);
  // Tempi below 0.6 BPM count as 0.6; no tempo changes nothing.
  d->tempoChanged(0.1);
  EXPECT_EQ(d->ramp().target[DK3Delay::kThirtySecond], std::floor(0.125f / 0.01f * 88200.0f + 0.5f));
  d->tempoChanged(std::nan(""));
  EXPECT_EQ(d->ramp().target[DK3Delay::kThirtySecond], std::floor(0.125f / 0.01f * 88200.0f + 0.5f));
}

TEST(DecklaneDelay, FreezeEngagesAtTheNextRepeatBoundary) {
  auto d = made<DK3Delay>(48000.0f);
  d->tempoChanged(120.0);
  d->setParamRate(1.0f);  // "1/32": 3,000 samples at 48 kHz
  d->setParamFB(0.3f);
  d->activate(false);
  run(*d, std::vector<float>(kBlock * 4, 0.2f));
  d->setParamFreeze(true);
  EXPECT_FALSE(d->frozen());
  run(*d, std::vector<float>(kBlock * 20, 0.2f));  // 2,560 samples: before the boundary
  EXPECT_FALSE(d->frozen());
  run(*d, std::vector<float>(kBlock * 5, 0.2f));
  EXPECT_TRUE(d->frozen());
  EXPECT_EQ(d->ramp().target[DK3Delay::kInputGain], 0.0f);
  EXPECT_EQ(d->ramp().target[DK3Delay::kFeedback], 1.0f);
  EXPECT_EQ(d->ramp().target[DK3Delay::kDry], 0.0f);
  // The frozen loop keeps ringing with no input.
  const std::vector<float> tail = run(*d, std::vector<float>(kBlock * 40, 0.0f));
  EXPECT_GT(energy(tail, tail.size() - kBlock * 8, tail.size()), 1e-3);
  d->setParamFreeze(false);
  EXPECT_FALSE(d->frozen());
}

TEST(DecklaneDelay, ARateMoveCrossfadesTwoReadsAndAReprepareKeepsItSounding) {
  auto d = made<DK3Delay>(48000.0f);
  d->tempoChanged(120.0);
  d->setParamRate(0.5f);
  d->setParamFB(0.5f);
  d->activate(false);
  std::vector<float> sine(kBlock * 400);
  for (size_t i = 0; i < sine.size(); ++i) sine[i] = 0.3f * float(std::sin(double(i) * 0.01));
  run(*d, std::vector<float>(sine.begin(), sine.begin() + kBlock * 200));
  d->setParamRate(0.6f);  // division 3 to 4
  const std::vector<float> moved = run(*d, std::vector<float>(sine.begin() + kBlock * 200, sine.end()));
  double worst = 0.0;
  for (size_t i = 1; i < moved.size(); ++i) worst = std::max(worst, std::fabs(double(moved[i]) - moved[i - 1]));
  EXPECT_LT(worst, 0.05) << "a jump between the divisions";

  // A rate change re-prepares: the model stays on and keeps sounding.
  d->prepare(96000.0f, kBlock, 1);
  EXPECT_EQ(d->ramp().current[DK3Delay::kActivation], 1.0f);
  const std::vector<float> after = run(*d, std::vector<float>(sine.begin(), sine.begin() + kBlock * 40));
  EXPECT_GT(energy(after, 0, after.size()), 1.0);
}

TEST(DecklaneReverb, CornersGainsSizesAndFreeze) {
  auto r = made<DK3Reverb>();
  r->setParamLP(1.0f);
  r->setParamHP(0.0f);
  EXPECT_NEAR(r->lowPassCorner(), 14917.0f, 2.0f);
  EXPECT_NEAR(r->ramp().target[DK3Reverb::kLowPassGain], 1.0f, 1e-6f);
  EXPECT_NEAR(r->highPassCorner(), 82.41f, 0.05f);
  EXPECT_NEAR(r->ramp().target[DK3Reverb::kHighPassGain], 1.0f, 1e-6f);
  r->setParamSize(0.0f);
  EXPECT_NEAR(r->reverbTimeMs(), 15.85f, 0.01f);
  for (float size : {0.0f, 0.01f, 0.5f, 1.0f}) {
    r->setParamSize(size);
    for (int k : {0, 1})
      EXPECT_GE(r->ramp().target[DK3Reverb::kDecayLeft + k], std::pow(10.0f, -144.0f / 20.0f) * 0.99f);
  }
  r->setParamSize(1.0f);
  EXPECT_NEAR(r->delayRamp().target[DK3Reverb::kMainLeft], 0.0793f, 0.0005f);
  EXPECT_NEAR(r->delayRamp().target[DK3Reverb::kMainRight], 0.0667f, 0.0005f);

  r->setParamFreeze(true);
  EXPECT_EQ(r->ramp().target[DK3Reverb::kInputLeft], 0.0f);
  EXPECT_EQ(r->ramp().target[DK3Reverb::kInputRight], 0.0f);
  EXPECT_EQ(r->ramp().target[DK3Reverb::kDecayLeft], 1.0f);
  EXPECT_EQ(r->ramp().target[DK3Reverb::kDry], 0.0f);
  EXPECT_EQ(r->ramp().target[DK3Reverb::kWet], 1.0f);
  r->setParamFreeze(false);
  r->setParamMute(true);
  EXPECT_EQ(r->ramp().target[DK3Reverb::kInputLeft], 0.0f);
  EXPECT_LT(r->ramp().target[DK3Reverb::kDecayLeft], 1.0f) << "mute alone only shuts the input";
}

TEST(DecklaneReverb, ItReverberatesAndAReprepareKeepsItOn) {
  auto r = made<DK3Reverb>(48000.0f);
  r->setParamSize(0.6f);
  r->setParamLP(0.8f);
  r->setParamHP(0.2f);
  r->setParamDW(0.5f);
  r->activate(false);
  std::vector<float> in(kBlock * 400, 0.0f);
  in[kBlock * 10] = 1.0f;
  const std::vector<float> out = run(*r, in);
  EXPECT_GT(energy(out, kBlock * 100, kBlock * 200), 1e-6) << "a tail after a second";
  for (float y : out) ASSERT_TRUE(std::isfinite(y));
  r->prepare(96000.0f, kBlock, 1);
  EXPECT_EQ(r->ramp().current[DK3Reverb::kActivation], 1.0f);
}

TEST(Decklane, BadValuesKeepTheOutputFiniteAndNothingAllocates) {
  auto d = made<DK3Delay>();
  auto r = made<DK3Reverb>();
  d->activate(false);
  r->activate(false);
  const float bad[] = {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                       -1.0f, 2.0f};
  for (float v : bad) {
    d->setParamRate(v);
    d->setParamFB(v);
    d->setParamFilt(v);
    d->setParamDW(v);
    d->tempoChanged(double(v));
    r->setParamSize(v);
    r->setParamLP(v);
    r->setParamHP(v);
    r->setParamDW(v);
    for (float y : run(*d, std::vector<float>(kBlock * 4, 0.5f))) ASSERT_TRUE(std::isfinite(y)) << v;
    for (float y : run(*r, std::vector<float>(kBlock * 4, 0.5f))) ASSERT_TRUE(std::isfinite(y)) << v;
  }
  std::vector<float> l(kBlock, 0.1f), rr(kBlock, 0.1f);
  float* ch[] = {l.data(), rr.data()};
  ampora::test::AllocationCounter::arm();
  d->process(ch, ch, kBlock);
  d->advanceBypassFade();
  d->setParamFreeze(true);
  d->tempoChanged(90.0);
  r->process(ch, ch, kBlock);
  r->advanceBypassFade();
  r->setParamFreeze(true);
  ampora::test::AllocationCounter::disarm();
  EXPECT_EQ(ampora::test::AllocationCounter::allocations(), 0u);
}
