#include "dsp/models/ora_cabinet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/base/exp2_table.h"

using VL::DSP::OraCabinet;
using VL::DSP::OraCabinetLines;
using VL::DSP::oraCabinetResponses;

namespace {

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

class OraCabinetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model.setLines(&lines);
    ASSERT_TRUE(model.initialize());
    model.prepare(kRate, kBlock, 1);
  }
  void TearDown() override { model.release(); }

  // Blocks of a constant input: process, then the block step.
  void runBlocks(int32_t blocks, float value = 0.25f) {
    std::vector<float> l(kBlock, value), r(kBlock, value);
    for (int32_t b = 0; b < blocks; ++b) {
      model.process(l.data(), r.data(), kBlock);
      model.advanceBlock();
      std::fill(l.begin(), l.end(), value);
      std::fill(r.begin(), r.end(), value);
    }
  }

  // The gain the slot's response designs to, without any polarity flip.
  static double designedGain(int32_t response, double k) {
    double g = oraCabinetResponses[response][OraCabinet::kSections * 8];
    for (int e = 0; e < OraCabinet::kSections; ++e)
      OraCabinet::designSection(oraCabinetResponses[response] + e * 8, k, g);
    return g;
  }

  OraCabinetLines lines;
  OraCabinet model;
};

TEST(OraCabinetTables, SelectionClampsAndGroupsAsTheTableSays) {
  // The direct box is the neutral response everywhere.
  for (int m = 0; m < 5; ++m)
    for (int p = 0; p < 5; ++p) EXPECT_EQ(OraCabinet::responseIndex(27, m, p), 433);
  // Out-of-range values clamp at both ends.
  EXPECT_EQ(OraCabinet::responseIndex(40, 0, 0), OraCabinet::responseIndex(27, 0, 0));
  EXPECT_EQ(OraCabinet::responseIndex(0, 7, 0), OraCabinet::responseIndex(0, 4, 0));
  EXPECT_EQ(OraCabinet::responseIndex(-1, -1, -1), OraCabinet::responseIndex(0, 0, 0));
  EXPECT_EQ(OraCabinet::responseIndex(0, 0, 0), 246);
  // The rotary cabinets ignore the microphone.
  for (int c = 23; c <= 26; ++c)
    for (int m = 1; m < 5; ++m)
      for (int p = 0; p < 5; ++p) EXPECT_EQ(OraCabinet::responseIndex(c, m, p), OraCabinet::responseIndex(c, 0, p));
  // No back or horn recording: position 4 repeats position 3.
  for (int c : {7, 10, 11, 12, 13, 14, 15, 16, 17, 21})
    for (int m = 0; m < 5; ++m) EXPECT_EQ(OraCabinet::responseIndex(c, m, 4), OraCabinet::responseIndex(c, m, 3)) << c;
  // The first response opens with the quoted sections and gain; 433 is neutral.
  EXPECT_FLOAT_EQ(oraCabinetResponses[0][0], 2.656f);
  EXPECT_FLOAT_EQ(oraCabinetResponses[0][4], -8.327f);
  EXPECT_FLOAT_EQ(oraCabinetResponses[0][13], -125.414f);
  EXPECT_FLOAT_EQ(oraCabinetResponses[0][23], 666.265f);
  EXPECT_FLOAT_EQ(oraCabinetResponses[0][184], -0.000684236f);
  for (int v = 0; v < 184; ++v) EXPECT_EQ(oraCabinetResponses[433][v], 0.0f);
  EXPECT_EQ(oraCabinetResponses[433][184], 1.0f);
}

TEST(OraCabinetTables, DampingFloorAndSizeScaleTheResonances) {
  // Size 0.5 at 88.2 kHz: k = rate / pi; a pole at -1 Hz gets the floor.
  const float size = VL::DSP::exp2Lookup(1169.1256f + 61.74878f * 0.5f);
  const double k = double(size) * 88200.0 * 0.31830987;
  EXPECT_NEAR(k, 28074.93, 0.01);
  double re = -1.0;
  OraCabinet::placePole(re, 50.0, k);
  EXPECT_NEAR(re, -8.42248, 1e-4);
  re = 3.0;  // right half-plane: mirrored, then floored
  OraCabinet::placePole(re, 50.0, k);
  EXPECT_NEAR(re, -8.42248, 1e-4);
  re = 0.0;  // a pole at the origin stays
  OraCabinet::placePole(re, 0.0, k);
  EXPECT_EQ(re, 0.0);
  // Size 0 (factor 0.7) designs what the roots / 0.7 design at factor 1;
  // size 1 what the roots x 0.7 design.
  const float record[8] = {-20.0f, 300.0f, -20.0f, -300.0f, -60.0f, 900.0f, -60.0f, -900.0f};
  for (float factor : {0.7f, 1.0f / 0.7f}) {
    const double base = 88200.0 * 0.31830987;
    float scaled[8];
    for (int i = 0; i < 8; ++i) scaled[i] = record[i] / factor;
    double g1 = 1.0, g2 = 1.0;
    const auto a = OraCabinet::designSection(record, base * factor, g1);
    const auto b = OraCabinet::designSection(scaled, base, g2);
    EXPECT_NEAR(a.a1, b.a1, 1e-5);
    EXPECT_NEAR(a.a2, b.a2, 1e-5);
    EXPECT_NEAR(a.b1, b.b1, 1e-5);
    EXPECT_NEAR(a.b2, b.b2, 1e-5);
  }
  EXPECT_NEAR(VL::DSP::exp2Lookup(1169.1256f), 0.7f, 1e-4);
  EXPECT_NEAR(VL::DSP::exp2Lookup(1169.1256f + 61.74878f), 1.0f / 0.7f, 1e-3);
  // A section whose roots all cancel passes the signal.
  const float cancelled[8] = {-5.0f, 1.0f, -5.0f, -1.0f, -5.0f, 1.0f, -5.0f, -1.0f};
  double g = 2.0;
  const auto c = OraCabinet::designSection(cancelled, 28074.93, g);
  EXPECT_EQ(c.a1, 0.0f);
  EXPECT_EQ(c.b2, 0.0f);
  EXPECT_EQ(g, 2.0);
}

TEST_F(OraCabinetTest, SettersStoreWhatTheModelUses) {
  model.setSlotOn(0, true);
  // Cabinet 27 is flat with gain 1, whatever the microphone.
  model.setSlotCabinet(0, 27);
  model.setSlotMicrophone(0, 4);
  EXPECT_EQ(model.slotResponse(0), 433);
  EXPECT_FLOAT_EQ(model.slotResponseGain(0), 1.0f);
  for (int e = 0; e < OraCabinet::kSections; ++e) {
    const auto& c = model.voice(model.slotVoice(0)).sections[e];
    EXPECT_EQ(c.a1 == 0.0f && c.a2 == 0.0f && c.b1 == 0.0f && c.b2 == 0.0f, true) << e;
  }
  // Stored clamped.
  model.setSlotCabinet(0, 40);
  EXPECT_EQ(model.slotCabinet(0), 27);
  model.setSlotMicrophone(0, 7);
  EXPECT_EQ(model.slotMicrophone(0), 4);
  model.setSlotMicrophone(0, -1);
  EXPECT_EQ(model.slotMicrophone(0), 0);
  model.setSlotPosition(0, -3);
  EXPECT_EQ(model.slotPosition(0), 0);
  // Distance 1 at 44.1 kHz: floor(661.5 + 0.5).
  model.prepare(44100.0f, kBlock, 1);
  model.setSlotDistance(0, 1.0f);
  EXPECT_EQ(model.voice(model.slotVoice(0)).delaySamples, 662.0f);
  // Master volume: 0 -> -21 dB, 1 -> +9 dB, the fresh model -6 dB.
  EXPECT_NEAR(20.0f * std::log10(model.masterGainTarget()), -6.0f, 0.01f);
  model.setVolume(0.0f);
  EXPECT_NEAR(20.0f * std::log10(model.masterGainTarget()), -21.0f, 0.01f);
  model.setVolume(1.0f);
  EXPECT_NEAR(20.0f * std::log10(model.masterGainTarget()), 9.0f, 0.01f);
}

TEST_F(OraCabinetTest, PolarityFollowsCabinetAndMicrophone) {
  model.setSlotOn(0, true);
  const double k = kRate * 0.31830987 * double(model.slotSize(0));
  for (int c = 0; c < 27; ++c) {
    for (int m : {0, 4}) {
      model.setSlotCabinet(0, c);
      model.setSlotMicrophone(0, m);
      bool flip = false;
      if (c < 15 && c != 8 && m == 4) flip = !flip;
      if (c == 9 || (c >= 23 && c <= 26)) flip = !flip;
      const double reference = designedGain(model.slotResponse(0), k);
      EXPECT_NEAR(model.slotResponseGain(0), float(flip ? -reference : reference), std::fabs(reference) * 1e-5)
          << "cabinet " << c << " microphone " << m;
    }
  }
}

TEST_F(OraCabinetTest, ChangeOnSoundingSlotFadesOutLoadsAndFadesIn) {
  model.activate(false);
  model.setSlotOn(0, true);
  model.setSlotVolume(0, 0.5f);
  runBlocks(model.rampBlocks() + 2);
  const int32_t before = model.slotResponse(0);
  const float gainBefore = model.voice(0).gainCurrent[0];
  ASSERT_NE(gainBefore, 0.0f);
  // Sounding: the change waits for a fade-out of one ramp.
  OraCabinet::SectionCoefficients sectionsBefore[OraCabinet::kSections];
  std::memcpy(sectionsBefore, model.voice(0).sections, sizeof(sectionsBefore));
  auto sameSections = [&] { return std::memcmp(sectionsBefore, model.voice(0).sections, sizeof(sectionsBefore)) == 0; };
  model.setSlotCabinet(0, 5);
  EXPECT_TRUE(model.slotReloadPending(0));
  EXPECT_NE(model.slotResponse(0), before);
  EXPECT_TRUE(sameSections()) << "the old response plays while fading out";
  runBlocks(1);  // the ramp starts
  runBlocks(model.rampBlocks() / 2);
  EXPECT_TRUE(model.slotReloadPending(0));
  EXPECT_LT(std::fabs(model.voice(0).gainCurrent[0]), std::fabs(gainBefore));
  runBlocks(model.rampBlocks());
  EXPECT_FALSE(model.slotReloadPending(0));
  EXPECT_FALSE(sameSections());
  // It fades back in to its new level.
  runBlocks(model.rampBlocks() + 2);
  EXPECT_NEAR(model.voice(0).gainCurrent[0], model.voice(0).gainTarget[0], 1e-6f);
  EXPECT_NE(model.voice(0).gainCurrent[0], 0.0f);

  // A slot that is off (no voice) or a model that is not running loads at once.
  model.setSlotCabinet(1, 9);
  EXPECT_FALSE(model.slotReloadPending(1));
  model.deactivate(false);
  model.setSlotCabinet(0, 3);
  EXPECT_FALSE(model.slotReloadPending(0));
  EXPECT_EQ(model.slotResponse(0), OraCabinet::responseIndex(3, 0, 0));
}

TEST_F(OraCabinetTest, NoSlotGivesDryTimesOneMinusWet) {
  std::vector<float> l(kBlock, 0.5f), r(kBlock, 0.1f);
  // Off: the mono sum on both sides.
  model.process(l.data(), r.data(), kBlock);
  EXPECT_FLOAT_EQ(l[10], 0.3f);
  EXPECT_FLOAT_EQ(r[10], 0.3f);
  // Fully on without a slot: silence.
  model.activate(false);
  std::fill(l.begin(), l.end(), 0.5f);
  std::fill(r.begin(), r.end(), 0.1f);
  model.process(l.data(), r.data(), kBlock);
  EXPECT_EQ(l[10], 0.0f);
  EXPECT_EQ(r[10], 0.0f);
}

TEST_F(OraCabinetTest, SwitchingOffTheMiddleSlotMovesTheLastVoice) {
  model.activate(false);
  for (int s = 0; s < 3; ++s) {
    model.setSlotOn(s, true);
    model.setSlotCabinet(s, s + 2);
    model.setSlotVolume(s, 0.5f);
  }
  runBlocks(model.rampBlocks() + 4);
  ASSERT_EQ(model.slotVoice(2), 2);
  const OraCabinet::Voice last = model.voice(2);
  model.setSlotOn(1, false);
  EXPECT_EQ(model.activeSlotCount(), 2);
  EXPECT_EQ(model.slotVoice(1), -1);
  ASSERT_EQ(model.slotVoice(2), 1);
  // Moved whole: its state and ramps go with it (no reset).
  EXPECT_EQ(std::memcmp(&model.voice(1).state, &last.state, sizeof(last.state)), 0);
  EXPECT_EQ(model.voice(1).gainCurrent[0], last.gainCurrent[0]);
  EXPECT_EQ(model.voice(1).sections[5].a1, last.sections[5].a1);
  // Switching it on again takes the next free voice.
  model.setSlotOn(1, true);
  EXPECT_EQ(model.slotVoice(1), 2);
}

TEST_F(OraCabinetTest, OutputStaysFiniteWithRoomAndDistanceOnEverySlot) {
  model.activate(false);
  for (int s = 0; s < OraCabinet::kSlots; ++s) {
    model.setSlotOn(s, true);
    model.setSlotCabinet(s, s * 3);
    model.setSlotMicrophone(s, s % 5);
    model.setSlotPosition(s, (s * 2) % 5);
    model.setSlotVolume(s, 0.5f);
    model.setSlotRoom(s, 0.5f);
    model.setSlotDistance(s, float(s) / 7.0f);
    model.setSlotSize(s, float(s) / 7.0f);
  }
  EXPECT_TRUE(model.roomActive());
  std::vector<float> l(kBlock), r(kBlock);
  float peak = 0.0f;
  for (int b = 0; b < 400; ++b) {
    for (int i = 0; i < kBlock; ++i) l[i] = r[i] = (i == 0 && b % 50 == 0) ? 1.0f : 0.0f;
    model.process(l.data(), r.data(), kBlock);
    model.advanceBlock();
    for (int i = 0; i < kBlock; ++i) {
      ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << b;
      peak = std::max(peak, std::fabs(l[i]));
    }
  }
  EXPECT_GT(peak, 0.0f);
}

TEST_F(OraCabinetTest, LearnLowersTheGainAndSetsTheVolume) {
  model.activate(false);
  model.setSlotOn(0, true);
  model.setSlotCabinet(0, 27);
  model.setSlotVolume(0, 1.0f);  // +20 dB into the master
  model.learnVolume(true);
  EXPECT_TRUE(model.isLearningVolume());
  model.setVolume(0.2f);  // ignored while learning
  EXPECT_EQ(model.getVolume(), 1.0f);
  runBlocks(int32_t(kRate * 5 / kBlock) + 2, 0.5f);
  EXPECT_FALSE(model.isLearningVolume());
  EXPECT_LT(model.getVolume(), 1.0f);
}

}  // namespace
