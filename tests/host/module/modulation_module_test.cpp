// The "Tremolo" heard through the plug-in's entry point: the product's
// plug-in made by its own entry code in this process and driven through our
// VST 2 test host, whose transport reports the tempo. A synced "1/4" beats
// twice a second at 120 BPM and follows the host to 90 BPM; a Rate the host
// automates is heard; the note comes back with the host's chunk. The
// "Ensemble": a Volume the host automates is heard, its mode and Stereo come
// back with the chunk, its lamp does not.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "rack/components/ensemble.h"
#include "rack/components/tremolo.h"
#include "rack/database/components_database.h"
#include "support/linked_plugin.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;

constexpr double kRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;

class ModulationModuleTest : public ampora_test::LinkedPlugInTest {
 protected:
  static Component* tremolo(vsthost::Instance& p) {
    for (Component* c : ampora_test::rackOf(p).components())
      if (c->typeId() == VL::ORA::COMP::Tremolo::kTypeId) return c;
    return nullptr;
  }
  // A Tremolo appended: full intensity, fastest edges, even duty cycle.
  static Component* appendTremolo(vsthost::Instance& p) {
    auto created =
        ampora_test::instrumentOf(p).database()->componentsDatabase()->createComponent(VL::ORA::COMP::Tremolo::kTypeId);
    EXPECT_NE(created, nullptr);
    Component* t = created.release();
    ampora_test::rackOf(p).appendComponent(t);
    VL::ORA::COMP::ComponentAudioBase& a = *t->audio();
    a.findParameter("Int")->setValue(1.0f);
    a.findParameter("Up")->setValue(0.0f);
    a.findParameter("Dn")->setValue(0.0f);
    a.findParameter("Wdt")->setValue(0.5f);
    return t;
  }
  // A few blocks of silence: the settings reach the live models.
  static void settle(vsthost::Instance& p) {
    p.processPlanar(std::vector<std::vector<float>>(4, std::vector<float>(size_t(kRate * 0.05), 0.0f)));
  }
  static float positionShowing(Component* t, const char* id, const std::string& wanted) {
    ParameterBase& p = *t->audio()->findParameter(id);
    std::string text;
    for (int i = 0; i <= 1000; ++i) {
      p.valueText()(float(i) / 1000.0f, text, t);
      if (text == wanted) return float(i) / 1000.0f;
    }
    return -1.0f;
  }
  // The RMS of channel 1 over `seconds` of a 1 kHz tone of level 0.1, after
  // the first 0.1 s.
  static double toneLevel(vsthost::Instance& p, double seconds) {
    const size_t n = size_t(kRate * seconds);
    std::vector<std::vector<float>> in(4, std::vector<float>(n, 0.0f));
    for (size_t i = 0; i < n; ++i) in[0][i] = in[1][i] = float(0.1 * std::sin(2.0 * kPi * 1000.0 * double(i) / kRate));
    const std::vector<float> out = p.processPlanar(in)[1];
    double sum = 0.0;
    const size_t from = size_t(kRate * 0.1);
    for (size_t i = from; i < n; ++i) sum += double(out[i]) * out[i];
    return std::sqrt(sum / double(n - from));
  }
  // The mean spacing in seconds of the tremolo's rising edges over
  // `seconds` of a 1 kHz tone (5 ms level windows, half way up).
  static double beatPeriod(vsthost::Instance& p, double seconds) {
    const size_t n = size_t(kRate * seconds);
    std::vector<std::vector<float>> in(4, std::vector<float>(n, 0.0f));
    for (size_t i = 0; i < n; ++i) in[0][i] = in[1][i] = float(0.2 * std::sin(2.0 * kPi * 1000.0 * double(i) / kRate));
    const std::vector<float> out = p.processPlanar(in)[1];
    const size_t window = size_t(kRate * 0.005);
    std::vector<double> levels;
    for (size_t at = 0; at + window <= n; at += window) {
      double sum = 0.0;
      for (size_t i = at; i < at + window; ++i) sum += double(out[i]) * out[i];
      levels.push_back(std::sqrt(sum / double(window)));
    }
    double top = 0.0;
    for (double l : levels) top = std::max(top, l);
    std::vector<size_t> rises;
    for (size_t i = 1; i < levels.size(); ++i)
      if (levels[i - 1] < 0.5 * top && levels[i] >= 0.5 * top) rises.push_back(i);
    if (rises.size() < 2) return 0.0;
    return double(rises.back() - rises.front()) * 0.005 / double(rises.size() - 1);
  }
};

}  // namespace

TEST_F(ModulationModuleTest, ASyncedTremoloBeatsWithTheHostTempoAndComesBackWithTheChunk) {
  vsthost::Instance& p = open(kRate, 256);
  p.transport().tempo = 120.0;
  Component* t = appendTremolo(p);
  t->audio()->findParameter("Ts")->setValue(true);
  settle(p);
  const float quarter = positionShowing(t, "Rt", "1/4");
  ASSERT_GE(quarter, 0.0f);
  t->audio()->findParameter("Rt")->setValue(quarter);
  EXPECT_NEAR(beatPeriod(p, 3.0), 0.5, 0.011);
  p.transport().tempo = 90.0;
  EXPECT_NEAR(beatPeriod(p, 3.0), 60.0 / 90.0, 0.011);

  std::vector<uint8_t> chunk;
  ASSERT_TRUE(p.getChunk(chunk));
  vsthost::Instance& fresh = open(kRate, 256);
  fresh.transport().tempo = 90.0;
  ASSERT_TRUE(fresh.setChunk(chunk));
  settle(fresh);
  Component* restored = tremolo(fresh);
  ASSERT_NE(restored, nullptr);
  std::string text;
  ParameterBase& rate = *restored->audio()->findParameter("Rt");
  rate.valueText()(rate.asFloat(), text, restored);
  EXPECT_EQ(text, "1/4");
  EXPECT_NEAR(beatPeriod(fresh, 3.0), 60.0 / 90.0, 0.011);
}

TEST_F(ModulationModuleTest, TheHostAutomatesTheTremoloRate) {
  vsthost::Instance& p = open(kRate, 256);
  Component* t = appendTremolo(p);
  ParameterBase& rate = *t->audio()->findParameter("Rt");
  ASSERT_GE(rate.automationIndex(), 0);
  // The free rate is logarithmic from 0.2554937 Hz to 16.351597 Hz.
  const auto positionOf = [](double hz) { return float(std::log(hz / 0.2554937) / std::log(16.351597 / 0.2554937)); };
  const float slow = positionOf(2.0);
  const float fast = positionOf(4.0);
  p.setParameter(rate.automationIndex(), slow);
  EXPECT_NEAR(beatPeriod(p, 3.0), 0.5, 0.02);
  p.setParameter(rate.automationIndex(), fast);
  EXPECT_NEAR(beatPeriod(p, 3.0), 0.25, 0.02);
  // The lamp is neither automatable nor stored.
  ParameterBase& lamp = *t->audio()->findParameter("Lmp");
  EXPECT_FALSE(lamp.hasFlags(ParameterBase::kAutomatable));
  EXPECT_FALSE(lamp.isStored());
}

TEST_F(ModulationModuleTest, TheHostAutomatesTheEnsembleVolumeAndItsModeComesBackWithoutTheLamp) {
  using VL::ORA::COMP::Ensemble;
  vsthost::Instance& p = open(kRate, 256);
  Component* e = ampora_test::appendComponent(p, Ensemble::kTypeId);
  ASSERT_NE(e, nullptr);
  VL::ORA::COMP::ComponentAudioBase& a = *e->audio();
  a.findParameter("Mx")->setValue(0.0f);  // the filtered dry path alone
  settle(p);
  const double unity = toneLevel(p, 0.5);
  EXPECT_NEAR(20.0 * std::log10(unity / (0.1 / std::sqrt(2.0))), 0.0, 0.5);
  ParameterBase& volume = *a.findParameter("Vol");
  ASSERT_GE(volume.automationIndex(), 0);
  p.setParameter(volume.automationIndex(), 1.0f);
  EXPECT_NEAR(20.0 * std::log10(toneLevel(p, 0.5) / unity), 15.0, 0.3);

  ParameterBase& lamp = *a.findParameter("L");
  EXPECT_FALSE(lamp.hasFlags(ParameterBase::kAutomatable));
  EXPECT_FALSE(lamp.isStored());
  a.findParameter("Md")->setValue(true);
  a.findParameter("S")->setValue(0.8f);
  std::vector<uint8_t> chunk;
  ASSERT_TRUE(p.getChunk(chunk));
  vsthost::Instance& fresh = open(kRate, 256);
  ASSERT_TRUE(fresh.setChunk(chunk));
  settle(fresh);
  Component* restored = ampora_test::findComponent(fresh, Ensemble::kTypeId);
  ASSERT_NE(restored, nullptr);
  EXPECT_TRUE(restored->audio()->findParameter("Md")->asBool());
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("S")->asFloat(), 0.8f);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("Vol")->asFloat(), 1.0f);
}
