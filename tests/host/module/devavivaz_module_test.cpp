// The four-mode heads "Devavivaz" and "Cindral" heard through the plug-in's
// entry point: the product's plug-in made by its own entry code in this
// process and driven through our VST 2 test host, each head appended to its
// rack as the editor appends it (with its matched cabinet), then played on
// both channels, its Mode and Gain automated by the host, saved with the
// host's chunk and restored into fresh instances, which play a DI take bit
// for bit alike.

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

class DevavivazModuleTest : public ampora_test::LinkedPlugInTest {
 protected:
  // A plug-in at 96 kHz in blocks of 256, its rack passing the main input
  // ungated.
  vsthost::Instance& open() { return LinkedPlugInTest::open(kRate, 256); }

  // One head: appended, played, automated, saved and restored twice.
  void playAnswerAndRestore(uint32_t type, int32_t cab);

  static VL::ORA::AUDIO::AmporaInstrument& instrument(vsthost::Instance& p) { return ampora_test::instrumentOf(p); }
  static Rack& rack(vsthost::Instance& p) { return ampora_test::rackOf(p); }
  static Component* amplifier(vsthost::Instance& p, uint32_t type) {
    for (Component* c : rack(p).components())
      if (c->typeId() == type) return c;
    return nullptr;
  }
};

}  // namespace

TEST_F(DevavivazModuleTest, TheHeadPlaysAnswersTheHostAndComesBackWithTheChunk) {
  struct Head {
    uint32_t type;
    int32_t cab;
  };
  for (const Head head : {Head{16000, 4}, Head{96000, 12}}) {
    SCOPED_TRACE(head.type);
    playAnswerAndRestore(head.type, head.cab);
  }
}

void DevavivazModuleTest::playAnswerAndRestore(uint32_t type, int32_t cab) {
  vsthost::Instance& plugIn = open();
  const auto in = note(1.0, 0.2);
  ASSERT_GT(level(plugIn.processPlanar(in)[0]), 1e-3);

  Component* amp = ampora_test::appendComponent(plugIn, type);
  ASSERT_NE(amp, nullptr);
  ASSERT_NE(amp->next, nullptr);
  EXPECT_EQ(amp->next->typeId(), 156000u) << "its matched cabinet";
  EXPECT_EQ(amp->next->audio()->findParameter("Cab")->asInt(), cab);
  EXPECT_TRUE(amp->audio()->findParameter("Hz")->asBool()) << "a new head runs on 60 Hz mains";
  // The cabinet's responses are content the test build does not install:
  // switched off, it passes the head through.
  amp->next->audio()->findParameter("Pwr")->setValue(false);

  plugIn.processPlanar(note(0.2, 0.0));
  const auto played = plugIn.processPlanar(in);
  for (const auto& channel : {played[0], played[1]})
    for (float y : channel) ASSERT_TRUE(std::isfinite(y));
  EXPECT_EQ(played[0], played[1]);
  EXPECT_GT(level(played[0]), 1e-4);
  double difference = 0.0;
  for (size_t i = 0; i < played[0].size(); ++i)
    difference = std::max(difference, std::fabs(double(played[0][i]) - in[0][i]));
  EXPECT_GT(difference, 1e-2) << "the head, not the dry input";

  // The host moves Mode (0..3 over its normalised range) and Gain.
  ParameterBase& mode = *amp->audio()->findParameter("M");
  ParameterBase& gain = *amp->audio()->findParameter("Gn");
  ASSERT_GE(mode.automationIndex(), 0);
  plugIn.setParameter(mode.automationIndex(), 2.0f / 3.0f);
  plugIn.setParameter(gain.automationIndex(), 0.9f);
  plugIn.processPlanar(note(0.1, 0.0));
  EXPECT_EQ(mode.asInt(), 2);
  EXPECT_FLOAT_EQ(gain.asFloat(), 0.9f);
  const auto driven = plugIn.processPlanar(in);
  for (float y : driven[0]) ASSERT_TRUE(std::isfinite(y));
  EXPECT_GT(level(driven[0]), 1e-4);
  std::vector<uint8_t> chunk;
  ASSERT_TRUE(plugIn.getChunk(chunk));

  // Two fresh instances from the chunk: the settings come back (Gain not
  // scaled again) and a DI take plays bit for bit alike in both.
  std::vector<std::vector<float>> takes;
  for (int copy = 0; copy < 2; ++copy) {
    vsthost::Instance& fresh = open();
    ASSERT_TRUE(fresh.setChunk(chunk));
    fresh.processPlanar(note(0.2, 0.0));
    Component* restored = amplifier(fresh, type);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->audio()->findParameter("M")->asInt(), 2);
    EXPECT_FLOAT_EQ(restored->audio()->findParameter("Gn")->asFloat(), 0.9f);
    EXPECT_TRUE(restored->audio()->findParameter("Hz")->asBool());
    takes.push_back(fresh.processPlanar(in)[0]);
  }
  ASSERT_EQ(takes[0].size(), takes[1].size());
  for (size_t i = 0; i < takes[0].size(); ++i) ASSERT_EQ(takes[0][i], takes[1][i]) << i;
  EXPECT_GT(level(takes[0]), 1e-4);
}
