// The reverbs heard through the plug-in's entry point, each appended to the
// rack of the product's plug-in in our VST 2 test host. FrostVerb: moved by
// the host's automation, switched to stereo with a hard-left note, and
// restored from the host's chunk into a fresh instance. Daradori: its room
// type and freeze set by the host, the frozen tail held, and the room
// restored from the chunk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "rack/database/components_database.h"
#include "support/linked_plugin.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;

constexpr double kRate = 88200.0;
constexpr int32_t kBlock = 128;

// A 220 Hz note of `seconds` on the chosen main inputs; the side-chain
// silent.
std::vector<std::vector<float>> note(double seconds, bool left, bool right) {
  std::vector<std::vector<float>> s(4, std::vector<float>(size_t(kRate * seconds), 0.0f));
  for (size_t i = 0; i < s[0].size(); ++i) {
    const float v = float(0.2 * std::sin(2.0 * 3.14159265358979 * 220.0 * double(i) / kRate));
    if (left) s[0][i] = v;
    if (right) s[1][i] = v;
  }
  return s;
}

double peak(const std::vector<float>& x, size_t from = 0) {
  double p = 0.0;
  for (size_t i = from; i < x.size(); ++i) p = std::max(p, double(std::fabs(x[i])));
  return p;
}

class ReverbModuleTest : public ampora_test::LinkedPlugInTest {
 protected:
  // A fresh instance that took `plugIn`'s chunk, and its component of
  // `type` (null, with a failure, when the chunk did not bring it).
  std::pair<vsthost::Instance*, Component*> restoredFromChunk(vsthost::Instance& plugIn, uint32_t type) {
    std::vector<uint8_t> chunk;
    EXPECT_TRUE(plugIn.getChunk(chunk));
    vsthost::Instance& fresh = open(kRate, kBlock);
    EXPECT_TRUE(fresh.setChunk(chunk));
    Component* restored = ampora_test::findComponent(fresh, type);
    EXPECT_NE(restored, nullptr) << type;
    return {&fresh, restored};
  }
};

}  // namespace

TEST_F(ReverbModuleTest, FrostVerbPlaysAnswersTheHostGoesStereoAndComesBackWithTheChunk) {
  vsthost::Instance& plugIn = open(kRate, kBlock);
  Component* reverb = ampora_test::appendComponent(plugIn, 97000);
  ASSERT_NE(reverb, nullptr);
  ParameterBase& mix = *reverb->audio()->findParameter("M");
  ASSERT_GE(mix.automationIndex(), 0);
  plugIn.setParameter(mix.automationIndex(), 1.0f);

  // A note, then silence: fully wet, the tail goes on after the note.
  plugIn.processPlanar(note(0.3, true, true));
  EXPECT_FLOAT_EQ(mix.asFloat(), 1.0f);
  const auto tail = plugIn.processPlanar(note(0.1, false, false));
  EXPECT_GT(peak(tail[0]), 1e-3);
  EXPECT_GT(peak(tail[1]), 1e-3);

  // Stereo on (the editor's switch), a hard-left note: reverb on the left
  // only once the right reverb's old tail has gone (a short one: Ice 0).
  reverb->audio()->findParameter("I")->setValue(0.0f);
  reverb->audio()->findParameter("CASSt")->setValue(true);
  plugIn.processPlanar(note(3.0, false, false));
  const auto hardLeft = plugIn.processPlanar(note(0.5, true, false));
  EXPECT_GT(peak(hardLeft[0]), 1e-2);
  EXPECT_LT(peak(hardLeft[1]), 1e-6);

  auto [fresh, restored] = restoredFromChunk(plugIn, 97000);
  ASSERT_NE(restored, nullptr);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("M")->asFloat(), 1.0f);
  EXPECT_TRUE(restored->audio()->findParameter("CASSt")->asBool());
  fresh->processPlanar(note(0.3, true, false));
  const auto again = fresh->processPlanar(note(0.3, true, false));
  EXPECT_GT(peak(again[0]), 1e-2);
  EXPECT_LT(peak(again[1]), 1e-6);
}

TEST_F(ReverbModuleTest, DaradoriTakesItsRoomAndFreezeFromTheHostAndKeepsThemInTheChunk) {
  vsthost::Instance& plugIn = open(kRate, kBlock);
  Component* reverb = ampora_test::appendComponent(plugIn, 95000);
  ASSERT_NE(reverb, nullptr);
  ParameterBase& mode = *reverb->audio()->findParameter("P");
  ParameterBase& mix = *reverb->audio()->findParameter("R");
  ParameterBase& freeze = *reverb->audio()->findParameter("F");
  for (ParameterBase* p : {&mode, &mix, &freeze}) ASSERT_GE(p->automationIndex(), 0) << p->id();
  plugIn.setParameter(mode.automationIndex(), 5.0f / 7.0f);
  plugIn.setParameter(mix.automationIndex(), 1.0f);
  plugIn.processPlanar(note(0.05, false, false));
  EXPECT_EQ(mode.asInt(), 5);
  EXPECT_EQ(plugIn.parameterDisplay(mode.automationIndex()), "Concrete Room");

  // A note, then silence: the tail dies away in a second unless frozen.
  plugIn.processPlanar(note(0.3, true, true));
  const auto tail = plugIn.processPlanar(note(1.5, false, false));
  EXPECT_GT(peak(tail[0]), 1e-3);
  EXPECT_GT(peak(tail[1]), 1e-3);
  EXPECT_LT(peak(tail[0], tail[0].size() - size_t(kRate / 10)), peak(tail[0]) * 1e-2);

  // Frozen with flat shelves (no damping, the bass trap open), the tail is
  // held: two seconds on it is still within 20 dB of where it began.
  reverb->audio()->findParameter("D")->setValue(0.0f);
  reverb->audio()->findParameter("B")->setValue(1.0f);
  plugIn.processPlanar(note(0.3, true, true));
  plugIn.setParameter(freeze.automationIndex(), 1.0f);
  plugIn.processPlanar(note(0.5, true, true));  // the input gate closes
  EXPECT_TRUE(freeze.asBool());
  const auto held = plugIn.processPlanar(note(2.0, false, false));
  const double heldStart = peak(std::vector<float>(held[0].begin(), held[0].begin() + std::ptrdiff_t(kRate / 10)));
  EXPECT_GT(heldStart, 1e-3);
  EXPECT_GT(peak(held[0], held[0].size() - size_t(kRate / 10)), heldStart * 0.1);

  Component* restored = restoredFromChunk(plugIn, 95000).second;
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->audio()->findParameter("P")->asInt(), 5);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("R")->asFloat(), 1.0f);
  EXPECT_TRUE(restored->audio()->findParameter("F")->asBool());
}
