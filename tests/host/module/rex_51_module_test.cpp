// "Rex 51" heard through the plug-in's entry point: the product's plug-in
// made by its own entry code in this process and driven through our VST 2
// test host, the head appended to its rack as the editor appends it (with
// its matched cabinet), then played on both channels, automated by the
// host, saved with the host's chunk and restored into fresh instances,
// which play a DI take bit for bit alike.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/module/product_user_interface.h"
#include "host/shell/ampora_instrument.h"
#include "host/shell/ampora_plugin.h"
#include "host/shell/app/ampora_app_module.h"
#include "host/shell/app/plugin_entry.h"
#include "host/shell/app/product_identity.h"
#include "host/shell/plugin_test_environment.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "support/linked_plugin.h"
#include "tools/vst-host/vst_host.h"

namespace {

using namespace VL::VST2;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::DB::Rack;

constexpr double kRate = 96000.0;

std::vector<std::vector<float>> note(double seconds, double level) {
  return ampora_test::pluckedNote(kRate, seconds, level);
}

double level(const std::vector<float>& x) { return ampora_test::tailLevel(x); }

class Rex51ModuleTest : public ampora_test::LinkedPlugInTest {
 protected:
  // A plug-in at 96 kHz in blocks of 256, its rack passing the main input
  // ungated.
  vsthost::Instance& open() { return LinkedPlugInTest::open(kRate, 256); }

  static VL::ORA::AUDIO::AmporaInstrument& instrument(vsthost::Instance& p) { return ampora_test::instrumentOf(p); }
  static Rack& rack(vsthost::Instance& p) { return ampora_test::rackOf(p); }
};

}  // namespace

TEST_F(Rex51ModuleTest, TheHeadPlaysAnswersTheHostAndComesBackWithTheChunk) {
  vsthost::Instance& plugIn = open();
  const auto in = note(1.0, 0.2);
  const double dry = level(plugIn.processPlanar(in)[0]);
  ASSERT_GT(dry, 1e-3);

  Component* amp = ampora_test::appendComponent(plugIn, 134000);
  ASSERT_NE(amp, nullptr);
  ASSERT_NE(amp->next, nullptr);
  EXPECT_EQ(amp->next->typeId(), 156000u) << "its matched cabinet";
  EXPECT_EQ(amp->next->audio()->findParameter("Cab")->asInt(), 17);
  // The cabinet's responses are content the test build does not install:
  // switched off, it passes the head through.
  amp->next->audio()->findParameter("Pwr")->setValue(false);

  plugIn.processPlanar(note(0.2, 0.0));
  const auto played = plugIn.processPlanar(in);
  for (const auto& channel : {played[0], played[1]})
    for (float y : channel) ASSERT_TRUE(std::isfinite(y));
  const double rhythm = level(played[0]);
  EXPECT_GT(rhythm, 1e-4);
  double difference = 0.0;
  for (size_t i = 0; i < played[0].size(); ++i)
    difference = std::max(difference, std::fabs(double(played[0][i]) - in[0][i]));
  EXPECT_GT(difference, 1e-2) << "the head, not the dry input";

  // The host selects the lead channel through its automation number; the
  // lamps follow.
  ParameterBase& channel = *amp->audio()->findParameter("L13");
  ASSERT_GE(channel.automationIndex(), 16);
  EXPECT_LT(amp->audio()->findParameter("L18")->automationIndex(), 0) << "the lamps are not automatable";
  plugIn.setParameter(channel.automationIndex(), 1.0f);
  plugIn.processPlanar(note(0.05, 0.0));
  EXPECT_TRUE(channel.asBool());
  EXPECT_TRUE(amp->audio()->findParameter("L18")->asBool());
  EXPECT_FALSE(amp->audio()->findParameter("R17")->asBool());
  const auto lead = plugIn.processPlanar(in);
  for (float y : lead[0]) ASSERT_TRUE(std::isfinite(y));
  EXPECT_GT(level(lead[0]), 1e-4);

  ParameterBase& presence = *amp->audio()->findParameter("P7");
  plugIn.setParameter(presence.automationIndex(), 0.8f);
  amp->audio()->findParameter("B15")->setValue(true);
  plugIn.processPlanar(note(0.1, 0.0));
  EXPECT_FLOAT_EQ(presence.asFloat(), 0.8f);
  std::vector<uint8_t> chunk;
  ASSERT_TRUE(plugIn.getChunk(chunk));

  // Two fresh instances from the chunk: the settings come back, the lamps
  // show the channel, and a DI take plays bit for bit alike in both.
  const std::vector<float> take = expectChunkRestoresAlike(chunk, kRate, 256, 134000, in, [](Component& restored) {
    EXPECT_TRUE(restored.audio()->findParameter("L13")->asBool());
    EXPECT_TRUE(restored.audio()->findParameter("L18")->asBool());
    EXPECT_TRUE(restored.audio()->findParameter("B15")->asBool());
    EXPECT_FLOAT_EQ(restored.audio()->findParameter("P7")->asFloat(), 0.8f);
  });
  EXPECT_GT(level(take), 1e-4);
}
