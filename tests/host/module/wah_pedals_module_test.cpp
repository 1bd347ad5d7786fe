// The wahs ("Wahwah", "Zid Iva", "Vere Zov", "Talk Wah") heard through the
// plug-in's entry point: appended to the rack of the plug-in made in this
// process and driven through our VST 2 test host, the pedal (the Talk Wah's
// mouth) moved by host automation from one end to the other (heard as a
// different output), the rack saved with the host's chunk and restored into
// a fresh instance with every value.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "rack/database/components_database.h"
#include "support/linked_plugin.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;

constexpr double kRate = 96000.0;

// A wah, the parameter its foot moves, and two knobs of its own (if any)
// stored beside the pedal and the switch.
struct WahCase {
  int type;
  const char* pedal;
  const char* knobs[2];
};

class WahModuleTest : public ampora_test::LinkedPlugInTest, public ::testing::WithParamInterface<WahCase> {};

}  // namespace

TEST_P(WahModuleTest, ThePedalIsPlayedByTheHostAndComesBackWithTheChunk) {
  const WahCase& c = GetParam();
  const int type = c.type;
  const auto in = ampora_test::pluckedNote(kRate, 0.6, 0.1);
  std::vector<uint8_t> chunk;
  {
    vsthost::Instance& plugIn = open(kRate, 256);
    auto created = ampora_test::instrumentOf(plugIn).database()->componentsDatabase()->createComponent(type);
    ASSERT_NE(created, nullptr);
    Component* wah = created.release();
    ampora_test::rackOf(plugIn).appendComponent(wah);
    ParameterBase& pedal = *wah->audio()->findParameter(c.pedal);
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
    if (c.knobs[0] != nullptr) {
      wah->audio()->findParameter(c.knobs[0])->setValue(0.9f);
      wah->audio()->findParameter(c.knobs[1])->setValue(0.3f);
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
  EXPECT_FLOAT_EQ(restored->audio()->findParameter(c.pedal)->asFloat(), 0.2f);
  if (c.knobs[0] != nullptr) {
    EXPECT_FLOAT_EQ(restored->audio()->findParameter(c.knobs[0])->asFloat(), 0.9f);
    EXPECT_FLOAT_EQ(restored->audio()->findParameter(c.knobs[1])->asFloat(), 0.3f);
  }
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("CASSt")->asFloat(), 1.0f);
  const auto again = fresh.processPlanar(in);
  for (float y : again[0]) ASSERT_TRUE(std::isfinite(y));
  EXPECT_GT(ampora_test::tailLevel(again[0]), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Wahs, WahModuleTest,
                         ::testing::Values(WahCase{21000, "Pd", {"LBP", "PMax"}},
                                           WahCase{71000, "Pd", {nullptr, nullptr}},
                                           WahCase{72000, "Pd", {nullptr, nullptr}}, WahCase{22000, "M", {"S", "L"}}),
                         [](const ::testing::TestParamInfo<WahCase>& info) { return std::to_string(info.param.type); });
