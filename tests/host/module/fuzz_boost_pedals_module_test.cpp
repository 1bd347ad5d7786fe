// The Fuzz, Vov Ozer, TransAmp, Treble Booster, Rurodaderi Zidaz, Digital
// LoFi and Liftra heard through the plug-in's entry point: each appended to
// the rack of the plug-in made in this process and driven through our VST 2
// test host, played and taken out again; one moved by host automation, the
// rack saved with the host's chunk and restored into a fresh instance.

#include <gtest/gtest.h>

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

Component* find(vsthost::Instance& p, uint32_t type) { return ampora_test::findComponent(p, type); }

class FuzzBoostModuleTest : public ampora_test::LinkedPlugInTest {};

}  // namespace

TEST_F(FuzzBoostModuleTest, EachPedalPlaysAnswersTheHostAndComesBackWithTheChunk) {
  const auto in = note(0.6, 0.2);
  std::vector<uint8_t> chunk;
  {
    vsthost::Instance& plugIn = open(kRate, 256);
    const double dry = level(plugIn.processPlanar(in)[0]);
    ASSERT_GT(dry, 1e-3);
    for (uint32_t type : {41000u, 43000u, 45000u, 40000u, 111000u, 112000u, 65000u}) {
      SCOPED_TRACE(type);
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
      if (type == 112000u || type == 111000u) {
        // A new Digital LoFi crushes at 0.5, a new Rurodaderi Zidaz drives
        // at 0.5; their mix at 0 leaves the input (once the output limiter
        // the driven note pushed has recovered).
        pedal->audio()->findParameter("D3")->setValue(0.0f);
        plugIn.processPlanar(note(1.0, 0.0));
        const auto dry0 = plugIn.processPlanar(in);
        double worst = 0.0;
        for (size_t i = 0; i < dry0[0].size(); ++i) worst = std::max(worst, std::fabs(double(dry0[0][i]) - in[0][i]));
        EXPECT_LT(worst, 1e-3);
      }
      if (type == 41000u || type == 45000u) {
        // The lamp lights and is never offered to the host.
        EXPECT_GT(pedal->audio()->findParameter("L")->asFloat(), 0.0f);
        EXPECT_LT(pedal->audio()->findParameter("L")->automationIndex(), 0);
      }
      if (type != 65000u) ampora_test::rackOf(plugIn).removeComponent(pedal, true);
      plugIn.processPlanar(note(0.05, 0.0));
    }
    // The Liftra stays: the host moves its boost; the level follows.
    Component* liftra = find(plugIn, 65000);
    ASSERT_NE(liftra, nullptr);
    ParameterBase& boost = *liftra->audio()->findParameter("B");
    ASSERT_GE(boost.automationIndex(), 16);
    plugIn.setParameter(boost.automationIndex(), 0.0f);
    plugIn.processPlanar(note(0.1, 0.0));
    EXPECT_FLOAT_EQ(boost.asFloat(), 0.0f);
    EXPECT_NEAR(level(plugIn.processPlanar(in)[0]) / dry, 1.0, 0.02) << "Boost 0 is unity gain";
    plugIn.setParameter(boost.automationIndex(), 0.2f);
    plugIn.processPlanar(note(0.1, 0.0));
    EXPECT_NEAR(level(plugIn.processPlanar(in)[0]) / dry, std::pow(10.0, 6.0 / 20.0), 0.05) << "+6 dB";
    ASSERT_TRUE(plugIn.getChunk(chunk));
  }

  vsthost::Instance& fresh = open(kRate, 256);
  ASSERT_TRUE(fresh.setChunk(chunk));
  fresh.processPlanar(note(0.2, 0.0));
  Component* restored = find(fresh, 65000);
  ASSERT_NE(restored, nullptr);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("B")->asFloat(), 0.2f);
  const auto again = fresh.processPlanar(in);
  for (float y : again[0]) ASSERT_TRUE(std::isfinite(y));
  EXPECT_GT(level(again[0]), 1e-4);
}
