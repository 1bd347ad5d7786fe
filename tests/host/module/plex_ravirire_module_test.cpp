// "Plex", "Ravirire", "Rerur Izovavi", "Zidi Duz", "Zedazi" and "Bass Vuz" heard through the
// plug-in's entry point: each amplifier
// appended to the plug-in's rack as the editor appends it (with its
// matched cabinet), played, automated by the host, saved with the host's
// chunk and restored into a fresh instance.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "rack/component/component.h"
#include "rack/component/parameter.h"
#include "rack/database/components_database.h"
#include "support/linked_plugin.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::DB::Rack;

constexpr double kRate = 96000.0;

std::vector<std::vector<float>> note(double seconds, double level) {
  return ampora_test::pluckedNote(kRate, seconds, level);
}

double level(const std::vector<float>& x) { return ampora_test::tailLevel(x); }

class HeadsModuleTest : public ampora_test::LinkedPlugInTest {
 protected:
  vsthost::Instance& open() { return LinkedPlugInTest::open(kRate, 256); }
  static Rack& rack(vsthost::Instance& p) { return ampora_test::rackOf(p); }
  static Component* find(vsthost::Instance& p, uint32_t type) { return ampora_test::findComponent(p, type); }
};

}  // namespace

TEST_F(HeadsModuleTest, EachHeadPlaysAnswersTheHostAndComesBackWithTheChunk) {
  struct Head {
    uint32_t type;
    const char* volume;  // the volume the host turns down
    const char* other;   // and its other volume, where the head has two channels
    float down;          // to this
    int32_t cab;
    const char* toggled;  // a switch saved on
    const char* knob;     // a knob saved at 0.3
  };
  // "Rerur Izovavi"'s channel volumes lose level mostly near their bottom
  // (the channel gain halves from full to a raw 0.045 and falls linearly
  // below it).
  for (const Head& head :
       {Head{34000, "V1", nullptr, 0.1f, 11, "A4M", "Bi"}, Head{62000, "VN", nullptr, 0.1f, 15, "A4M", "Bi"},
        Head{79000, "vn", "vb", 0.02f, 14, "Pw", "Bi"}, Head{49000, "V", nullptr, 0.1f, 8, "B", "d"},
        Head{80000, "m", nullptr, 0.1f, 2, "Br", "Bi"}, Head{54000, "V", nullptr, 0.1f, 1, "A4M", "40"}}) {
    SCOPED_TRACE(head.type);
    vsthost::Instance& plugIn = open();
    const auto in = note(1.0, 0.2);
    ASSERT_GT(level(plugIn.processPlanar(in)[0]), 1e-3);

    Component* amp = ampora_test::appendComponent(plugIn, head.type);
    ASSERT_NE(amp, nullptr);
    ASSERT_NE(amp->next, nullptr);
    EXPECT_EQ(amp->next->typeId(), 156000u) << "its matched cabinet";
    EXPECT_EQ(amp->next->audio()->findParameter("Cab")->asInt(), head.cab);

    // The cabinet's built-in response is prepared on a background thread:
    // a second of silence lets it arrive before anything is measured, so the
    // two levels compared below hear the same cabinet.
    plugIn.processPlanar(note(1.0, 0.0));
    const auto played = plugIn.processPlanar(in);
    for (const auto& channel : {played[0], played[1]})
      for (float y : channel) ASSERT_TRUE(std::isfinite(y));
    const double amplified = level(played[0]);
    EXPECT_GT(amplified, 1e-3);
    double difference = 0.0;
    for (size_t i = 0; i < played[0].size(); ++i)
      difference = std::max(difference, std::fabs(double(played[0][i]) - in[0][i]));
    EXPECT_GT(difference, 1e-2) << "the amplifier, not the dry input";

    // The host turns the volume down through its automation number.
    ParameterBase& volume = *amp->audio()->findParameter(head.volume);
    ASSERT_GE(volume.automationIndex(), 16);
    plugIn.setParameter(volume.automationIndex(), head.down);
    if (head.other != nullptr)
      plugIn.setParameter(amp->audio()->findParameter(head.other)->automationIndex(), head.down);
    plugIn.processPlanar(note(0.05, 0.0));
    EXPECT_FLOAT_EQ(volume.asFloat(), head.down);
    const double quiet = level(plugIn.processPlanar(in)[0]);
    EXPECT_LT(quiet, amplified * 0.7) << quiet << " vs " << amplified;

    amp->audio()->findParameter(head.toggled)->setValue(true);
    amp->audio()->findParameter(head.knob)->setValue(0.3f);
    plugIn.processPlanar(note(0.1, 0.0));
    std::vector<uint8_t> chunk;
    ASSERT_TRUE(plugIn.getChunk(chunk));

    vsthost::Instance& fresh = open();
    ASSERT_TRUE(fresh.setChunk(chunk));
    fresh.processPlanar(note(0.2, 0.0));
    Component* restored = find(fresh, head.type);
    ASSERT_NE(restored, nullptr);
    EXPECT_FLOAT_EQ(restored->audio()->findParameter(head.volume)->asFloat(), head.down);
    EXPECT_FLOAT_EQ(restored->audio()->findParameter(head.knob)->asFloat(), 0.3f);
    EXPECT_TRUE(restored->audio()->findParameter(head.toggled)->asBool());
    const auto again = fresh.processPlanar(in);
    for (float y : again[0]) ASSERT_TRUE(std::isfinite(y));
    EXPECT_GT(level(again[0]), 1e-5);
  }
}

// The Zidi Duz's chorus as the host hears it: with "FX Mode" on "Chorus"
// the two sides differ far more than the matched cabinet's own stereo makes
// them (the built-in unit's pair), "Off" brings them back once its fade has
// ended, and the mode comes back with the chunk.
TEST_F(HeadsModuleTest, TheZidiDuzChorusWidensTheSidesAndComesBackWithTheChunk) {
  vsthost::Instance& plugIn = open();
  Component* amp = ampora_test::appendComponent(plugIn, 49000);
  ASSERT_NE(amp, nullptr);
  // The cabinet's response arrives from a background thread: two seconds
  // of silence let it settle before its own spread is measured.
  plugIn.processPlanar(note(2.0, 0.0));
  const auto in = note(1.0, 0.2);
  const auto spread = [&](vsthost::Instance& p) {
    const auto out = p.processPlanar(in);
    double d = 0.0;
    for (size_t i = 0; i < out[0].size(); ++i) d = std::max(d, std::fabs(double(out[0][i]) - out[1][i]));
    return d;
  };
  ParameterBase& mode = *amp->audio()->findParameter("em");
  EXPECT_EQ(mode.asInt(), 1);
  const double cabinetOnly = spread(plugIn);
  ASSERT_GE(mode.automationIndex(), 0);
  plugIn.setParameter(mode.automationIndex(), 1.0f);  // "Chorus"
  plugIn.processPlanar(note(0.1, 0.0));
  EXPECT_EQ(mode.asInt(), 2);
  const double chorus = spread(plugIn);
  EXPECT_GT(chorus, 3.0 * cabinetOnly) << chorus << " vs " << cabinetOnly;

  std::vector<uint8_t> chunk;
  ASSERT_TRUE(plugIn.getChunk(chunk));
  mode.setValue(1);
  plugIn.processPlanar(note(0.2, 0.0));
  const double off = spread(plugIn);
  EXPECT_LT(off, 0.5 * chorus) << off << " vs " << chorus << ": off again once the fade has ended";

  vsthost::Instance& fresh = open();
  ASSERT_TRUE(fresh.setChunk(chunk));
  fresh.processPlanar(note(2.0, 0.0));
  Component* restored = find(fresh, 49000);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->audio()->findParameter("em")->asInt(), 2);
  EXPECT_GT(spread(fresh), 0.5 * chorus);
}
