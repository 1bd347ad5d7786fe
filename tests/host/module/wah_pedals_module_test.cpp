// The wahs ("Wahwah", "Zid Iva", "Vere Zov") heard through the plug-in's entry point: appended to the
// rack of the plug-in made in this process and driven through our VST 2
// test host, its pedal moved by host automation from heel to toe (heard as
// a different output), the rack saved with the host's chunk and restored
// into a fresh instance with every value.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "rack/database/components_database.h"
#include "support/linked_plugin.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;

constexpr double kRate = 96000.0;

class WahModuleTest : public ampora_test::LinkedPlugInTest, public ::testing::WithParamInterface<int> {};

// The "Wahwah"'s own knobs, stored beside the pedal and the switch.
constexpr int kWahwah = 21000;

}  // namespace

TEST_P(WahModuleTest, ThePedalIsPlayedByTheHostAndComesBackWithTheChunk) {
  const int type = GetParam();
  const auto in = ampora_test::pluckedNote(kRate, 0.6, 0.1);
  std::vector<uint8_t> chunk;
  {
    vsthost::Instance& plugIn = open(kRate, 256);
    auto created = ampora_test::instrumentOf(plugIn).database()->componentsDatabase()->createComponent(type);
    ASSERT_NE(created, nullptr);
    Component* wah = created.release();
    ampora_test::rackOf(plugIn).appendComponent(wah);
    ParameterBase& pedal = *wah->audio()->findParameter("Pd");
    ASSERT_GE(pedal.automationIndex(), 0);
    std::vector<std::vector<float>> played[2];
    for (const int end : {0, 1}) {
      plugIn.setParameter(pedal.automationIndex(), float(end));
      plugIn.processPlanar(ampora_test::pluckedNote(kRate, 0.1, 0.0));
      EXPECT_FLOAT_EQ(pedal.asFloat(), float(end));
      played[end] = plugIn.processPlanar(in);
      for (const auto& channel : played[end])
        for (float y : channel) ASSERT_TRUE(std::isfinite(y));
      EXPECT_GT(ampora_test::tailLevel(played[end][0]), 1e-4);
    }
    double difference = 0.0;
    for (size_t i = 0; i < played[0][0].size(); ++i)
      difference = std::max(difference, std::fabs(double(played[0][0][i]) - played[1][0][i]));
    EXPECT_GT(difference, 1e-3) << "heel and toe sound alike";

    plugIn.setParameter(pedal.automationIndex(), 0.2f);
    if (type == kWahwah) {
      wah->audio()->findParameter("LBP")->setValue(0.9f);
      wah->audio()->findParameter("PMax")->setValue(0.3f);
    }
    wah->audio()->findParameter("CASSt")->setValue(1.0f);
    plugIn.processPlanar(ampora_test::pluckedNote(kRate, 0.1, 0.0));
    ASSERT_TRUE(plugIn.getChunk(chunk));
  }

  vsthost::Instance& fresh = open(kRate, 256);
  ASSERT_TRUE(fresh.setChunk(chunk));
  fresh.processPlanar(ampora_test::pluckedNote(kRate, 0.2, 0.0));
  Component* restored = ampora_test::findComponent(fresh, type);
  ASSERT_NE(restored, nullptr);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("Pd")->asFloat(), 0.2f);
  if (type == kWahwah) {
    EXPECT_FLOAT_EQ(restored->audio()->findParameter("LBP")->asFloat(), 0.9f);
    EXPECT_FLOAT_EQ(restored->audio()->findParameter("PMax")->asFloat(), 0.3f);
  }
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("CASSt")->asFloat(), 1.0f);
  const auto again = fresh.processPlanar(in);
  for (float y : again[0]) ASSERT_TRUE(std::isfinite(y));
  EXPECT_GT(ampora_test::tailLevel(again[0]), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Wahs, WahModuleTest, ::testing::Values(kWahwah, 71000, 72000));
