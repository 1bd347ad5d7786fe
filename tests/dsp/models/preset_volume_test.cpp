#include "dsp/models/preset_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "dsp/coefficients/preset_volume_coefficients.h"
#include "support/alloc_counter.h"

using VL::DSP::GainRampLink;
using VL::DSP::GainRampView;
using VL::DSP::PresetVolume;

namespace {

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// A value no processing writes.
constexpr float kGuard = 12345.0f;

// Four channels (wet pair, dry pair) of `frames` frames, followed by guard
// values that nothing may touch.
struct Channels {
  static constexpr size_t kSlack = 8;
  explicit Channels(size_t frames, unsigned seed = 1, float level = 0.5f) : frames(frames) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-level, level);
    for (auto& c : data) {
      c.assign(frames + kSlack, kGuard);
      for (size_t i = 0; i < frames; ++i) c[i] = d(rng);
    }
  }
  float* const* pointers() {
    for (int c = 0; c < 4; ++c) ptr[c] = data[size_t(c)].data();
    return ptr;
  }
  bool guardsIntact() const {
    for (const auto& c : data)
      for (size_t i = frames; i < c.size(); ++i)
        if (c[i] != kGuard) return false;
    return true;
  }
  size_t frames;
  std::vector<float> data[4];
  float* ptr[4] = {};
};

class PresetVolumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stage.initialize());
    stage.prepare(kRate, kBlock, 1);
    stage.activate(false);
  }
  void TearDown() override { stage.release(); }
  // One block: process, then the block step.
  void block(Channels& c) {
    stage.process(c.pointers(), int32_t(c.frames));
    stage.advanceBlock();
  }
  PresetVolume stage;
};

}  // namespace

TEST(PresetVolumeCoefficients, GainAndMixLaws) {
  using namespace VL::DSP;
  EXPECT_NEAR(presetVolumeGain(0.0f), 0.1f, 2e-6f);
  EXPECT_NEAR(presetVolumeGain(0.5f), 1.0f, 2e-5f);
  EXPECT_NEAR(presetVolumeGain(1.0f), 10.0f, 2e-4f);
  EXPECT_GE(faderGain(0.0f), 0.0f);
  EXPECT_LT(faderGain(0.0f), 1e-5f);
  EXPECT_NEAR(faderGain(1.0f), 1.0f, 1e-6f);
  // The tape decks' "Volume" 0.84661 is -6.0 dB on this law.
  EXPECT_NEAR(20.0f * std::log10(faderGain(0.84661f)), -6.0f, 0.05f);
  struct {
    float mix, dry, wet;
  } mixes[] = {{0.5f, 0.615f, 0.615f}, {1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {0.25f, 0.9225f, 0.3075f}};
  for (const auto& m : mixes) {
    EXPECT_NEAR(presetVolumeDryMix(m.mix), m.dry, 1e-6f) << m.mix;
    EXPECT_NEAR(presetVolumeWetMix(m.mix), m.wet, 1e-6f) << m.mix;
  }
  // Pre-mix off (P = 1): the wet fader and mix act at the end, the tape
  // deck passes; on (P = 0): the wet factor moves to the tape deck.
  EXPECT_FLOAT_EQ(presetVolumeWetGain(0.615f, 1.0f, 0.8f), 0.615f * 0.8f);
  EXPECT_FLOAT_EQ(presetVolumeTapeDeckGain(0.615f, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(presetVolumeWetGain(0.615f, 0.0f, 0.8f), 0.8f);
  EXPECT_FLOAT_EQ(presetVolumeTapeDeckGain(0.615f, 0.0f), 0.615f);
  EXPECT_NEAR(presetVolumeLearntValue(0.5011872f), 0.35f, 1e-6f);
  EXPECT_EQ(presetVolumeLearntValue(1000.0f), 1.0f);
  EXPECT_EQ(presetVolumeLearntValue(0.0f), 0.0f);
  EXPECT_EQ(presetVolumeLearntValue(kNaN), 0.0f);
}

TEST_F(PresetVolumeTest, AtItsDefaultsTheWetInputPassesForAnyFrameCount) {
  EXPECT_EQ(stage.getPresetVolume(), 0.5f);
  EXPECT_EQ(stage.getDryVolume(), 1.0f);
  EXPECT_EQ(stage.getWetVolume(), 1.0f);
  EXPECT_EQ(stage.getDryWetMix(), 1.0f);
  EXPECT_FALSE(stage.getPreMixMode());
  for (size_t frames : {size_t(1), size_t(37), size_t(128), size_t(3)}) {
    Channels c(frames, unsigned(frames));
    const std::vector<float> wetLeft = c.data[0], wetRight = c.data[1];
    block(c);
    for (size_t i = 0; i < frames; ++i) {
      EXPECT_NEAR(c.data[0][i], wetLeft[i], 1e-6f) << frames << " " << i;
      EXPECT_NEAR(c.data[1][i], wetRight[i], 1e-6f) << frames << " " << i;
    }
    EXPECT_TRUE(c.guardsIntact()) << frames;
  }
}

TEST_F(PresetVolumeTest, HalfMixGivesBothSidesTheSameFactor) {
  stage.setParamDryWetMix(0.5f);
  EXPECT_FLOAT_EQ(stage.dryMixFactor(), 0.615f);
  EXPECT_FLOAT_EQ(stage.wetMixFactor(), 0.615f);
  for (int i = 0; i < 20; ++i) {
    Channels settle(kBlock, 2);
    block(settle);
  }
  Channels c(kBlock, 3);
  const std::vector<float> wet = c.data[0], dry = c.data[2];
  block(c);
  for (int32_t i = 0; i < kBlock; ++i)
    EXPECT_NEAR(c.data[0][size_t(i)], 0.615f * (dry[size_t(i)] + wet[size_t(i)]), 1e-5f);
  // The tape deck passes the rack's input while pre-mixing is off.
  EXPECT_FLOAT_EQ(stage.tapeDeckGain().current, 1.0f);
}

TEST_F(PresetVolumeTest, AnyBlockSplitGivesTheSameSamplesAndTheRampsMoveExactlyTheFramesProcessed) {
  stage.setParamPresetVolume(0.9f);
  stage.setParamDryWetMix(0.3f);
  stage.advanceBlock();  // the ramps start
  PresetVolume copy(stage);
  Channels whole(kBlock, 4);
  Channels first(37, 4), second(91, 4);
  for (int c = 0; c < 4; ++c) {
    std::copy(whole.data[c].begin(), whole.data[c].begin() + 37, first.data[c].begin());
    std::copy(whole.data[c].begin() + 37, whole.data[c].begin() + kBlock, second.data[c].begin());
  }
  stage.process(whole.pointers(), kBlock);
  copy.process(first.pointers(), 37);
  copy.process(second.pointers(), 91);
  for (size_t i = 0; i < size_t(kBlock); ++i) {
    const float split = i < 37 ? first.data[0][i] : second.data[0][i - 37];
    EXPECT_NEAR(whole.data[0][i], split, 1e-6f) << i;
  }
  EXPECT_TRUE(first.guardsIntact() && second.guardsIntact() && whole.guardsIntact());
  EXPECT_NEAR(stage.ramps().preset.gain.lanes[0], copy.ramps().preset.gain.lanes[0], 1e-6f);
  EXPECT_NEAR(stage.ramps().dry.gain.lanes[3], copy.ramps().dry.gain.lanes[3], 1e-6f);
}

TEST_F(PresetVolumeTest, LearningPullsTheLevelToMinusSixDecibels) {
  struct {
    float peak;     // of the wet input
    float learned;  // at the end
  } cases[] = {{1.0f, 0.5011872f}, {0.04f, 10.0f}, {100.0f, 0.1f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.peak);
    stage.setParamPresetVolume(0.5f);
    for (int i = 0; i < 16; ++i) stage.advanceBlock();  // the volume settles at 0 dB
    stage.learnVolume(true);
    EXPECT_TRUE(stage.isLearningVolume());
    EXPECT_EQ(stage.getPresetVolume(), 1.0f);
    int blocks = 0;
    while (stage.isLearningVolume() && blocks < 5000) {
      Channels ch(kBlock, unsigned(blocks), 0.0f);
      std::fill(ch.data[0].begin(), ch.data[0].begin() + kBlock, 0.0f);
      ch.data[0][size_t(blocks % kBlock)] = (blocks % 2 ? -c.peak : c.peak);
      const float in = ch.data[0][size_t(blocks % kBlock)];
      block(ch);
      // The output keeps the old preset volume while learning.
      EXPECT_NEAR(ch.data[0][size_t(blocks % kBlock)], in, std::fabs(in) * 1e-5f);
      ++blocks;
    }
    // Five seconds of frames.
    EXPECT_EQ(blocks, int(std::ceil(5.0 * kRate / kBlock)));
    EXPECT_NEAR(stage.learnedGain(), c.learned, c.learned * 1e-6f);
    const float value = VL::DSP::presetVolumeLearntValue(c.learned);
    EXPECT_NEAR(stage.getPresetVolume(), value, 1e-6f);
    // The learned level then becomes the preset volume.
    for (int i = 0; i < 16; ++i) {
      Channels ch(kBlock, 9, 0.0f);
      block(ch);
    }
    EXPECT_NEAR(stage.ramps().preset.gain.lanes[0], VL::DSP::presetVolumeGain(value), 1e-5f);
  }
  // A second press while learning ends it at once; setting the volume while
  // learning is ignored.
  stage.learnVolume(true);
  stage.setParamPresetVolume(0.2f);
  EXPECT_EQ(stage.getPresetVolume(), 1.0f);
  stage.learnVolume(false);
  EXPECT_FALSE(stage.isLearningVolume());
  EXPECT_EQ(stage.getPresetVolume(), 1.0f);  // nothing learned: +20 dB
}

TEST_F(PresetVolumeTest, PreRackMixingFadesTheWetPartOutSwitchesWaitsAndFadesBackIn) {
  EXPECT_EQ(stage.fadeBlocks(), 1);
  EXPECT_EQ(stage.waitLength(), 14);
  stage.setParamDryWetMix(0.5f);
  for (int b = 0; b < 16; ++b) stage.advanceBlock();  // the mix settles
  stage.setParamPreMixMode(true);
  std::vector<float> wetGain, dryGain;
  std::vector<int32_t> states;
  for (int b = 0; b < 30; ++b) {
    Channels c(kBlock, 5, 0.0f);
    for (int32_t i = 0; i < kBlock; ++i) {
      c.data[0][size_t(i)] = 1.0f;  // wet
      c.data[2][size_t(i)] = 0.0f;
    }
    block(c);
    wetGain.push_back(c.data[0][kBlock - 1]);
    Channels d(kBlock, 6, 0.0f);
    for (int32_t i = 0; i < kBlock; ++i) d.data[2][size_t(i)] = 1.0f;  // dry
    PresetVolume probe(stage);                                         // the dry part at this point, on a copy
    probe.process(d.pointers(), kBlock);
    dryGain.push_back(d.data[0][kBlock - 1]);
    states.push_back(stage.preMixState());
  }
  // Block 0 still plays (the fade takes its target at the block's step),
  // block 1 fades out (its last frame at 1/128), then the wet part is
  // silent for 16 blocks: the switch step, 14 blocks of waiting and the step
  // that starts the fade-in; then one block of fade in (its last frame at
  // 127/128), now with W = F(Wet) as the wet factor moved before the rack.
  EXPECT_NEAR(wetGain[0], 0.615f, 1e-5f);
  EXPECT_NEAR(wetGain[1], 0.615f / 128.0f, 1e-5f);
  int silent = 0;
  size_t i = 2;
  for (; i < wetGain.size() && wetGain[i] == 0.0f; ++i) ++silent;
  EXPECT_EQ(silent, 16);
  ASSERT_LT(i, wetGain.size());
  EXPECT_NEAR(wetGain[i], 127.0f / 128.0f, 1e-5f);
  EXPECT_NEAR(wetGain.back(), 1.0f, 1e-5f);
  EXPECT_EQ(states.back(), PresetVolume::kIdle);
  // The dry part never faded.
  for (float d : dryGain) EXPECT_NEAR(d, 0.615f, 1e-5f);
  // The wet factor moved to the tape deck.
  EXPECT_NEAR(stage.tapeDeckGain().current, 0.615f, 1e-5f);
  EXPECT_EQ(stage.preMixFactor(), 0.0f);
}

// The host's first resume prepares the running stage for the rack's rate:
// the switching sequence that every prepare runs changes nothing then, and
// the wet part keeps playing through all of it (it was silent for 16
// blocks).
TEST_F(PresetVolumeTest, APrepareThatSwitchesNothingKeepsTheWetPartPlaying) {
  for (const float rate : {96000.0f, 44100.0f, kRate}) {
    SCOPED_TRACE(rate);
    stage.prepare(rate, kBlock, 1);
    EXPECT_EQ(stage.preMixState(), PresetVolume::kFadingOut);
    float lowest = 1.0f;
    for (int b = 0; b < 40; ++b) {
      Channels c(kBlock, 7, 0.0f);
      for (int32_t i = 0; i < kBlock; ++i) c.data[0][size_t(i)] = 1.0f;
      block(c);
      for (int32_t i = 0; i < kBlock; ++i) lowest = std::min(lowest, c.data[0][size_t(i)]);
    }
    EXPECT_EQ(lowest, 1.0f);
    EXPECT_EQ(stage.preMixState(), PresetVolume::kIdle);
  }
}

TEST(PresetVolume, APreMixSwitchWhileOffAppliesWhenItIsSwitchedOn) {
  PresetVolume stage;
  ASSERT_TRUE(stage.initialize());
  stage.prepare(kRate, kBlock, 1);
  stage.setParamDryWetMix(0.5f);
  stage.setParamPreMixMode(true);  // a preset read before the stage runs
  stage.activate(false);
  EXPECT_EQ(stage.preMixFactor(), 0.0f);
  EXPECT_EQ(stage.preMixState(), PresetVolume::kIdle);
  EXPECT_NEAR(stage.tapeDeckGain().current, 0.615f, 1e-6f);
  stage.release();
}

TEST_F(PresetVolumeTest, TheTapeDeckLinkCarriesTheGainAcrossImagesAndFrames) {
  GainRampLink link;
  stage.attachTapeDeckLink(&link);
  EXPECT_FLOAT_EQ(link.read().current, 1.0f);
  stage.setParamDryWetMix(0.0f);
  stage.setParamPreMixMode(true);  // the tape-deck gain ramps to w = 0
  // The running image is a copy; the link is the owner's, outside it.
  PresetVolume image(stage);
  std::vector<float> deck;
  for (int b = 0; b < 40; ++b) {
    // The first tape deck applies the published gain to its frames ...
    std::vector<float> l(kBlock, 1.0f), r(kBlock, 1.0f);
    GainRampLink::apply(&link, l.data(), r.data(), kBlock);
    deck.insert(deck.end(), l.begin(), l.end());
    // ... then the stage processes the same frames and steps the ramp.
    Channels c(kBlock, 7);
    image.process(c.pointers(), kBlock);
    image.advanceBlock();
    // What the deck reads next is where the owner's ramp stands.
    EXPECT_EQ(link.read().current, image.tapeDeckGain().current) << b;
  }
  EXPECT_NEAR(deck.front(), 1.0f, 1e-6f);
  EXPECT_NEAR(deck.back(), 0.0f, 1e-6f);
  for (size_t i = 1; i < deck.size(); ++i) EXPECT_LE(deck[i], deck[i - 1] + 1e-7f) << i;
  // No link: gain 1.
  std::vector<float> l(8, 0.5f), r(8, 0.5f);
  GainRampLink::apply(nullptr, l.data(), r.data(), 8);
  EXPECT_EQ(l[7], 0.5f);
}

TEST_F(PresetVolumeTest, MetersAreSignedMaximaScaledByTheFaders) {
  stage.setParamWetVolume(0.5f);
  Channels c(kBlock, 8, 0.0f);
  for (auto& ch : c.data) std::fill(ch.begin(), ch.begin() + kBlock, -0.5f);
  c.data[0][3] = 0.25f;
  c.data[3][100] = 0.75f;
  block(c);
  float peaks[6];
  stage.takeMeterPeaks(peaks);
  const float wet = VL::DSP::faderGain(0.5f);
  EXPECT_EQ(peaks[2], 0.25f * wet);
  EXPECT_EQ(peaks[3], 0.0f);  // never above 0
  EXPECT_EQ(peaks[4], 0.0f);
  EXPECT_EQ(peaks[5], 0.75f);
  EXPECT_GT(peaks[0], 0.0f);
  stage.takeMeterPeaks(peaks);
  for (float p : peaks) EXPECT_EQ(p, 0.0f);
}

TEST_F(PresetVolumeTest, BadValuesAreIgnoredOrClampedAndLengthsStayAtLeastOneBlock) {
  stage.setParamPresetVolume(0.3f);
  stage.setParamPresetVolume(kNaN);
  EXPECT_EQ(stage.getPresetVolume(), 0.3f);
  struct {
    float in, kept;
  } cases[] = {{kInf, 1.0f}, {-kInf, 0.0f}, {4.0f, 1.0f}, {-1.0f, 0.0f}};
  for (const auto& c : cases) {
    stage.setParamPresetVolume(c.in);
    stage.setParamDryVolume(c.in);
    stage.setParamWetVolume(c.in);
    stage.setParamDryWetMix(c.in);
    EXPECT_EQ(stage.getPresetVolume(), c.kept);
    EXPECT_EQ(stage.getDryVolume(), c.kept);
    EXPECT_EQ(stage.getWetVolume(), c.kept);
    EXPECT_EQ(stage.getDryWetMix(), c.kept);
  }
  for (int32_t size : {1 << 20, 4096, 0, -3}) {
    stage.prepare(kRate, size, 1);
    EXPECT_GE(stage.rampBlocks(), 1) << size;
    EXPECT_GE(stage.fadeBlocks(), 1) << size;
    EXPECT_GE(stage.waitLength(), 1) << size;
    EXPECT_GE(stage.learnLength(), 1) << size;
  }
  stage.prepare(kRate, kBlock, 1);
  stage.setParamPreMixMode(true);
  for (int b = 0; b < 40; ++b) {
    Channels c(kBlock, 10, 2.0f);
    block(c);
    for (size_t i = 0; i < size_t(kBlock); ++i) ASSERT_TRUE(std::isfinite(c.data[0][i]));
  }
}

TEST_F(PresetVolumeTest, ProcessingStepsAndParameterEditsNeverAllocate) {
  GainRampLink link;
  stage.attachTapeDeckLink(&link);
  Channels c(kBlock, 11);
  ampora::test::ScopedAllocationCounter counter;
  float peaks[6];
  for (int b = 0; b < 600; ++b) {
    if (b == 5) stage.learnVolume(true);
    if (b == 10) stage.setParamDryWetMix(0.4f);
    if (b == 20) stage.setParamPreMixMode(true);
    if (b == 50) stage.setParamWetVolume(0.7f);
    stage.process(c.pointers(), kBlock);
    stage.advanceBlock();
    stage.takeMeterPeaks(peaks);
  }
  EXPECT_EQ(counter.allocations(), 0u);
}

TEST_F(PresetVolumeTest, ReadOutsFromTheEditorThreadDuringProcessing) {
  GainRampLink link;
  stage.attachTapeDeckLink(&link);
  std::atomic<bool> done{false};
  std::thread editor([&] {
    bool finite = true;
    float peaks[6];
    while (!done.load()) {
      stage.takeMeterPeaks(peaks);
      for (float p : peaks) finite = finite && std::isfinite(p);
      finite = finite && std::isfinite(stage.getPresetVolume()) && std::isfinite(link.read().current);
      (void)stage.isLearningVolume();
    }
    EXPECT_TRUE(finite);
  });
  for (int b = 0; b < 3000; ++b) {
    if (b % 700 == 1) stage.learnVolume(true);
    if (b % 300 == 2) stage.setParamPreMixMode(b % 600 == 2);
    Channels c(kBlock, unsigned(b) % 5);
    stage.process(c.pointers(), kBlock);
    stage.advanceBlock();
  }
  done.store(true);
  editor.join();
}
