// "Jump" heard through the plug-in's entry point: the product's plug-in
// made by its own entry code in this process and driven through our VST 2
// test host, the head appended to its rack as the editor appends it (with
// its matched cabinet), then played,
// automated by the host, saved with the host's chunk and restored into two
// fresh instances, which play a DI take bit for bit alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/models/jump.h"
#include "rack/component/component.h"
#include "rack/component/parameter.h"
#include "rack/components/jump.h"
#include "support/linked_plugin.h"

namespace {

using namespace VL::VST2;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;

constexpr double kRate = 96000.0;
constexpr uint32_t kJump = 101000;

std::vector<std::vector<float>> note(double seconds, double level) {
  return ampora_test::pluckedNote(kRate, seconds, level);
}

double level(const std::vector<float>& x) { return ampora_test::tailLevel(x); }

class JumpModuleTest : public ampora_test::LinkedPlugInTest {
 protected:
  // A plug-in at 96 kHz in blocks of 256, its rack passing the main input
  // ungated.
  vsthost::Instance& open() { return LinkedPlugInTest::open(kRate, 256); }
};

}  // namespace

TEST_F(JumpModuleTest, TheHeadPlaysAnswersTheHostAndComesBackWithTheChunk) {
  vsthost::Instance& plugIn = open();
  const auto in = note(1.0, 0.2);
  ASSERT_GT(level(plugIn.processPlanar(in)[0]), 1e-3);

  Component* amp = ampora_test::appendComponent(plugIn, kJump);
  ASSERT_NE(amp, nullptr);
  ASSERT_NE(amp->next, nullptr);
  EXPECT_EQ(amp->next->typeId(), 156000u) << "its matched cabinet";
  EXPECT_EQ(amp->next->audio()->findParameter("Cab")->asInt(), 9);

  plugIn.processPlanar(note(0.2, 0.0));
  const auto played = plugIn.processPlanar(in);
  for (const auto& channel : {played[0], played[1]})
    for (float y : channel) ASSERT_TRUE(std::isfinite(y));
  const double clean = level(played[0]);
  EXPECT_GT(clean, 1e-4);
  double difference = 0.0;
  for (size_t i = 0; i < played[0].size(); ++i)
    difference = std::max(difference, std::fabs(double(played[0][i]) - in[0][i]));
  EXPECT_GT(difference, 1e-2) << "the head, not the dry input";
  // Both models of the live pair hold one speaker load (the test build
  // installs no cabinet responses, so the cabinet may hand over none).
  auto* audio = static_cast<VL::ORA::COMP::Lead800MK2AU*>(amp->audio());
  auto* live = static_cast<VL::ORA::COMP::Lead800MK2AU::Pair*>(audio->dspAddress(audio->liveDsp()));
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->right().keptSpeakerLoad().index, live->left().keptSpeakerLoad().index);

  // The host switches "Gain Mode" on and moves "Preamp" through their
  // automation numbers.
  ParameterBase& gainMode = *amp->audio()->findParameter("Hg");
  ParameterBase& preamp = *amp->audio()->findParameter("V1");
  ASSERT_GE(gainMode.automationIndex(), 16);
  plugIn.setParameter(gainMode.automationIndex(), 1.0f);
  plugIn.setParameter(preamp.automationIndex(), 0.8f);
  plugIn.processPlanar(note(0.1, 0.0));
  EXPECT_TRUE(gainMode.asBool());
  EXPECT_FLOAT_EQ(preamp.asFloat(), 0.8f);
  const auto driven = plugIn.processPlanar(in);
  for (float y : driven[0]) ASSERT_TRUE(std::isfinite(y));
  EXPECT_GT(level(driven[0]), 1e-4);

  std::vector<uint8_t> chunk;
  ASSERT_TRUE(plugIn.getChunk(chunk));
  std::vector<std::vector<float>> takes;
  for (int copy = 0; copy < 2; ++copy) {
    vsthost::Instance& fresh = open();
    ASSERT_TRUE(fresh.setChunk(chunk));
    fresh.processPlanar(note(0.2, 0.0));
    Component* restored = ampora_test::findComponent(fresh, kJump);
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->audio()->findParameter("Hg")->asBool());
    EXPECT_FLOAT_EQ(restored->audio()->findParameter("V1")->asFloat(), 0.8f);
    takes.push_back(fresh.processPlanar(in)[0]);
  }
  ASSERT_EQ(takes[0].size(), takes[1].size());
  for (size_t i = 0; i < takes[0].size(); ++i) ASSERT_EQ(takes[0][i], takes[1][i]) << i;
  EXPECT_GT(level(takes[0]), 1e-4);
}
