// The rack's input and output stage.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "rack/component/component_audio_base.h"
#include "rack/component/in_out_processor.h"
#include "rack/component/parameter.h"

using VL::ORA::COMP::ParameterBase;

TEST(InOutProcessor, InputStageFeedsThePairsAndOutputStageMeters) {
  std::vector<float> mainL(8), mainR(8), mixL(8, 9.0f), mixR(8, 9.0f), sideL(8, 9.0f), sideR(8, 9.0f);
  VL::ORA::AUDIO::InOutProcessor stage;
  stage.setBuffers({mainL.data(), mainR.data()}, {mixL.data(), mixR.data()}, {sideL.data(), sideR.data()});
  std::vector<float> in(12);
  for (size_t i = 0; i < in.size(); ++i) in[i] = float(i);
  const float* mono[1] = {in.data()};
  VL::ORA::COMP::AudioSystemData slice;
  slice.mainInput = mono;
  slice.mainInputChannels = 1;
  std::vector<float> outL(12, 5.0f), outR(12, 5.0f);
  float* outs[2] = {outL.data(), outR.data()};
  slice.output = outs;
  slice.outputChannels = 2;
  stage.processInput(slice, 4, 8);
  EXPECT_EQ(mainL[0], 4.0f);
  EXPECT_EQ(mainR[7], 11.0f) << "a mono input feeds both channels";
  EXPECT_EQ(mixL[3], 0.0f);
  EXPECT_EQ(sideR[5], 0.0f) << "a missing side-chain writes zeros";
  mainR[6] = -20.0f;
  float peaks[2];
  stage.processOutput(slice, 4, 8, peaks);
  EXPECT_EQ(outL[3], 5.0f) << "before the offset nothing is written";
  EXPECT_EQ(outL[4], 4.0f);
  EXPECT_EQ(outR[10], -20.0f);
  EXPECT_EQ(peaks[0], 11.0f);
  EXPECT_EQ(peaks[1], 20.0f);
  slice.outputDisconnected = 0b10;
  outR.assign(12, 5.0f);
  stage.processOutput(slice, 4, 8, peaks);
  EXPECT_EQ(outR[6], 5.0f) << "a disconnected channel is not written";
  EXPECT_EQ(peaks[1], 0.0f);
}

namespace {

using VL::ORA::AUDIO::InOutProcessor;

// A prepared, active output stage on pairs of its own, with a two-channel
// host output.
struct OutputStage {
  static constexpr int32_t kBlock = 128;
  explicit OutputStage(float rate = 88200.0f) {
    stage.initialize();
    stage.prepare(rate, kBlock, 1);
    stage.activate(true);
    stage.setBuffers({mainL.data(), mainR.data()}, {mixL.data(), mixR.data()}, {sideL.data(), sideR.data()});
    slice.output = outs;
    slice.outputChannels = 2;
  }
  // One section of `frames` frames whose signal is `value` on both channels
  // (the mix pair silent); the output stays in outL/outR.
  void section(int32_t frames, float value) {
    std::fill(mainL.begin(), mainL.begin() + frames, value);
    std::fill(mainR.begin(), mainR.begin() + frames, value);
    std::fill(mixL.begin(), mixL.end(), 0.0f);
    std::fill(mixR.begin(), mixR.end(), 0.0f);
    stage.processOutput(slice, 0, frames, peaks);
  }
  InOutProcessor stage;
  std::vector<float> mainL = std::vector<float>(kBlock), mainR = std::vector<float>(kBlock);
  std::vector<float> mixL = std::vector<float>(kBlock), mixR = std::vector<float>(kBlock);
  std::vector<float> sideL = std::vector<float>(kBlock), sideR = std::vector<float>(kBlock);
  std::vector<float> outL = std::vector<float>(kBlock), outR = std::vector<float>(kBlock);
  float* outs[2] = {outL.data(), outR.data()};
  VL::ORA::COMP::AudioSystemData slice;
  float peaks[2] = {};
};

}  // namespace

TEST(InOutProcessor, HeaderParametersShowTheirLawsAndStartAtTheirDefaults) {
  VL::ORA::COMP::InOutProcessorComp header;
  header.configure();
  VL::ORA::COMP::ComponentAudioBase& audio = *header.audio();
  std::vector<std::string> ids;
  for (const auto& p : audio.parameters()) ids.push_back(p->id());
  EXPECT_EQ(ids, (std::vector<std::string>{"A", "G", "T", "MV", "L", "LC", "RC", "Lmp", "Lrn", "VBP"}))
      << "no \"Pwr\": the header has no power switch";
  struct Text {
    const char* id;
    float normalized;
    const char* text;
  };
  const Text texts[] = {
      {"MV", 0.0f, "-Inf dB"}, {"MV", 1.0f, " +6.0dB"}, {"MV", 0.8653675f, " +0.0dB"}, {"A", 0.0f, "-20.0dB"},
      {"A", 1.0f, "+20.0dB"},  {"A", 0.5f, " +0.0dB"},  {"T", 0.0f, "-80.0dB"},        {"T", 1.0f, "-20.0dB"},
      {"T", 0.1f, "-74.0dB"},  {"L", 1.0f, "on"},       {"LC", 0.4f, "off"},
  };
  for (const Text& t : texts) {
    std::string out;
    ASSERT_TRUE(audio.findParameter(t.id)->valueTextFor(t.normalized, out)) << t.id;
    EXPECT_EQ(out, t.text) << t.id << " at " << t.normalized;
  }
  struct Default {
    const char* id;
    float normalized;
  };
  // Without a document "Stompdeck1" counts as absent (2): the left input on.
  const Default defaults[] = {{"A", 0.5f},  {"G", 1.0f},  {"T", 0.1f},   {"MV", 0.8653675f}, {"L", 1.0f},
                              {"LC", 1.0f}, {"RC", 0.0f}, {"Lrn", 0.0f}, {"VBP", 0.0f}};
  for (const Default& d : defaults)
    EXPECT_NEAR(audio.findParameter(d.id)->normalizedValue(), d.normalized, 1e-6f) << d.id;
  using P = ParameterBase;
  struct Flags {
    const char* id;
    uint32_t set, clear;
  };
  const Flags flags[] = {
      {"A", P::kStored | P::kAutomatable, P::kModulatable},
      {"LC", P::kBinary | P::kMetaParam, P::kAutomatable},
      {"Lmp", 0, P::kStored | P::kAutomatable},
      {"Lrn", P::kBinary | P::kMetaParam, P::kStored | P::kAutomatable | P::kModulatable},
      {"VBP", P::kBinary | P::kHostBypass | P::kStored, 0},
  };
  for (const Flags& f : flags) {
    const uint32_t got = audio.findParameter(f.id)->flags();
    EXPECT_EQ(got & f.set, f.set) << f.id;
    EXPECT_EQ(got & f.clear, 0u) << f.id;
  }
  // The law: 0 at 0, about +6 dB at 1, exactly 1 at the 0 dB position.
  EXPECT_EQ(InOutProcessor::masterGain(0.0f), 0.0f);
  EXPECT_NEAR(InOutProcessor::masterGain(1.0f), 1.9953f, 1e-3f);
  EXPECT_EQ(InOutProcessor::masterGain(0.8653675f), 1.0f);
  EXPECT_EQ(InOutProcessor::masterGain(std::nanf("")), 0.0f);
}

TEST(InOutProcessor, AMasterVolumeChangeRampsOverTwentyMillisecondsOfBlocksAndLandsOnItsTarget) {
  OutputStage s;
  ASSERT_EQ(s.stage.rampBlocks(), 14) << "(int)(88200 x 0.02 / 128 + 0.5)";
  const float from = s.stage.gainRamp().gain.lanes[0];
  ASSERT_EQ(from, 1.0f);
  s.stage.setMasterAmp(1.0f);
  const float target = InOutProcessor::masterGain(1.0f);
  // The block step that finds the new target starts the ramp.
  s.stage.updateGainRamp();
  const double step = (double(target) - double(from)) / (14.0 * OutputStage::kBlock);
  // Any split of a block into sections gives the same samples, and each
  // frame gets the linear ramp's gain.
  const std::vector<std::vector<int32_t>> splits = {{128}, {13, 115}, {1, 37, 90}, {64, 64}};
  int64_t frame = 0;
  for (int32_t block = 0; block < 14; ++block) {
    const std::vector<int32_t>& split = splits[size_t(block) % splits.size()];
    int32_t at = 0;
    for (int32_t frames : split) {
      // Below the limiter's knee even at +6 dB.
      s.section(frames, 0.25f);
      for (int32_t i = 0; i < frames; ++i)
        ASSERT_NEAR(s.outL[size_t(i)], 0.25 * (double(from) + step * double(frame + i)), 1e-5) << "block " << block;
      frame += frames;
      at += frames;
      // A part block leaves the lanes on the next frame's gain.
      ASSERT_NEAR(s.stage.gainRamp().gain.lanes[0], double(from) + step * double(frame), 2e-5);
    }
    ASSERT_EQ(at, OutputStage::kBlock);
    EXPECT_NE(s.stage.gainRamp().gain.lanes[0], target) << "still ramping in block " << block;
    s.stage.updateGainRamp();
  }
  // The 14th block step snaps exactly onto the target and stops.
  for (float lane : s.stage.gainRamp().gain.lanes) EXPECT_EQ(lane, target);
  for (float step4 : s.stage.gainRamp().gain.increments) EXPECT_EQ(step4, 0.0f);
  s.section(128, 0.25f);
  EXPECT_EQ(s.outL[100], 0.25f * target);

  // "MV" at 0 silences the output once its ramp ended.
  s.stage.setMasterAmp(0.0f);
  for (int i = 0; i < 16; ++i) {
    s.stage.updateGainRamp();
    s.section(128, 0.25f);
  }
  for (float x : s.outL) EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(s.peaks[0], 0.0f);
}

TEST(InOutProcessor, TheLimiterHoldsATwelveDecibelBurstUnderItsCeilingAndSwitchesWithFades) {
  OutputStage s;
  // +12 dBFS (3.98) of a 441 Hz sine for 100 ms, with the limiter on from
  // the stage's activation.
  const float amplitude = std::pow(10.0f, 12.0f / 20.0f);
  const float ceiling = 0.99991f;
  float loudest = 0.0f;
  int64_t frame = 0;
  for (int block = 0; block < 70; ++block) {
    for (int32_t i = 0; i < OutputStage::kBlock; ++i, ++frame)
      s.mainL[size_t(i)] = s.mainR[size_t(i)] =
          amplitude * float(std::sin(2.0 * M_PI * 441.0 * double(frame) / 88200.0));
    std::fill(s.mixL.begin(), s.mixL.end(), 0.0f);
    std::fill(s.mixR.begin(), s.mixR.end(), 0.0f);
    s.stage.processOutput(s.slice, 0, OutputStage::kBlock, s.peaks);
    s.stage.updateGainRamp();
    loudest = std::max({loudest, s.peaks[0], s.peaks[1]});
  }
  EXPECT_GT(loudest, 0.9f);
  EXPECT_LE(loudest, ceiling + 1e-6f);
  EXPECT_GE(s.stage.limiter().currentGain(), 1e-6f);

  // After the last peak the stage's limiter holds its gain for 69 blocks
  // (Hold 0: 0.1 s at 88.2 kHz / 128), then recovers by its release factor
  // (Release 0.5: 1 + 1/fs as a float) every sample, up to 1.
  const float held = s.stage.limiter().currentGain();
  ASSERT_LT(held, 0.5f);
  for (int block = 1; block <= 69; ++block) {
    s.section(128, 0.0f);
    s.stage.updateGainRamp();
    ASSERT_EQ(s.stage.limiter().currentGain(), held) << block;
  }
  const float factor = 1.0f + 1.0f / 88200.0f;
  float expected = held;
  for (int block = 0; block < 3; ++block) {
    s.section(128, 0.0f);
    s.stage.updateGainRamp();
    for (int i = 0; i < 128; ++i) expected = std::min(expected * factor, 1.0f);
    EXPECT_NEAR(s.stage.limiter().currentGain(), expected, 1e-6f) << block;
  }
  EXPECT_GT(s.stage.limiter().currentGain(), held);

  // "L" off: the limiter fades out and then stops.
  s.stage.setLimiterOnOff(false);
  EXPECT_EQ(s.stage.limiter().state(), VL::DSP::EffectBase::FadingOut);
  for (int i = 0; i < 20; ++i) s.stage.updateGainRamp();
  EXPECT_EQ(s.stage.limiter().state(), VL::DSP::EffectBase::Off);
  s.section(128, 2.0f);
  EXPECT_EQ(s.outL[50], 2.0f) << "an unlimited signal passes";
  // On again: reset first (no gain reduction left over), then active.
  s.stage.setLimiterOnOff(true);
  EXPECT_EQ(s.stage.limiter().state(), VL::DSP::EffectBase::Active);
  EXPECT_EQ(s.stage.limiter().currentGain(), 1.0f);
  // A stage that does not run leaves the switch for its activation.
  s.stage.deactivate(false);
  s.stage.setLimiterOnOff(false);
  s.stage.setLimiterOnOff(true);
  EXPECT_EQ(s.stage.limiter().state(), VL::DSP::EffectBase::Off);
  s.stage.activate(true);
  EXPECT_EQ(s.stage.limiter().state(), VL::DSP::EffectBase::Active);
}

// NaN and infinity a host sends enter the rack as 0 (the finite samples
// beside them unchanged); a section that reaches the output stage not
// finite (a component adding to the mix pair went bad) leaves it as
// silence, the stage starts again from rest, and the next section plays.
// While its limiter is Active the stage promises its limit level as the
// output's ceiling, and none while the limiter is off.
TEST(InOutProcessor, NonFiniteSamplesNeitherEnterNorLeaveTheRack) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  OutputStage s;
  const std::vector<float> left{0.5f, kNaN, -kInf, 0.25f, 1e-40f, kInf, -0.5f, 3.0e38f};
  const std::vector<float> side(8, kNaN);
  const float* mains[2] = {left.data(), left.data()};
  const float* sides[2] = {side.data(), side.data()};
  s.slice.mainInput = mains;
  s.slice.mainInputChannels = 2;
  s.slice.sideChainInput = sides;
  s.slice.sideChainChannels = 2;
  s.stage.processInput(s.slice, 0, 8);
  const std::vector<float> expected{0.5f, 0.0f, 0.0f, 0.25f, 1e-40f, 0.0f, -0.5f, 3.0e38f};
  EXPECT_EQ(std::vector<float>(s.mainL.begin(), s.mainL.begin() + 8), expected);
  EXPECT_EQ(std::vector<float>(s.mainR.begin(), s.mainR.begin() + 8), expected);
  EXPECT_EQ(std::vector<float>(s.sideL.begin(), s.sideL.begin() + 8), std::vector<float>(8, 0.0f));

  // A limited burst leaves the limiter's gain down; then a bad section.
  s.section(128, 4.0f);
  ASSERT_LT(s.stage.limiter().kernelState().gain, 0.5f);
  EXPECT_EQ(s.stage.outputCeiling(), s.stage.limiter().coefficients().limitLevel);
  std::fill(s.mainL.begin(), s.mainL.end(), 0.1f);
  std::fill(s.mainR.begin(), s.mainR.end(), 0.1f);
  s.mixL.assign(s.mixL.size(), 0.0f);
  s.mixR.assign(s.mixR.size(), 0.0f);
  s.mixR[17] = kNaN;
  s.stage.processOutput(s.slice, 0, 64, s.peaks);
  for (int32_t i = 0; i < 64; ++i) {
    ASSERT_EQ(s.outL[size_t(i)], 0.0f) << i;
    ASSERT_EQ(s.outR[size_t(i)], 0.0f) << i;
  }
  EXPECT_EQ(s.stage.limiter().kernelState().gain, 1.0f) << "the stage starts from rest";
  s.section(64, 0.1f);
  EXPECT_EQ(s.outL[10], 0.1f);
  EXPECT_EQ(s.outR[63], 0.1f);

  s.stage.setLimiterOnOff(false);
  EXPECT_EQ(s.stage.outputCeiling(), 0.0f) << "fading out: no ceiling";
  for (int i = 0; i < 20; ++i) s.stage.updateGainRamp();
  EXPECT_EQ(s.stage.outputCeiling(), 0.0f);
}

TEST(InOutProcessor, PeaksAreTheLargestMagnitudeOfWhatWasWritten) {
  OutputStage s;
  std::fill(s.mainL.begin(), s.mainL.end(), 0.1f);
  std::fill(s.mainR.begin(), s.mainR.end(), 0.0f);
  std::fill(s.mixL.begin(), s.mixL.end(), 0.0f);
  std::fill(s.mixR.begin(), s.mixR.end(), 0.0f);
  s.mainL[126] = -0.7f;  // a negative sample in the last frames
  s.mixR[3] = -0.3f;     // the mix pair is summed in
  s.stage.processOutput(s.slice, 0, 128, s.peaks);
  EXPECT_EQ(s.peaks[0], 0.7f);
  EXPECT_EQ(s.peaks[1], 0.3f);
  // One output channel: its peak on both sides.
  s.slice.outputChannels = 1;
  s.section(64, -0.4f);
  EXPECT_EQ(s.peaks[0], 0.4f);
  EXPECT_EQ(s.peaks[1], 0.4f);
}
