#include "rack/component/meter_law.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>

#include "dsp/base/relaxed_atomic.h"
#include "rack/component/component_audio.h"
#include "support/quiet_effect.h"

namespace {

using VL::ORA::COMP::meterDisplayValue;

TEST(MeterLaw, TheSquareRootLimitedToOneAndZeroForNonsense) {
  const float infinity = std::numeric_limits<float>::infinity();
  const struct {
    float level;
    float shown;
  } cases[] = {
      {0.25f, 0.5f},
      {4.0f, 1.0f},
      {1.0f, 1.0f},
      {0.0f, 0.0f},
      {1e-4f, 1e-2f},
      {0.81f, 0.9f},
      {1.0000001f, 1.0f},
      {infinity, 1.0f},
      {-0.25f, 0.0f},
      {-0.0f, 0.0f},
      {-infinity, 0.0f},
      {std::nanf(""), 0.0f},
      {std::ldexp(1.0f, -140), std::ldexp(1.0f, -70)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    const float shown = meterDisplayValue(c.level);
    EXPECT_FALSE(std::isnan(shown));
    EXPECT_NEAR(shown, c.shown, 1e-6f * c.shown);
  }
}

// A component whose DSP keeps two levels, as the impulse-response
// components' DSP does.
class LevelDsp : public ampora_test::QuietEffect {
 public:
  using CopiedAsImage = LevelDsp;

  VL::DSP::RelaxedAtomic<float> left{0.0f};
  VL::DSP::RelaxedAtomic<float> right{0.0f};
};

class LevelAudio : public VL::ORA::COMP::ComponentAudio<LevelAudio, LevelDsp> {};

TEST(PanelMeter, ShowsTheTwoLevelsByTheLawAndClearsThemUnlessTold) {
  using VL::ORA::COMP::takePanelMeter;
  LevelAudio audio;
  audio.ownDsp().left = 0.25f;
  audio.ownDsp().right = 4.0f;
  const VL::ORA::COMP::PanelMeterValues kept = takePanelMeter(&audio, &LevelDsp::left, &LevelDsp::right, false);
  EXPECT_EQ(kept.first, 0.5f);
  EXPECT_EQ(kept.second, 1.0f);
  EXPECT_EQ(audio.ownDsp().left.load(), 0.25f) << "the loop station's read leaves the levels";
  const VL::ORA::COMP::PanelMeterValues read = takePanelMeter(&audio, &LevelDsp::left, &LevelDsp::right);
  EXPECT_EQ(read.first, 0.5f);
  EXPECT_EQ(read.second, 1.0f);
  // A second read without new audio shows nothing.
  const VL::ORA::COMP::PanelMeterValues again = takePanelMeter(&audio, &LevelDsp::left, &LevelDsp::right);
  EXPECT_EQ(again.first, 0.0f);
  EXPECT_EQ(again.second, 0.0f);
  // No audio half: both 0.
  const VL::ORA::COMP::PanelMeterValues none = takePanelMeter<LevelDsp>(nullptr, &LevelDsp::left, &LevelDsp::right);
  EXPECT_EQ(none.first, 0.0f);
  EXPECT_EQ(none.second, 0.0f);
}

// The editor polls the meters about 30 times a second while the audio
// thread runs the component: a read never keeps the audio thread out, so it
// completes while the audio thread is inside the component's callback (a
// hold would wait for that callback to end and then make the audio thread
// skip the next one), and a level raised between two reads is not lost.
TEST(PanelMeter, ReadsBesideARunningCallbackWithoutHoldingTheComponent) {
  using VL::ORA::COMP::takePanelMeter;
  LevelAudio audio;
  audio.ownDsp().left = 0.25f;
  audio.ownDsp().right = 0.0625f;
  // The audio thread inside the component's callback.
  ASSERT_TRUE(audio.guard.enter());
  auto read =
      std::async(std::launch::async, [&audio] { return takePanelMeter(&audio, &LevelDsp::left, &LevelDsp::right); });
  const bool prompt = read.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  audio.guard.leave();
  EXPECT_TRUE(prompt) << "the read waited for the callback";
  const VL::ORA::COMP::PanelMeterValues shown = read.get();
  EXPECT_EQ(shown.first, 0.5f);
  EXPECT_EQ(shown.second, 0.25f);
  EXPECT_EQ(audio.guard.holding.load(), 0);
  EXPECT_TRUE(audio.guard.enter()) << "the next callback runs";
  audio.guard.leave();
  EXPECT_EQ(audio.guard.skippedCallbacks.load(), 0u);
}

}  // namespace
