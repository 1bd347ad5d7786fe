// "Rezu 800" heard through the plug-in's entry point: the product's plug-in
// made by its own entry code in this process and driven through our VST 2
// test host, the amplifier appended to its rack as the editor appends it
// (with its matched cabinet), then played, automated by the host, saved
// with the host's chunk and restored into a fresh instance.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "rack/component/component.h"
#include "rack/component/parameter.h"
#include "rack/database/components_database.h"
#include "support/linked_plugin.h"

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

class Rezu800ModuleTest : public ampora_test::LinkedPlugInTest {
 protected:
  // A plug-in at 96 kHz in blocks of 256, its rack passing the main input
  // ungated.
  vsthost::Instance& open() { return LinkedPlugInTest::open(kRate, 256); }

  static VL::ORA::AUDIO::AmporaInstrument& instrument(vsthost::Instance& p) { return ampora_test::instrumentOf(p); }
  static Rack& rack(vsthost::Instance& p) { return ampora_test::rackOf(p); }
  static Component* amplifier(vsthost::Instance& p) {
    for (Component* c : rack(p).components())
      if (c->typeId() == 56000) return c;
    return nullptr;
  }
};

}  // namespace

TEST_F(Rezu800ModuleTest, TheAmplifierPlaysAnswersTheHostAndComesBackWithTheChunk) {
  vsthost::Instance& plugIn = open();
  const auto in = note(1.0, 0.2);
  const double dry = level(plugIn.processPlanar(in)[0]);
  ASSERT_GT(dry, 1e-3);

  Component* amp = ampora_test::appendComponent(plugIn, 56000);
  ASSERT_NE(amp, nullptr);
  ASSERT_NE(amp->next, nullptr);
  EXPECT_EQ(amp->next->typeId(), 156000u) << "its matched cabinet";

  // The new processing list takes over within the next blocks.
  plugIn.processPlanar(note(0.2, 0.0));
  const auto played = plugIn.processPlanar(in);
  for (const auto& channel : {played[0], played[1]})
    for (float y : channel) ASSERT_TRUE(std::isfinite(y));
  const double amplified = level(played[0]);
  EXPECT_GT(amplified, 1e-3);
  double difference = 0.0;
  for (size_t i = 0; i < played[0].size(); ++i)
    difference = std::max(difference, std::fabs(double(played[0][i]) - in[0][i]));
  EXPECT_GT(difference, 1e-2) << "the amplifier, not the dry input";

  // The host moves "Preamp" down through its automation number: quieter.
  ParameterBase& preamp = *amp->audio()->findParameter("V1");
  ASSERT_GE(preamp.automationIndex(), 16);
  plugIn.setParameter(preamp.automationIndex(), 0.2f);
  // A host change reaches the rack with the next block.
  plugIn.processPlanar(note(0.05, 0.0));
  EXPECT_FLOAT_EQ(preamp.asFloat(), 0.2f);
  const double quiet = level(plugIn.processPlanar(in)[0]);
  EXPECT_LT(quiet, amplified * 0.7) << quiet << " vs " << amplified;

  amp->audio()->findParameter("Hg")->setValue(true);
  amp->audio()->findParameter("A4M")->setValue(true);
  plugIn.processPlanar(note(0.1, 0.0));
  std::vector<uint8_t> chunk;
  ASSERT_TRUE(plugIn.getChunk(chunk));

  vsthost::Instance& fresh = open();
  ASSERT_TRUE(fresh.setChunk(chunk));
  fresh.processPlanar(note(0.2, 0.0));
  Component* restored = amplifier(fresh);
  ASSERT_NE(restored, nullptr);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("V1")->asFloat(), 0.2f);

  EXPECT_TRUE(restored->audio()->findParameter("Hg")->asBool());
  EXPECT_TRUE(restored->audio()->findParameter("A4M")->asBool());
  const auto again = fresh.processPlanar(in);
  for (float y : again[0]) ASSERT_TRUE(std::isfinite(y));
  EXPECT_GT(level(again[0]), 1e-4);
}
