// The dynamics heard through the plug-in's entry point: the Noise Gate,
// Noise Reduction, Stomp Compressor, Tube Compressor, Fast Comp, Limiter and
// Volume Pedal, each appended to the rack of the plug-in made in this
// process and driven through our VST 2 test host; the compressors keyed by
// the host's side-chain input; the volume pedal moved by host automation,
// the rack saved with the host's chunk and restored into a fresh instance.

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

// A steady 220 Hz tone of `main` on the main inputs and a 150 Hz tone of
// `side` on the side-chain inputs.
std::vector<std::vector<float>> keyed(double seconds, float main, float side) {
  std::vector<std::vector<float>> s(4, std::vector<float>(size_t(kRate * seconds), 0.0f));
  for (size_t i = 0; i < s[0].size(); ++i) {
    const double t = double(i) / kRate;
    s[0][i] = s[1][i] = float(main * std::sin(2 * M_PI * 220.0 * t));
    s[2][i] = s[3][i] = float(side * std::sin(2 * M_PI * 150.0 * t));
  }
  return s;
}

class DynamicsModuleTest : public ampora_test::LinkedPlugInTest {};

}  // namespace

TEST_F(DynamicsModuleTest, EachOnePlaysTheCompressorsHearTheSideChainAndTheRackComesBackWithTheChunk) {
  const auto in = note(0.6, 0.2);
  std::vector<uint8_t> chunk;
  {
    vsthost::Instance& plugIn = open(kRate, 256);
    const double dry = level(plugIn.processPlanar(in)[0]);
    ASSERT_GT(dry, 1e-3);
    for (uint32_t type : {19000u, 67000u, 18000u, 48000u, 24000u, 131000u, 14000u}) {
      SCOPED_TRACE(type);
      Component* c = ampora_test::appendComponent(plugIn, type);
      ASSERT_NE(c, nullptr);
      plugIn.processPlanar(note(0.1, 0.0));
      const auto played = plugIn.processPlanar(in);
      for (const auto& channel : {played[0], played[1]})
        for (float y : channel) ASSERT_TRUE(std::isfinite(y));
      EXPECT_GT(level(played[0]), 1e-4);
      if (type == 48000u || type == 24000u || type == 131000u) {
        // Keyed by the host's side-chain pair: a loud key lowers a quiet
        // main signal, a silent one does not.
        c->audio()->findParameter(type == 48000u ? "C" : type == 24000u ? "S" : "S5")->setValue(true);
        plugIn.processPlanar(keyed(0.3, 0.02f, 0.0f));
        const double open = level(plugIn.processPlanar(keyed(0.3, 0.02f, 0.0f))[0]);
        plugIn.processPlanar(keyed(0.3, 0.02f, 0.9f));
        const double keyedLevel = level(plugIn.processPlanar(keyed(0.3, 0.02f, 0.9f))[0]);
        EXPECT_GT(open, 1e-4);
        EXPECT_LT(keyedLevel, open * 0.7);
      }
      if (type == 18000u) {
        // The lamp is never offered to the host.
        EXPECT_LT(c->audio()->findParameter("L")->automationIndex(), 0);
      }
      if (type != 14000u) ampora_test::rackOf(plugIn).removeComponent(c, true);
      plugIn.processPlanar(note(0.05, 0.0));
    }
    // The volume pedal stays: at half travel with every control at half it
    // plays 20 dB down; the host moves the pedal to full travel.
    Component* pedal = ampora_test::findComponent(plugIn, 14000);
    ASSERT_NE(pedal, nullptr);
    plugIn.processPlanar(note(0.1, 0.0));
    EXPECT_NEAR(level(plugIn.processPlanar(in)[0]) / dry, 0.1, 0.01);
    ParameterBase& position = *pedal->audio()->findParameter("Pd");
    ASSERT_GE(position.automationIndex(), 16);
    plugIn.setParameter(position.automationIndex(), 1.0f);
    plugIn.processPlanar(note(0.1, 0.0));
    EXPECT_FLOAT_EQ(position.asFloat(), 1.0f);
    EXPECT_NEAR(level(plugIn.processPlanar(in)[0]) / dry, 1.0, 0.02);
    pedal->audio()->findParameter("Min")->setValue(0.25f);
    ASSERT_TRUE(plugIn.getChunk(chunk));
  }

  vsthost::Instance& fresh = open(kRate, 256);
  ASSERT_TRUE(fresh.setChunk(chunk));
  fresh.processPlanar(note(0.2, 0.0));
  Component* restored = ampora_test::findComponent(fresh, 14000);
  ASSERT_NE(restored, nullptr);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("Pd")->asFloat(), 1.0f);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("Min")->asFloat(), 0.25f);
  const auto again = fresh.processPlanar(in);
  for (float y : again[0]) ASSERT_TRUE(std::isfinite(y));
  EXPECT_GT(level(again[0]), 1e-4);
}
