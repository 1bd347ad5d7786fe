#include "dsp/models/quad_delay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "tests/support/alloc_counter.h"
#include "tests/support/prepared_model.h"

using VL::DSP::QuadDelay;

namespace {

constexpr int32_t kBlock = 128;

using Quad = ampora_test::PreparedModel<QuadDelay, kBlock>;

}  // namespace

TEST(QuadDelay, TheRingCoversSixSecondsAndASecondPrepareAtTheSameRateKeepsIt) {
  Quad q;
  EXPECT_EQ(q.model->ringLength(), 1048576);
  const float* ring = q.model->ringData();
  q.model->prepare(88200.0f, 256, 1);
  EXPECT_EQ(q.model->ringData(), ring) << "no reallocation for a block-size change";
  q.model->prepare(88200.0f, 128, 1);
  EXPECT_EQ(q.model->ringData(), ring);
  q.model->prepare(96000.0f, 128, 1);
  EXPECT_EQ(q.model->ringLength(), 1048576);
  q.model->prepare(176400.0f, 128, 1);
  EXPECT_EQ(q.model->ringLength(), 2097152);
}

TEST(QuadDelay, WetInvertAndFeedbackGains) {
  Quad q;
  q.model->activate(false);
  q.model->setParamFeedback(0.6f);
  struct Case {
    float wet;
    bool invert;
    float gw, gd, fb;
  };
  for (const Case& c : {Case{1.0f, false, 0.5f, 0.0f, 0.3f}, Case{0.0f, false, 0.0f, 1.0f, 0.3f},
                        Case{1.0f, true, -0.5f, 0.0f, -0.3f}, Case{0.0f, true, 0.0f, 1.0f, -0.3f}}) {
    q.model->setParamInvert(c.invert);
    q.model->setParamWet(c.wet);
    EXPECT_NEAR(q.model->ramp().target[QuadDelay::kWet], c.gw, 1e-6f) << c.wet << c.invert;
    EXPECT_NEAR(q.model->ramp().target[QuadDelay::kDry], c.gd, 1e-6f) << c.wet << c.invert;
    EXPECT_NEAR(q.model->ramp().target[QuadDelay::kFeedback], c.fb, 1e-6f) << c.wet << c.invert;
  }
}

TEST(QuadDelay, InvertFlipsTheWetSignalButNotTheDry) {
  auto response = [](bool invert) {
    Quad q;
    q.model->setParamDelayTime(0.0f);  // 5 ms
    q.model->setParamLpf(1.0f);
    q.model->setParamBass(0.0f);
    q.model->setParamInvert(invert);
    q.model->setParamWet(0.5f);
    q.model->activate(false);
    q.model->setParamWet(0.5f);
    q.run(std::vector<float>(kBlock * 4, 0.0f));
    std::vector<float> in(kBlock * 8, 0.0f);
    in[0] = 1.0f;
    return q.run(in);
  };
  const std::vector<float> plain = response(false), inverted = response(true);
  EXPECT_NEAR(plain[0], inverted[0], 1e-6f) << "the dry impulse";
  EXPECT_GT(plain[0], 0.5f);
  double wetPlain = 0.0, sumBoth = 0.0;
  for (size_t i = 10; i < plain.size(); ++i) {
    wetPlain += std::fabs(plain[i]);
    sumBoth += std::fabs(plain[i] + inverted[i]);
  }
  EXPECT_GT(wetPlain, 0.1);
  EXPECT_LT(sumBoth, wetPlain * 1e-3) << "the wet parts cancel";
}

TEST(QuadDelay, SyncedDelaysLockTheirLfosToTheSongPosition) {
  Quad q;
  q.model->setParamDelaySync(true);
  q.model->setParamTempoSync(true);
  q.model->tempoChanged(120.0);
  q.model->positionChanged(0.0, true);
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(q.model->lfoPhase(k), 1.0f);
  // Diffusion 0: all four taps share the time.
  q.model->setParamDiffusion(0.0f);
  for (int k = 1; k < 4; ++k) EXPECT_FLOAT_EQ(q.model->tapTarget(k), q.model->tapTarget(0));
}

TEST(QuadDelay, BadValuesAndTempiKeepTheOutputFinite) {
  Quad q;
  q.model->activate(false);
  const float bad[] = {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                       -1.0f, 2.0f};
  for (float v : bad) {
    q.model->setParamDelayTime(v);
    q.model->setParamDiffusion(v);
    q.model->setParamModRate(v);
    q.model->setParamModDepth(v);
    q.model->setParamFeedback(v);
    q.model->setParamWet(v);
    q.model->setParamLpf(v);
    q.model->setParamBass(v);
    q.model->tempoChanged(double(v));
    q.model->positionChanged(double(v), true);
    q.model->setSyncedDelayTime(v);
    for (float y : q.run(std::vector<float>(kBlock * 4, 0.5f))) ASSERT_TRUE(std::isfinite(y)) << v;
  }
}

TEST(QuadDelay, WithoutMemoryTheInputPasses) {
  QuadDelay model;
  model.initialize();
  model.prepare(-5.0f, kBlock, 1);  // no rate: no ring
  EXPECT_FALSE(model.hasMemory());
  model.activate(false);
  std::vector<float> l(kBlock, 0.25f), r(kBlock, -0.25f);
  float* ch[] = {l.data(), r.data()};
  model.process(ch, ch, kBlock);
  for (int i = 0; i < kBlock; ++i) {
    EXPECT_EQ(l[size_t(i)], 0.25f);
    EXPECT_EQ(r[size_t(i)], -0.25f);
  }
}

TEST(QuadDelay, ProcessingTappingAndTempoChangesDoNotAllocate) {
  Quad q;
  q.model->activate(false);
  std::vector<float> l(kBlock, 0.1f), r(kBlock, 0.1f);
  float* ch[] = {l.data(), r.data()};
  ampora::test::AllocationCounter::arm();
  q.model->process(ch, ch, kBlock);
  q.model->advanceBypassFade();
  q.model->onTap(true);
  q.model->onTap(false);
  q.model->tempoChanged(133.0);
  q.model->positionChanged(3.5, true);
  q.model->setParamTempoSync(true);
  q.model->setParamDelayTime(0.7f);
  ampora::test::AllocationCounter::disarm();
  EXPECT_EQ(ampora::test::AllocationCounter::allocations(), 0u);
}
