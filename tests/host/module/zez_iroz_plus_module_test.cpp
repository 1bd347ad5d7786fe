// "Zez Iroz+" heard through the plug-in's entry point: the product's
// plug-in made by its own entry code in this process and driven through our
// VST 2 test host, the head appended to its rack as the editor appends it
// (with its matched cabinet), then played in both channels, automated by
// the host, saved with the host's chunk and restored into fresh instances,
// which play a DI take bit for bit alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "support/linked_plugin.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;

constexpr double kRate = 96000.0;

class ZezIrozPlusModuleTest : public ampora_test::LinkedPlugInTest {
 protected:
  vsthost::Instance& open() { return LinkedPlugInTest::open(kRate, 256); }
};

std::vector<std::vector<float>> note(double seconds, double level) {
  return ampora_test::pluckedNote(kRate, seconds, level);
}

}  // namespace

TEST_F(ZezIrozPlusModuleTest, TheHeadPlaysAnswersTheHostAndComesBackWithTheChunk) {
  vsthost::Instance& plugIn = open();
  const auto in = note(1.0, 0.2);
  ASSERT_GT(ampora_test::tailLevel(plugIn.processPlanar(in)[0]), 1e-3);

  Component* amp = ampora_test::appendComponent(plugIn, 122000);
  ASSERT_NE(amp, nullptr);
  ASSERT_NE(amp->next, nullptr);
  EXPECT_EQ(amp->next->typeId(), 156000u) << "its matched cabinet";
  EXPECT_EQ(amp->next->audio()->findParameter("Cab")->asInt(), 7);
  // The cabinet's responses are content the test build does not install:
  // switched off, it passes the head through.
  amp->next->audio()->findParameter("Pwr")->setValue(false);

  plugIn.processPlanar(note(0.2, 0.0));
  const auto played = plugIn.processPlanar(in);
  for (const auto& channel : played)
    for (float y : channel) ASSERT_TRUE(std::isfinite(y));
  EXPECT_GT(ampora_test::tailLevel(played[0]), 1e-4);
  double difference = 0.0;
  for (size_t i = 0; i < played[0].size(); ++i)
    difference = std::max(difference, std::fabs(double(played[0][i]) - in[0][i]));
  EXPECT_GT(difference, 1e-2) << "the head, not the dry input";

  // The host selects the overdrive channel through its automation number;
  // the lamp follows and is not automatable itself.
  ParameterBase& channel = *amp->audio()->findParameter("O2");
  ASSERT_GE(channel.automationIndex(), 0);
  EXPECT_LT(amp->audio()->findParameter("L14")->automationIndex(), 0);
  plugIn.setParameter(channel.automationIndex(), 1.0f);
  plugIn.processPlanar(note(0.05, 0.0));
  EXPECT_TRUE(channel.asBool());
  EXPECT_TRUE(amp->audio()->findParameter("L14")->asBool());
  const auto overdrive = plugIn.processPlanar(in);
  for (float y : overdrive[0]) ASSERT_TRUE(std::isfinite(y));
  EXPECT_GT(ampora_test::tailLevel(overdrive[0]), 1e-4);

  ParameterBase& depth = *amp->audio()->findParameter("D8");
  plugIn.setParameter(depth.automationIndex(), 0.8f);
  amp->audio()->findParameter("M6")->setValue(0.3f);
  plugIn.processPlanar(note(0.1, 0.0));
  EXPECT_FLOAT_EQ(depth.asFloat(), 0.8f);
  std::vector<uint8_t> chunk;
  ASSERT_TRUE(plugIn.getChunk(chunk));

  // Two fresh instances from the chunk: the settings come back, the lamp
  // shows the channel, and a DI take plays bit for bit alike in both.
  const std::vector<float> take = expectChunkRestoresAlike(chunk, kRate, 256, 122000, in, [](Component& restored) {
    EXPECT_TRUE(restored.audio()->findParameter("O2")->asBool());
    EXPECT_TRUE(restored.audio()->findParameter("L14")->asBool());
    EXPECT_FLOAT_EQ(restored.audio()->findParameter("M6")->asFloat(), 0.3f);
    EXPECT_FLOAT_EQ(restored.audio()->findParameter("D8")->asFloat(), 0.8f);
  });
  EXPECT_GT(ampora_test::tailLevel(take), 1e-4);
}
