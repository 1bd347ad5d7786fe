// The "Talk Wah" heard through the plug-in's entry point: appended to the
// rack of the plug-in made in this process and driven through our VST 2
// test host, its mouth moved by host automation from the first vowel to
// the last (heard as a different output), the rack saved with the host's
// chunk and restored into a fresh instance with every value.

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

class TalkWahModuleTest : public ampora_test::LinkedPlugInTest {};

}  // namespace

TEST_F(TalkWahModuleTest, TheMouthIsPlayedByTheHostAndComesBackWithTheChunk) {
  const auto in = ampora_test::pluckedNote(kRate, 0.6, 0.1);
  std::vector<uint8_t> chunk;
  {
    vsthost::Instance& plugIn = open(kRate, 256);
    auto created = ampora_test::instrumentOf(plugIn).database()->componentsDatabase()->createComponent(22000);
    ASSERT_NE(created, nullptr);
    Component* talk = created.release();
    ampora_test::rackOf(plugIn).appendComponent(talk);
    ParameterBase& mouth = *talk->audio()->findParameter("M");
    ASSERT_GE(mouth.automationIndex(), 0);
    std::vector<std::vector<float>> played[2];
    for (const int end : {0, 1}) {
      plugIn.setParameter(mouth.automationIndex(), float(end));
      plugIn.processPlanar(ampora_test::pluckedNote(kRate, 0.1, 0.0));
      EXPECT_FLOAT_EQ(mouth.asFloat(), float(end));
      played[end] = plugIn.processPlanar(in);
      for (const auto& channel : played[end])
        for (float y : channel) ASSERT_TRUE(std::isfinite(y));
      EXPECT_GT(ampora_test::tailLevel(played[end][0]), 1e-4);
    }
    double difference = 0.0;
    for (size_t i = 0; i < played[0][0].size(); ++i)
      difference = std::max(difference, std::fabs(double(played[0][0][i]) - played[1][0][i]));
    EXPECT_GT(difference, 1e-3) << "the two vowels sound alike";

    plugIn.setParameter(mouth.automationIndex(), 0.2f);
    talk->audio()->findParameter("S")->setValue(0.9f);
    talk->audio()->findParameter("L")->setValue(0.3f);
    talk->audio()->findParameter("CASSt")->setValue(1.0f);
    plugIn.processPlanar(ampora_test::pluckedNote(kRate, 0.1, 0.0));
    ASSERT_TRUE(plugIn.getChunk(chunk));
  }

  vsthost::Instance& fresh = open(kRate, 256);
  ASSERT_TRUE(fresh.setChunk(chunk));
  fresh.processPlanar(ampora_test::pluckedNote(kRate, 0.2, 0.0));
  Component* restored = ampora_test::findComponent(fresh, 22000);
  ASSERT_NE(restored, nullptr);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("M")->asFloat(), 0.2f);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("S")->asFloat(), 0.9f);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("L")->asFloat(), 0.3f);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("CASSt")->asFloat(), 1.0f);
  const auto again = fresh.processPlanar(in);
  for (float y : again[0]) ASSERT_TRUE(std::isfinite(y));
  EXPECT_GT(ampora_test::tailLevel(again[0]), 1e-4);
}
