// The spring tank: its lines at every rate, reverb time and loop gains,
// one-pole limits, Reverb 0, input mute, bad values and copies.

#include "dsp/models/spring_reverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "tests/support/alloc_counter.h"

using VL::DSP::SpringReverbMono;
using VL::DSP::SpringReverbStereo;

namespace {

constexpr int32_t kBlock = 128;

template <class M>
std::unique_ptr<M> made(float rate = 88200.0f) {
  auto m = std::make_unique<M>();
  m->initialize();
  m->prepare(rate, kBlock, 1);
  m->activate(false);
  return m;
}

template <class M>
double runPeak(M& m, std::vector<float> l, std::vector<float> r, size_t from = 0) {
  for (size_t at = 0; at + kBlock <= l.size(); at += kBlock) {
    float* ch[] = {l.data() + at, r.data() + at};
    m.process(ch, ch, kBlock);
    m.advanceBypassFade();
  }
  double p = 0.0;
  for (size_t i = from; i < l.size(); ++i) p = std::max({p, double(std::fabs(l[i])), double(std::fabs(r[i]))});
  return p;
}

std::vector<float> tone(size_t n, float level = 0.5f) {
  std::vector<float> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = level * std::sin(0.05f * float(i));
  return x;
}

}  // namespace

TEST(SpringReverb, LinesAtEveryRate) {
  struct Case {
    float rate;
    int32_t allPass, line;
  };
  for (const Case& c : {Case{44100.0f, 256, 4096}, Case{48000.0f, 256, 4096}, Case{88200.0f, 512, 8192},
                        Case{96000.0f, 512, 8192}, Case{176400.0f, 1024, 16384}, Case{192000.0f, 1024, 16384}}) {
    auto m = made<SpringReverbStereo>(c.rate);
    EXPECT_EQ(m->allPassLength(), c.allPass) << c.rate;
    EXPECT_EQ(m->lineLength(), c.line) << c.rate;
    m->setParamSpringLength(1.0f);
    for (int j = 0; j < 4; ++j) EXPECT_LE(m->ramp().target[SpringReverbStereo::kDelayLane + j], float(c.line - 1));
  }
}

TEST(SpringReverb, ReverbTimeSetsTheLoopGains) {
  auto m = made<SpringReverbStereo>();
  m->setParamReverbTime(0.0f);
  EXPECT_NEAR(m->reverbSeconds(), 0.1f, 1e-6f);
  EXPECT_NEAR(20.0 * std::log10(m->ramp().target[SpringReverbStereo::kFeedbackLane]), -0.6, 0.01);
  m->setParamReverbTime(1.0f);
  EXPECT_NEAR(m->reverbSeconds(), 100.0f, 1e-3f);
  EXPECT_NEAR(20.0 * std::log10(m->ramp().target[SpringReverbStereo::kFeedbackLane]), -0.0006, 0.0001);
}

TEST(SpringReverb, OnePoleCoefficientsStayAtOrBelow099) {
  for (float rate : {22050.0f, 44100.0f, 192000.0f}) {
    auto m = made<SpringReverbStereo>(rate);
    for (float v : {0.0f, 1.0f}) {
      m->setParamBass(v);
      m->setParamLowDamping(v);
      m->setParamHighDamping(v);
      EXPECT_LE(m->ramp().target[SpringReverbStereo::kBassLane], 0.99f);
      EXPECT_LE(m->ramp().target[SpringReverbStereo::kLowDampLane], 0.99f);
      EXPECT_LE(m->highDampingCoefficient(), 0.99f);
      EXPECT_GT(m->highDampingCoefficient(), 0.0f);
    }
  }
}

TEST(SpringReverb, ReverbZeroGivesTheInputExactly) {
  auto m = made<SpringReverbStereo>();
  m->setParamReverb(0.0f);
  m->setParamReverbTime(0.7f);
  std::vector<float> l = tone(20 * kBlock), r = tone(20 * kBlock, -0.2f);
  const std::vector<float> l0 = l, r0 = r;
  for (size_t at = 0; at < l.size(); at += kBlock) {
    float* ch[] = {l.data() + at, r.data() + at};
    m->process(ch, ch, kBlock);
    m->advanceBypassFade();
  }
  EXPECT_EQ(l, l0);
  EXPECT_EQ(r, r0);
}

TEST(SpringReverb, InputMuteLetsTheTankRingOut) {
  for (bool stereo : {true, false}) {
    SCOPED_TRACE(stereo);
    auto run = [&](auto& m) {
      m.setParamReverb(1.0f);
      m.setParamReverbTime(0.0f);
      runPeak(m, tone(100 * kBlock), tone(100 * kBlock));
      m.setParamInputMute(true);
      const double ringing = runPeak(m, tone(4 * kBlock), tone(4 * kBlock), 2 * kBlock);
      const double later = runPeak(m, tone(1200 * kBlock), tone(1200 * kBlock), 1180 * kBlock);
      EXPECT_GT(ringing, 1e-3);
      EXPECT_LT(later, ringing * 1e-2);
    };
    if (stereo) {
      auto m = made<SpringReverbStereo>();
      run(*m);
    } else {
      auto m = made<SpringReverbMono>();
      run(*m);
    }
  }
}

TEST(SpringReverb, BadValuesCopiesAndNoAllocation) {
  auto m = made<SpringReverbStereo>();
  m->setParamReverb(1.0f);
  for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity(), -1.0f, 2.0f}) {
    m->setParamReverbTime(v);
    m->setParamSpringLength(v);
    m->setParamBass(v);
    m->setParamLowDamping(v);
    m->setParamHighDamping(v);
    EXPECT_TRUE(std::isfinite(runPeak(*m, tone(8 * kBlock), tone(8 * kBlock))));
  }
  // An image copy plays on by itself; the original is untouched by it.
  auto copy = std::make_unique<SpringReverbStereo>(*m);
  const double before = runPeak(*m, std::vector<float>(kBlock, 0.0f), std::vector<float>(kBlock, 0.0f));
  std::vector<float> l = tone(kBlock), r = l;
  float* ch[] = {l.data(), r.data()};
  ampora::test::AllocationCounter::arm();
  for (int i = 0; i < 20; ++i) {
    copy->setParamSpringLength(float(i) / 20.0f);
    copy->process(ch, ch, kBlock);
    copy->advanceBypassFade();
  }
  ampora::test::AllocationCounter::disarm();
  EXPECT_EQ(ampora::test::AllocationCounter::allocations(), 0u);
  EXPECT_TRUE(std::isfinite(before));
}
