// The four equalisers heard through the plug-in's entry point: each
// appended to the rack of the plug-in made in this process and driven
// through our VST 2 test host, one band or tone control moved by host
// automation, played and taken out again; the graphic equaliser's output
// moved by host automation, the rack saved with the host's chunk and
// restored into a fresh instance.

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

std::vector<std::vector<float>> note(double seconds, double level) {
  return ampora_test::pluckedNote(kRate, seconds, level);
}

double level(const std::vector<float>& x) { return ampora_test::tailLevel(x); }

class EqualiserModuleTest : public ampora_test::LinkedPlugInTest {};

}  // namespace

TEST_F(EqualiserModuleTest, EachEqualiserPlaysAnswersTheHostAndComesBackWithTheChunk) {
  const auto in = note(0.6, 0.1);
  std::vector<uint8_t> chunk;
  {
    vsthost::Instance& plugIn = open(kRate, 256);
    const double dry = level(plugIn.processPlanar(in)[0]);
    ASSERT_GT(dry, 1e-3);
    struct Case {
      uint32_t type;
      const char* control;
      float value;
    };
    for (const Case c :
         {Case{25000, "G1", 1.0f}, Case{26000, "G1", 1.0f}, Case{32000, "b1", 1.0f}, Case{86000, "t", 0.0f}}) {
      SCOPED_TRACE(c.type);
      Component* eq = ampora_test::appendComponent(plugIn, c.type);
      ASSERT_NE(eq, nullptr);
      // The control moved by host automation, as a host would play it.
      ParameterBase& control = *eq->audio()->findParameter(c.control);
      ASSERT_GE(control.automationIndex(), 0);
      plugIn.setParameter(control.automationIndex(), c.value);
      plugIn.processPlanar(note(0.1, 0.0));
      EXPECT_FLOAT_EQ(control.asFloat(), c.value);
      const auto played = plugIn.processPlanar(in);
      for (const auto& channel : {played[0], played[1]})
        for (float y : channel) ASSERT_TRUE(std::isfinite(y));
      EXPECT_GT(level(played[0]), 1e-4);
      double difference = 0.0;
      for (size_t i = 0; i < played[0].size(); ++i)
        difference = std::max(difference, std::fabs(double(played[0][i]) - in[0][i]));
      EXPECT_GT(difference, 1e-3) << "the equaliser, not the dry input";
      if (c.type != 32000u) ampora_test::rackOf(plugIn).removeComponent(eq, true);
      plugIn.processPlanar(note(0.05, 0.0));
    }
    // The graphic equaliser stays, its band back at 0 dB: the host moves
    // its output; the level follows.
    Component* graphic = ampora_test::findComponent(plugIn, 32000);
    ASSERT_NE(graphic, nullptr);
    graphic->audio()->findParameter("b1")->setValue(0.5f);
    ParameterBase& output = *graphic->audio()->findParameter("V");
    ASSERT_GE(output.automationIndex(), 0);
    plugIn.setParameter(output.automationIndex(), 0.5f);
    plugIn.processPlanar(note(0.1, 0.0));
    EXPECT_NEAR(level(plugIn.processPlanar(in)[0]) / dry, 1.0, 0.02) << "flat bands at 0 dB";
    plugIn.setParameter(output.automationIndex(), 0.35f);
    plugIn.processPlanar(note(0.1, 0.0));
    EXPECT_FLOAT_EQ(output.asFloat(), 0.35f);
    EXPECT_NEAR(level(plugIn.processPlanar(in)[0]) / dry, std::pow(10.0, -6.0 / 20.0), 0.02) << "-6 dB";
    ASSERT_TRUE(plugIn.getChunk(chunk));
  }

  vsthost::Instance& fresh = open(kRate, 256);
  ASSERT_TRUE(fresh.setChunk(chunk));
  fresh.processPlanar(note(0.2, 0.0));
  Component* restored = ampora_test::findComponent(fresh, 32000);
  ASSERT_NE(restored, nullptr);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("V")->asFloat(), 0.35f);
  const auto again = fresh.processPlanar(in);
  for (float y : again[0]) ASSERT_TRUE(std::isfinite(y));
  EXPECT_GT(level(again[0]), 1e-4);
}
