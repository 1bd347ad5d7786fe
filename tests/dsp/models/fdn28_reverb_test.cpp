// The 28-line network reverb: its line memory at the rack's rates, the
// preset table, the setters' values, freeze and mute in time, what it does
// to a signal, bad values, and allocation on the audio path.

#include "dsp/models/fdn28_reverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/alloc_counter.h"

using VL::DSP::FDN28Reverb;

namespace {

constexpr int32_t kBlock = 128;
constexpr float kRate = 88200.0f;

std::unique_ptr<FDN28Reverb> made(float rate = kRate, bool on = true) {
  auto m = std::make_unique<FDN28Reverb>();
  m->initialize();
  m->prepare(rate, kBlock, 1);
  if (on) m->activate(false);
  return m;
}

// The two channels of a run.
struct Output {
  std::vector<float> left, right;
};

// Processes the pair in place in blocks (allocates nothing).
void play(FDN28Reverb& m, Output& io) {
  const int32_t frames = int32_t(io.left.size());
  for (int32_t at = 0; at < frames; at += kBlock) {
    float* ch[] = {io.left.data() + at, io.right.data() + at};
    m.process(ch, ch, std::min(kBlock, frames - at));
    m.advanceBypassFade();
  }
}

// Runs `frames` frames of `inLeft` and `inRight` (constant values, or an
// impulse at frame 0 when `impulse`) through the model; the outputs.
Output run(FDN28Reverb& m, int32_t frames, float inLeft, float inRight, bool impulse = false) {
  Output r{std::vector<float>(size_t(frames)), std::vector<float>(size_t(frames))};
  for (int32_t i = 0; i < frames; ++i) {
    const bool on = !impulse || i == 0;
    r.left[size_t(i)] = on ? inLeft : 0.0f;
    r.right[size_t(i)] = on ? inRight : 0.0f;
  }
  play(m, r);
  return r;
}

double energy(const std::vector<float>& x, size_t from, size_t to) {
  double e = 0.0;
  for (size_t i = from; i < to && i < x.size(); ++i) e += double(x[i]) * x[i];
  return e;
}

}  // namespace

TEST(FDN28Reverb, LineMemoryCoversEveryPresetAtEveryRateAndPresetsNeverReallocate) {
  struct Case {
    float rate;
    size_t floats;  // 0: not pinned
  };
  for (const Case& c : {Case{44100.0f, 0}, Case{48000.0f, 0}, Case{88200.0f, 141312}, Case{96000.0f, 0},
                        Case{176400.0f, 281744}, Case{192000.0f, 0}}) {
    SCOPED_TRACE(c.rate);
    auto m = made(c.rate);
    if (c.floats != 0) {
      EXPECT_EQ(m->delayMemoryFloats(), c.floats);
    }
    size_t sum = 16;
    for (int32_t j = 0; j < FDN28Reverb::kLines; ++j) {
      EXPECT_EQ(m->ringLength(j) % 16, 0) << j;
      EXPECT_GE(float(m->ringLength(j)), m->readLimit(j) + 1.0f) << j;
      sum += size_t(m->ringLength(j)) + 16;
    }
    EXPECT_EQ(m->delayMemoryFloats(), sum);
    const float* block = m->delayMemoryData();
    for (int32_t p = 0; p < FDN28Reverb::kPresetCount; ++p) {
      ampora::test::ScopedAllocationCounter counter;
      m->selectPreset(p);
      EXPECT_EQ(counter.allocations(), 0u);
      EXPECT_EQ(m->delayMemoryData(), block);
      // The longest read of the preset (delay plus full modulation) stays
      // within the line's limit but for the modulation's own excess.
      for (int32_t j = 0; j < FDN28Reverb::kLines; ++j)
        EXPECT_LE(m->lineDelay(j) + 3.0f, m->readLimit(j)) << p << " " << j;
    }
  }
}

TEST(FDN28Reverb, PresetTableIsSharedAndHoldsItsRooms) {
  const FDN28Reverb::Preset* table = FDN28Reverb::presets();
  int same = 0;
  for (float d : table[1].delays) same += d == 28.8907f * 0.001f ? 1 : 0;
  EXPECT_EQ(same, 9);
  EXPECT_FLOAT_EQ(table[0].delays[0], 0.0130842f);
  EXPECT_FLOAT_EQ(table[7].delays[14], 0.0793041f);
  EXPECT_EQ(table[5].widthPattern, 1);
  EXPECT_EQ(FDN28Reverb::widthSigns(2), (std::array<float, 4>{1.0f, 0.5f, -0.5f, -1.0f}));

  // Instances made and destroyed on several threads all point into the one
  // table.
  std::vector<std::thread> threads;
  std::vector<const FDN28Reverb::Preset*> seen(8, nullptr);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t, &seen] {
      for (int k = 0; k < 20; ++k) {
        FDN28Reverb m;
        m.selectPreset(t);
        seen[size_t(t)] = m.preset();
      }
    });
  for (auto& t : threads) t.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(seen[size_t(t)], table + t);
}

TEST(FDN28Reverb, SetterValues) {
  auto m = made();
  // Eq 0.5: a neutral high shelf at 2000 Hz.
  m->setEq(0.5f);
  EXPECT_EQ(m->toneShelf().gainTerm, 0.0f);
  EXPECT_EQ(m->toneShelf().sign, -1.0f);
  EXPECT_NEAR(m->toneShelf().tanMinusOne + 1.0f, std::tan(3.14159265 * 2000.0 / kRate), 2e-4);
  m->setEq(0.0f);
  EXPECT_NEAR(m->toneShelf().gainTerm + 1.0f, 0.25f, 0.01f);
  EXPECT_EQ(m->toneShelf().sign, 1.0f);

  // Size 0 and 1: the preset's decay offset and offset + range.
  for (int32_t p = 0; p < FDN28Reverb::kPresetCount; ++p) {
    const FDN28Reverb::Preset& preset = FDN28Reverb::presets()[p];
    m->selectPreset(p);
    m->setSize(0.0f);
    EXPECT_FLOAT_EQ(m->decayGain(), preset.decayOffset) << p;
    m->setSize(1.0f);
    EXPECT_FLOAT_EQ(m->decayGain(), preset.decayOffset + preset.decayRange) << p;
    EXPECT_FLOAT_EQ(m->sharedFeedback(), -m->decayGain() / 14.0f) << p;
    m->setSize(0.5f);
    EXPECT_NEAR(m->decayGain(), preset.decayOffset + preset.decayRange * 0.819375f, 1e-6f) << p;
  }

  // Source: the dry weights of left and right.
  struct Source {
    float value, left, right;
  };
  for (const Source& s : {Source{0.5f, 1.0f, 1.0f}, Source{0.0f, 1.0f, 0.0f}, Source{1.0f, 0.0f, 1.0f}}) {
    m->setSource(s.value);
    EXPECT_EQ(m->ramp().target[FDN28Reverb::kDryLeft], s.left) << s.value;
    EXPECT_EQ(m->ramp().target[FDN28Reverb::kDryRight], s.right) << s.value;
  }
  // Width 0.5 puts every lane sum on both sides at 0.75; width 1 with the
  // alternating pattern of "General" sends each lane to one side.
  m->selectPreset(0);
  m->setWidth(0.5f);
  for (int l = 0; l < 4; ++l) EXPECT_EQ(m->ramp().target[FDN28Reverb::kWidthLeft + l], 0.75f);
  m->setWidth(1.0f);
  EXPECT_EQ(m->ramp().target[FDN28Reverb::kWidthLeft + 0], 0.0f);
  EXPECT_EQ(m->ramp().target[FDN28Reverb::kWidthRight + 0], 1.0f);
  EXPECT_EQ(m->ramp().target[FDN28Reverb::kWidthLeft + 1], 1.0f);
  EXPECT_EQ(m->ramp().target[FDN28Reverb::kWidthRight + 1], 0.0f);

  // Mix: dry and wet factors.
  m->setDryWet(1.0f);
  EXPECT_EQ(m->gainTarget(FDN28Reverb::kDry), 0.0f);
  EXPECT_EQ(m->gainTarget(FDN28Reverb::kWet), m->wetGain());
  m->setDryWet(0.25f);
  EXPECT_EQ(m->gainTarget(FDN28Reverb::kDry), 1.0f);
  EXPECT_FLOAT_EQ(m->gainTarget(FDN28Reverb::kWet), 0.5f * m->wetGain());

  // Frozen, the wet gain is 15/63 of the level.
  const FDN28Reverb::Preset& general = FDN28Reverb::presets()[0];
  m->setWetLevel(0.8f);
  m->setFreeze(true);
  EXPECT_EQ(m->loopGain(), 1.0f);
  EXPECT_NEAR(m->wetGain() / (0.8f * general.wetGainScale * 2.0f / 27.0f), 15.0f / 63.0f, 1e-6f);
}

TEST(FDN28Reverb, FreezeAndThawTakeTheGateInTime) {
  auto m = made();
  run(*m, 1024, 0.1f, 0.1f);
  const float decay = m->decayGain();
  m->setFreeze(true);
  EXPECT_EQ(m->loopGain(), 1.0f);  // at once
  const int32_t closing = int32_t(std::lround(0.1 * kRate));
  run(*m, closing, 0.1f, 0.1f);
  EXPECT_FALSE(m->freezeApplied());
  EXPECT_EQ(m->gainTarget(FDN28Reverb::kGate), 1.0f);
  run(*m, 1, 0.1f, 0.1f);
  EXPECT_TRUE(m->freezeApplied());
  EXPECT_EQ(m->gainTarget(FDN28Reverb::kGate), 0.0f);

  m->setFreeze(false);
  EXPECT_EQ(m->loopGain(), decay);  // at once
  const int32_t opening = int32_t(std::lround(0.005 * kRate));
  run(*m, opening, 0.1f, 0.1f);
  EXPECT_EQ(m->gainTarget(FDN28Reverb::kGate), 0.0f);
  run(*m, 1, 0.1f, 0.1f);
  EXPECT_EQ(m->gainTarget(FDN28Reverb::kGate), 1.0f);

  // Mute closes the gate at once; a freeze asked before a reset is applied
  // by the reset.
  m->setMute(true);
  EXPECT_EQ(m->gainTarget(FDN28Reverb::kGate), 0.0f);
  m->setMute(false);
  m->setFreeze(true);
  m->prepare(kRate, kBlock, 1);
  EXPECT_TRUE(m->freezeApplied());
  EXPECT_EQ(m->gain(FDN28Reverb::kGate), 0.0f);
}

TEST(FDN28Reverb, PrepareKeepsTheSelectedPreset) {
  auto m = made();
  m->selectPreset(4);
  m->prepare(44100.0f, kBlock, 1);
  EXPECT_EQ(m->presetIndex(), 4);
  EXPECT_FLOAT_EQ(m->lineDelay(0), 0.061f * 44100.0f);
  // A preset index outside the table keeps the current one.
  for (int32_t bad : {-1, 8, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
    m->selectPreset(bad);
    EXPECT_EQ(m->presetIndex(), 4) << bad;
    EXPECT_EQ(m->preset(), FDN28Reverb::presets() + 4);
  }
}

TEST(FDN28Reverb, TheTailDecaysFreezeHoldsItAndMuteLetsItRing) {
  auto m = made();
  m->setDryWet(1.0f);
  m->setSize(0.3f);
  // No frames: the block stays as it is.
  float l[4] = {1, 2, 3, 4}, r[4] = {5, 6, 7, 8};
  float* ch[] = {l, r};
  m->process(ch, ch, 0);
  EXPECT_EQ(l[3], 4.0f);
  EXPECT_EQ(r[0], 5.0f);

  run(*m, kBlock * 20, 0.0f, 0.0f);  // the mix ramp lands
  const Output click = run(*m, int32_t(kRate), 0.5f, 0.5f, true);
  const size_t tenth = size_t(kRate / 10);
  const double early = energy(click.left, tenth, 2 * tenth);
  const double late = energy(click.left, 8 * tenth, 9 * tenth);
  EXPECT_GT(early, 1e-6);
  EXPECT_LT(late, early * 0.1);
  EXPECT_GT(energy(click.right, tenth, 2 * tenth), 1e-6);

  // Frozen with flat shelves, the tail keeps its level (the input is shut
  // off too).
  auto f = made();
  f->setDryWet(1.0f);
  f->setSize(0.3f);
  f->setDamp(0.0f);
  f->setBasstrap(1.0f);
  run(*f, kBlock * 20, 0.0f, 0.0f);
  run(*f, kBlock * 10, 0.5f, 0.5f, true);
  f->setFreeze(true);
  const Output held = run(*f, int32_t(kRate), 0.3f, 0.3f);
  const double heldEarly = energy(held.left, 3 * tenth, 4 * tenth);
  const double heldLate = energy(held.left, 9 * tenth, 10 * tenth);
  EXPECT_GT(heldEarly, 1e-6);
  EXPECT_GT(heldLate, heldEarly * 0.5);
  EXPECT_LT(heldLate, heldEarly * 2.0);

  // Muted, the input stops reaching the network but the tail rings on.
  auto u = made();
  u->setDryWet(1.0f);
  run(*u, kBlock * 20, 0.0f, 0.0f);
  run(*u, kBlock * 10, 0.5f, 0.5f, true);
  u->setMute(true);
  const Output muted = run(*u, int32_t(kRate / 2), 0.3f, 0.3f);
  EXPECT_GT(energy(muted.left, 0, tenth), 1e-6);
  EXPECT_LT(energy(muted.left, 4 * tenth, 5 * tenth), energy(muted.left, 0, tenth));

  // Off, the input passes.
  u->deactivate(false);
  const Output off = run(*u, kBlock, 0.25f, -0.5f);
  for (int32_t i = 0; i < kBlock; ++i) {
    ASSERT_EQ(off.left[size_t(i)], 0.25f);
    ASSERT_EQ(off.right[size_t(i)], -0.5f);
  }
}

TEST(FDN28Reverb, BadValuesKeepTheOutputFiniteAndTheAudioPathNeverAllocates) {
  auto m = made();
  for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity(), -1.0f, 2.0f}) {
    Output out{std::vector<float>(kBlock * 8, 0.7f), std::vector<float>(kBlock * 8, -0.7f)};
    ampora::test::ScopedAllocationCounter counter;
    m->setEq(v);
    m->setBasstrap(v);
    m->setDamp(v);
    m->setSize(v);
    m->setWidth(v);
    m->setSource(v);
    m->setDryWet(v);
    m->setWetLevel(v);
    m->setFreeze(!std::isnan(v) && v > 0.0f);
    m->setMute(v < 0.0f);
    m->selectPreset(int32_t(v > 0.0f ? 7 : 2));
    play(*m, out);
    EXPECT_EQ(counter.allocations(), 0u) << v;
    for (size_t i = 0; i < out.left.size(); ++i) {
      ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << v;
      ASSERT_LT(std::fabs(out.left[i]), 10.0f) << v;
    }
  }
  // Size at its largest with the loop at its highest gain stays bounded.
  m->setFreeze(false);
  m->setMute(false);
  m->setSize(1.0f);
  m->setDamp(0.0f);
  m->setBasstrap(1.0f);
  for (int32_t p = 0; p < FDN28Reverb::kPresetCount; ++p) {
    m->selectPreset(p);
    const Output out = run(*m, int32_t(kRate / 4), 0.5f, 0.5f);
    for (float y : out.left) ASSERT_LT(std::fabs(y), 20.0f) << p;
  }
}
