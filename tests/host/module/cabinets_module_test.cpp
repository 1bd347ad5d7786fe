// The two cabinets heard through the plug-in's entry point: "Cabinets &
// Mics" (with its sub-cabinet) and "Matched Cabinet" appended to the rack of
// the product's plug-in made in this process and driven through our VST 2
// test host, played, saved with the host's chunk and restored into a fresh
// instance.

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
#include "rack/components/cabinet_head.h"
#include "rack/components/matched_cabinet.h"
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

class CabinetsModuleTest : public ampora_test::LinkedPlugInTest {
 protected:
  // A plug-in at 96 kHz in blocks of 256, its rack passing the main input
  // ungated.
  vsthost::Instance& open() { return LinkedPlugInTest::open(kRate, 256); }

  static VL::ORA::AUDIO::AmporaInstrument& instrument(vsthost::Instance& p) { return ampora_test::instrumentOf(p); }
  static Rack& rack(vsthost::Instance& p) { return ampora_test::rackOf(p); }
  static Component* find(vsthost::Instance& p, uint32_t type) { return ampora_test::findComponent(p, type); }
  static Component* append(vsthost::Instance& p, uint32_t type) { return ampora_test::appendComponent(p, type); }
};

}  // namespace

TEST_F(CabinetsModuleTest, BothCabinetsPlayLoadTheAmplifierAndComeBackWithTheChunk) {
  vsthost::Instance& plugIn = open();
  const auto in = note(1.0, 0.2);
  ASSERT_GT(level(plugIn.processPlanar(in)[0]), 1e-3);

  // Cabinets & Mics behind the dry input: one sub-cabinet, on.
  Component* head = append(plugIn, 11000);
  ASSERT_NE(head->next, nullptr);
  ASSERT_EQ(head->next->typeId(), 10000u);
  Component* sub = head->next;
  sub->audio()->findParameter("Cab")->setValue(int32_t(19));
  sub->audio()->findParameter("MPos")->setValue(int32_t(4));
  head->audio()->findParameter("MV")->setValue(0.6f);
  plugIn.processPlanar(note(0.2, 0.0));
  const auto played = plugIn.processPlanar(in);
  for (const auto& channel : {played[0], played[1]})
    for (float y : channel) ASSERT_TRUE(std::isfinite(y));
  EXPECT_GT(level(played[0]), 1e-4);
  double difference = 0.0;
  for (size_t i = 0; i < played[0].size(); ++i)
    difference = std::max(difference, std::fabs(double(played[0][i]) - in[0][i]));
  EXPECT_GT(difference, 1e-3) << "the cabinet, not the dry input";

  // A Matched Cabinet behind it.
  Component* matched = append(plugIn, 88000);
  matched->audio()->findParameter("Cab")->setValue(int32_t(20));
  matched->audio()->findParameter("c")->setValue(0.3f);
  plugIn.processPlanar(note(0.3, 0.0));
  const auto both = plugIn.processPlanar(in);
  for (float y : both[0]) ASSERT_TRUE(std::isfinite(y));

  std::vector<uint8_t> chunk;
  ASSERT_TRUE(plugIn.getChunk(chunk));
  vsthost::Instance& fresh = open();
  ASSERT_TRUE(fresh.setChunk(chunk));
  fresh.processPlanar(note(0.2, 0.0));
  auto* restoredHead = dynamic_cast<VL::ORA::COMP::CabinetHead*>(find(fresh, 11000));
  ASSERT_NE(restoredHead, nullptr);
  ASSERT_EQ(restoredHead->subCabinets().size(), 1u) << "the state brings its own sub-cabinet, no second one";
  Component* restoredSub = restoredHead->subCabinets().front();
  EXPECT_EQ(restoredSub->audio()->findParameter("Cab")->asInt(), 19);
  EXPECT_EQ(restoredSub->audio()->findParameter("MPos")->asInt(), 4);
  EXPECT_TRUE(restoredSub->audio()->findParameter("Pwr")->asBool());
  EXPECT_FLOAT_EQ(restoredHead->audio()->findParameter("MV")->asFloat(), 0.6f);
  Component* restoredMatched = find(fresh, 88000);
  ASSERT_NE(restoredMatched, nullptr);
  EXPECT_EQ(restoredMatched->audio()->findParameter("Cab")->asInt(), 20);
  EXPECT_NEAR(restoredMatched->audio()->findParameter("c")->asFloat(), 0.3f, 1e-6f);
  int count = 0;
  for (Component* c : rack(fresh).components()) count += c->typeId() == 10000 ? 1 : 0;
  EXPECT_EQ(count, 1);
  const auto again = fresh.processPlanar(in);
  for (float y : again[0]) ASSERT_TRUE(std::isfinite(y));
  EXPECT_GT(level(again[0]), 1e-5);
}
