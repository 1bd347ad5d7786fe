// Spring Reverb heard through the plug-in's entry point: appended to the
// rack of the product's plug-in in our VST 2 test host, its Mix moved by
// the host, its tail after a note, and its state restored from the host's
// chunk into a fresh instance.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "rack/database/components_database.h"
#include "support/linked_plugin.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;

constexpr double kRate = 48000.0;

std::vector<std::vector<float>> note(double seconds, double level) {
  std::vector<std::vector<float>> s(4, std::vector<float>(size_t(kRate * seconds), 0.0f));
  for (size_t i = 0; i < s[0].size(); ++i)
    s[0][i] = s[1][i] = float(level * std::sin(2.0 * 3.14159265358979 * 330.0 * double(i) / kRate));
  return s;
}

double peak(const std::vector<float>& x) {
  double p = 0.0;
  for (float v : x) p = std::max(p, double(std::fabs(v)));
  return p;
}

class SpringReverbModuleTest : public ampora_test::LinkedPlugInTest {};

}  // namespace

TEST_F(SpringReverbModuleTest, TheTankRingsAfterTheNoteAndComesBackWithTheChunk) {
  vsthost::Instance& plugIn = open(kRate, 256);
  Component* reverb = ampora_test::appendComponent(plugIn, 27000);
  ASSERT_NE(reverb, nullptr);
  ParameterBase& mix = *reverb->audio()->findParameter("Wet");
  ASSERT_GE(mix.automationIndex(), 0);
  plugIn.setParameter(mix.automationIndex(), 1.0f);
  plugIn.processPlanar(note(0.4, 0.2));
  EXPECT_FLOAT_EQ(mix.asFloat(), 1.0f);
  const auto tail = plugIn.processPlanar(note(0.2, 0.0));
  EXPECT_GT(peak(tail[0]), 1e-3);
  EXPECT_GT(peak(tail[1]), 1e-3);
  reverb->audio()->findParameter("H")->setValue(0.25f);

  std::vector<uint8_t> chunk;
  ASSERT_TRUE(plugIn.getChunk(chunk));
  vsthost::Instance& fresh = open(kRate, 256);
  ASSERT_TRUE(fresh.setChunk(chunk));
  Component* restored = nullptr;
  for (Component* c : ampora_test::rackOf(fresh).components())
    if (c->typeId() == 27000) restored = c;
  ASSERT_NE(restored, nullptr);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("Wet")->asFloat(), 1.0f);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("H")->asFloat(), 0.25f);
}
