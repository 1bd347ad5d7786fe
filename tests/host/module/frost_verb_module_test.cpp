// FrostVerb heard through the plug-in's entry point: appended to the rack
// of the product's plug-in in our VST 2 test host, moved by the host's
// automation, switched to stereo with a hard-left note, and restored from
// the host's chunk into a fresh instance.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

Component* find(VL::ORA::DB::Rack& rack, uint32_t type) {
  for (Component* c : rack.components())
    if (c->typeId() == type) return c;
  return nullptr;
}

class FrostVerbModuleTest : public ampora_test::LinkedPlugInTest {};

}  // namespace

TEST_F(FrostVerbModuleTest, PlaysAnswersTheHostGoesStereoAndComesBackWithTheChunk) {
  vsthost::Instance& plugIn = open(kRate, kBlock);
  auto created = ampora_test::instrumentOf(plugIn).database()->componentsDatabase()->createComponent(97000);
  ASSERT_NE(created, nullptr);
  Component* reverb = created.release();
  ampora_test::rackOf(plugIn).appendComponent(reverb);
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

  std::vector<uint8_t> chunk;
  ASSERT_TRUE(plugIn.getChunk(chunk));
  vsthost::Instance& fresh = open(kRate, kBlock);
  ASSERT_TRUE(fresh.setChunk(chunk));
  Component* restored = find(ampora_test::rackOf(fresh), 97000);
  ASSERT_NE(restored, nullptr);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("M")->asFloat(), 1.0f);
  EXPECT_TRUE(restored->audio()->findParameter("CASSt")->asBool());
  fresh.processPlanar(note(0.3, true, false));
  const auto again = fresh.processPlanar(note(0.3, true, false));
  EXPECT_GT(peak(again[0]), 1e-2);
  EXPECT_LT(peak(again[1]), 1e-6);
}
