// The FrostVerb model: mix and colour targets, freeze and mute, its lines at
// high rates, silence after reset, bad values and the allocation-free path.

#include "dsp/models/frost_verb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "tests/support/alloc_counter.h"

using VL::DSP::FrostVerb;

namespace {

constexpr int32_t kBlock = 128;

std::unique_ptr<FrostVerb> made(float rate = 88200.0f) {
  auto m = std::make_unique<FrostVerb>();
  m->initialize();
  m->setParamColor(0.5f);
  m->setParamIce(0.5f);
  m->setParamSize(0.5f);
  m->setParamMix(0.5f);
  m->prepare(rate, kBlock, 1);
  m->activate(false);
  return m;
}

// Runs `left` and `right` in blocks; the output pair.
struct Out {
  std::vector<float> left, right;
};
Out run(FrostVerb& m, std::vector<float> left, std::vector<float> right) {
  for (size_t at = 0; at + kBlock <= left.size(); at += kBlock) {
    float* ch[] = {left.data() + at, right.data() + at};
    m.process(ch, ch, kBlock);
    m.advanceBypassFade();
  }
  return {left, right};
}
Out runMono(FrostVerb& m, const std::vector<float>& in) { return run(m, in, in); }

std::vector<float> tone(size_t n, float rate, float level = 0.5f) {
  std::vector<float> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = level * std::sin(2.0f * 3.14159265f * 440.0f * float(i) / rate);
  return x;
}

double peak(const std::vector<float>& x, size_t from = 0) {
  double p = 0.0;
  for (size_t i = from; i < x.size(); ++i) p = std::max(p, double(std::fabs(x[i])));
  return p;
}

}  // namespace

TEST(FrostVerb, MixGivesDryAndWetGains) {
  struct Case {
    float mix;
    double dry, wet;
  };
  for (const Case& c : {Case{0.0f, 1.0, 0.0}, Case{0.5f, 1.0, 1.4123284}, Case{1.0f, 0.0, 1.4123284},
                        Case{0.25f, 1.0, 0.7061642}, Case{0.75f, 0.5, 1.4123284}}) {
    auto m = made();
    m->setParamMix(c.mix);
    EXPECT_NEAR(m->target(FrostVerb::kDry), c.dry, 1e-6) << c.mix;
    EXPECT_NEAR(m->target(FrostVerb::kWet), c.wet, 1e-6) << c.mix;
  }
}

TEST(FrostVerb, ColorPutsTheBandPassBetweenNotes30And120) {
  auto m = made();
  for (float color : {0.0f, 1.0f}) {
    m->setParamColor(color);
    const double note = color * 90.0 + 30.0;
    EXPECT_FLOAT_EQ(m->colorNote(), float(note));
    EXPECT_NEAR(m->target(FrostVerb::kCentre), 8.17742 * std::exp2(note / 12.0),
                8.17742 * std::exp2(note / 12.0) * 2e-3);
  }
}

TEST(FrostVerb, MixZeroPassesTheMonoSumAndResetGivesSilence) {
  auto m = made();
  m->setParamMix(0.0f);
  m->reset();
  std::vector<float> l(4 * kBlock, 0.0f), r(4 * kBlock, 0.0f);
  for (size_t i = 0; i < l.size(); ++i) {
    l[i] = 0.3f * std::sin(0.01f * float(i));
    r[i] = -0.1f;
  }
  const Out out = run(*m, l, r);
  for (size_t i = 0; i < l.size(); i += 37) {
    EXPECT_NEAR(out.left[i], (l[i] + r[i]) * 0.5f, 1e-6f) << i;
    EXPECT_NEAR(out.right[i], (l[i] + r[i]) * 0.5f, 1e-6f) << i;
  }
  // A full tail, then a reset: silence in gives silence out.
  m->setParamMix(1.0f);
  runMono(*m, tone(20 * kBlock, 88200.0f));
  m->reset();
  const Out quiet = runMono(*m, std::vector<float>(40 * kBlock, 0.0f));
  EXPECT_LT(peak(quiet.left), 1e-12);
  EXPECT_LT(peak(quiet.right), 1e-12);
}

TEST(FrostVerb, FrozenChangesWaitForTheThaw) {
  auto m = made();
  m->setParamFreeze(true);
  EXPECT_EQ(m->target(FrostVerb::kDry), 0.0);
  EXPECT_NEAR(m->target(FrostVerb::kWet), 1.4123284, 1e-6);
  EXPECT_NEAR(m->target(FrostVerb::kFeedback), 0.99, 1e-12);
  EXPECT_EQ(m->target(FrostVerb::kInputGain), 0.0);
  const double centre = m->target(FrostVerb::kCentre);
  const double width = m->target(FrostVerb::kWidth);
  m->setParamColor(1.0f);
  m->setParamIce(1.0f);
  m->setParamMix(0.0f);
  m->setParamInputMute(false);
  EXPECT_EQ(m->target(FrostVerb::kCentre), centre);
  EXPECT_EQ(m->target(FrostVerb::kWidth), width);
  EXPECT_EQ(m->target(FrostVerb::kDry), 0.0);
  EXPECT_EQ(m->target(FrostVerb::kInputGain), 0.0);
  m->setParamFreeze(false);
  EXPECT_GT(m->target(FrostVerb::kCentre), centre * 4.0);
  EXPECT_NEAR(m->target(FrostVerb::kWidth), 0.9, 1e-7);
  EXPECT_NEAR(m->target(FrostVerb::kFeedback), 0.86, 1e-6);
  EXPECT_EQ(m->target(FrostVerb::kDry), 1.0);
  EXPECT_EQ(m->target(FrostVerb::kWet), 0.0);
  EXPECT_GT(m->target(FrostVerb::kInputGain), 0.0);
}

TEST(FrostVerb, FreezeHoldsTheTailAndMuteLetsItRingOut) {
  const float rate = 88200.0f;
  // Frozen after a note: silence in, the tail stays up; thawed at Mix 0 it
  // is gone from the output.
  auto m = made(rate);
  m->setParamMix(1.0f);
  runMono(*m, tone(60 * kBlock, rate));
  m->setParamFreeze(true);
  m->setParamMix(0.0f);
  const Out held = runMono(*m, std::vector<float>(300 * kBlock, 0.0f));
  EXPECT_GT(peak(held.left, held.left.size() - 20 * kBlock), 1e-3);
  m->setParamFreeze(false);
  const Out thawed = runMono(*m, std::vector<float>(200 * kBlock, 0.0f));
  EXPECT_LT(peak(thawed.left, thawed.left.size() - 20 * kBlock), 1e-4);

  // Mute during a sustained note at the band-pass's centre (note 69): the
  // tail rings out (a long one: the all-pass loop keeps its energy for
  // seconds) although the note goes on.
  auto a = made(rate);
  auto b = made(rate);
  for (FrostVerb* m : {a.get(), b.get()}) {
    m->setParamMix(1.0f);
    m->setParamColor(39.0f / 90.0f);
  }
  const std::vector<float> note = tone(size_t(6.0f * rate) / kBlock * kBlock, rate);
  const std::vector<float> start(note.begin(), note.begin() + 60 * kBlock);
  runMono(*a, start);
  runMono(*b, start);
  b->setParamInputMute(true);
  const Out open = runMono(*a, note);
  const Out muted = runMono(*b, note);
  const size_t end = note.size() - 20 * kBlock;
  EXPECT_GT(peak(std::vector<float>(muted.left.begin(), muted.left.begin() + 8 * kBlock)), 1e-2) << "rings on";
  EXPECT_GT(peak(open.left, end), 5e-2);
  EXPECT_LT(peak(muted.left, end), peak(open.left, end) * 1e-2);
}

TEST(FrostVerb, LinesHoldTheLongestMainDelayAtEveryRate) {
  // The first echo of the main line arrives after the main delay, in the
  // same milliseconds at every rate.
  std::vector<double> arrivalMs;
  for (float rate : {44100.0f, 88200.0f, 176400.0f, 192000.0f}) {
    SCOPED_TRACE(rate);
    auto m = made(rate);
    m->setParamSize(1.0f);
    m->setParamMix(1.0f);
    m->reset();
    EXPECT_GT(m->lineLength(0), m->delaySamples(0));
    for (int line = 1; line < FrostVerb::kLines; ++line) EXPECT_GT(m->lineLength(line), m->delaySamples(line));
    std::vector<float> impulse(size_t(rate * 0.15f) / kBlock * kBlock, 0.0f);
    impulse[0] = 1.0f;
    const Out out = runMono(*m, impulse);
    const auto first = std::find_if(out.right.begin(), out.right.end(), [](float v) { return std::fabs(v) > 1e-9f; });
    ASSERT_NE(first, out.right.end());
    arrivalMs.push_back(double(first - out.right.begin()) * 1000.0 / rate);
    EXPECT_NEAR(arrivalMs.back(), 110.0, 0.05);
  }
  EXPECT_NEAR(arrivalMs[2], arrivalMs[1], 0.02);
}

TEST(FrostVerb, BadValuesLeaveFiniteTargetsInRange) {
  auto m = made();
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -1.0f, 2.0f};
  for (float v : bad) {
    m->setParamColor(v);
    m->setParamIce(v);
    m->setParamSize(v);
    m->setParamMix(v);
    for (int c = 0; c < FrostVerb::kControls; ++c) {
      EXPECT_TRUE(std::isfinite(m->target(FrostVerb::Control(c)))) << v << " " << c;
      EXPECT_GE(m->target(FrostVerb::Control(c)), 0.0) << v << " " << c;
    }
    const Out out = runMono(*m, tone(8 * kBlock, 88200.0f));
    EXPECT_TRUE(std::all_of(out.left.begin(), out.left.end(), [](float x) { return std::isfinite(x); }));
    EXPECT_TRUE(std::all_of(out.right.begin(), out.right.end(), [](float x) { return std::isfinite(x); }));
  }
}

TEST(FrostVerb, ProcessingAndSettersNeverAllocate) {
  auto m = made();
  std::vector<float> l = tone(kBlock, 88200.0f), r = l;
  float* ch[] = {l.data(), r.data()};
  ampora::test::AllocationCounter::arm();
  for (int i = 0; i < 50; ++i) {
    m->setParamColor(float(i % 10) * 0.1f);
    m->setParamFreeze(i % 2 == 0);
    m->process(ch, ch, kBlock);
    m->advanceBypassFade();
  }
  ampora::test::AllocationCounter::disarm();
  EXPECT_EQ(ampora::test::AllocationCounter::allocations(), 0u);
}
