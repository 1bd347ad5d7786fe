// The drive pedals heard through the plug-in's entry point: the product's
// plug-in made by its own entry code in this process and driven through
// our VST 2 test host; each pedal appended to its rack, played and taken
// out again, one automated by the host, saved with the host's chunk and
// restored into a fresh instance.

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

class DrivePedalModuleTest : public ampora_test::LinkedPlugInTest {
 protected:
  // A plug-in at 96 kHz in blocks of 256, its rack passing the main input
  // ungated.
  vsthost::Instance& open() { return LinkedPlugInTest::open(kRate, 256); }

  static VL::ORA::AUDIO::AmporaInstrument& instrument(vsthost::Instance& p) { return ampora_test::instrumentOf(p); }
  static Rack& rack(vsthost::Instance& p) { return ampora_test::rackOf(p); }
  static Component* find(vsthost::Instance& p, uint32_t type) { return ampora_test::findComponent(p, type); }
};

}  // namespace

TEST_F(DrivePedalModuleTest, EachPedalPlaysAnswersTheHostAndComesBackWithTheChunk) {
  const uint32_t types[] = {15000, 42000, 44000, 17000, 84000, 46000};
  const auto in = note(0.6, 0.2);
  std::vector<uint8_t> chunk;
  {
    vsthost::Instance& plugIn = open();
    const double dry = level(plugIn.processPlanar(in)[0]);
    ASSERT_GT(dry, 1e-3);
    for (uint32_t type : types) {
      SCOPED_TRACE(type);
      // One pedal at a time in the rack: it plays, and differs from the
      // dry input.
      Component* pedal = ampora_test::appendComponent(plugIn, type);
      ASSERT_NE(pedal, nullptr);
      plugIn.processPlanar(note(0.1, 0.0));
      const auto played = plugIn.processPlanar(in);
      for (const auto& channel : {played[0], played[1]})
        for (float y : channel) ASSERT_TRUE(std::isfinite(y));
      EXPECT_GT(level(played[0]), 1e-4);
      double difference = 0.0;
      for (size_t i = 0; i < played[0].size(); ++i)
        difference = std::max(difference, std::fabs(double(played[0][i]) - in[0][i]));
      EXPECT_GT(difference, 1e-3) << "the pedal, not the dry input";
      if (type != 46000) rack(plugIn).removeComponent(pedal, true);
      plugIn.processPlanar(note(0.05, 0.0));
    }
    // The ZeRavu stays. The host moves its "Distortion" through its
    // automation number; "Stereo" goes on.
    Component* zeRavu = find(plugIn, 46000);
    ASSERT_NE(zeRavu, nullptr);
    ParameterBase& drive = *zeRavu->audio()->findParameter("D");
    ASSERT_GE(drive.automationIndex(), 16);
    plugIn.setParameter(drive.automationIndex(), 0.9f);
    plugIn.processPlanar(note(0.05, 0.0));
    EXPECT_FLOAT_EQ(drive.asFloat(), 0.9f);
    zeRavu->audio()->findParameter("CASSt")->setValue(true);
    zeRavu->audio()->findParameter("PM")->setValue(0.25f);
    // The lamp of a Scorcher is never offered to the host.
    auto scorcher = instrument(plugIn).database()->componentsDatabase()->createComponent(15000);
    Component* s = scorcher.release();
    rack(plugIn).appendComponent(s);
    plugIn.processPlanar(in);
    EXPECT_LT(s->audio()->findParameter("Lmp")->automationIndex(), 0);
    EXPECT_GE(s->audio()->findParameter("Dr")->automationIndex(), 16);
    EXPECT_GT(s->audio()->findParameter("Lmp")->asFloat(), 0.0f) << "a played Scorcher lights its lamp";
    ASSERT_TRUE(plugIn.getChunk(chunk));
  }

  vsthost::Instance& fresh = open();
  ASSERT_TRUE(fresh.setChunk(chunk));
  fresh.processPlanar(note(0.2, 0.0));
  Component* restored = find(fresh, 46000);
  ASSERT_NE(restored, nullptr);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("D")->asFloat(), 0.9f);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("PM")->asFloat(), 0.25f);
  EXPECT_TRUE(restored->audio()->findParameter("CASSt")->asBool());
  ASSERT_NE(find(fresh, 15000), nullptr);
  const auto again = fresh.processPlanar(in);
  for (float y : again[0]) ASSERT_TRUE(std::isfinite(y));
  EXPECT_GT(level(again[0]), 1e-4);
}
