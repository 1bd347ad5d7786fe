// The "Tremolo" and the phasers heard through the plug-in's entry point:
// the product's plug-in made by its own entry code in this process and
// driven through our VST 2 test host, whose transport reports the tempo. A
// synced "1/4" beats twice a second at 120 BPM and follows the host to 90
// BPM; a Rate the host automates is heard; the note comes back with the
// host's chunk and stays through the rebuild of another insert. The
// "Ensemble": a Volume the host automates is heard, its mode and Stereo come
// back with the chunk, its lamp does not.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "rack/components/dadeza_dedi.h"
#include "rack/components/ensemble.h"
#include "rack/components/tremolo.h"
#include "rack/components/voduzi_vevove.h"
#include "rack/database/components_database.h"
#include "support/linked_plugin.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;

constexpr double kRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;

class ModulationModuleTest : public ampora_test::LinkedPlugInTest {
 protected:
  static Component* first(vsthost::Instance& p, uint32_t type) {
    for (Component* c : ampora_test::rackOf(p).components())
      if (c->typeId() == type) return c;
    return nullptr;
  }
  static Component* tremolo(vsthost::Instance& p) { return first(p, VL::ORA::COMP::Tremolo::kTypeId); }
  static Component* append(vsthost::Instance& p, uint32_t type) {
    auto created = ampora_test::instrumentOf(p).database()->componentsDatabase()->createComponent(type);
    EXPECT_NE(created, nullptr);
    Component* c = created.release();
    ampora_test::rackOf(p).appendComponent(c);
    return c;
  }
  // A Tremolo appended: full intensity, fastest edges, even duty cycle.
  static Component* appendTremolo(vsthost::Instance& p) {
    Component* t = append(p, VL::ORA::COMP::Tremolo::kTypeId);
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
  // A fresh instance at `tempo` that took p's chunk, settled; null when the
  // chunk did not go over.
  vsthost::Instance* reopened(vsthost::Instance& p, double tempo) {
    std::vector<uint8_t> chunk;
    if (!p.getChunk(chunk)) return nullptr;
    vsthost::Instance& fresh = open(kRate, 256);
    fresh.transport().tempo = tempo;
    if (!fresh.setChunk(chunk)) return nullptr;
    settle(fresh);
    return &fresh;
  }
  static std::string textOf(Component* c, const char* id) {
    ParameterBase& p = *c->audio()->findParameter(id);
    std::string text;
    p.valueText()(p.asFloat(), text, c);
    return text;
  }
  // The levels of output `channel` over `seconds` of a 1 kHz tone, in
  // windows of `window` seconds.
  static std::vector<double> toneLevels(vsthost::Instance& p, double seconds, size_t channel, double window) {
    const size_t n = size_t(kRate * seconds);
    std::vector<std::vector<float>> in(4, std::vector<float>(n, 0.0f));
    for (size_t i = 0; i < n; ++i) in[0][i] = in[1][i] = float(0.2 * std::sin(2.0 * kPi * 1000.0 * double(i) / kRate));
    const std::vector<float> out = p.processPlanar(in)[channel];
    const size_t frames = size_t(kRate * window);
    std::vector<double> levels;
    for (size_t at = 0; at + frames <= n; at += frames) {
      double sum = 0.0;
      for (size_t i = at; i < at + frames; ++i) sum += double(out[i]) * out[i];
      levels.push_back(std::sqrt(sum / double(frames)));
    }
    return levels;
  }
  // The period in seconds, between 0.6 and 1.5 times `expected`, with which
  // the level of a 1 kHz tone repeats over `seconds` (2 ms level windows,
  // the lag of the strongest autocorrelation).
  static double levelPeriod(vsthost::Instance& p, double seconds, double expected) {
    std::vector<double> levels = toneLevels(p, seconds, 0, 0.002);
    double mean = 0.0;
    for (double l : levels) mean += l / double(levels.size());
    for (double& l : levels) l -= mean;
    size_t best = 0;
    double bestScore = -1e300;
    for (size_t lag = size_t(0.6 * expected / 0.002); lag <= size_t(1.5 * expected / 0.002) && lag < levels.size();
         ++lag) {
      double score = 0.0;
      for (size_t i = 0; i + lag < levels.size(); ++i) score += levels[i] * levels[i + lag];
      score /= double(levels.size() - lag);
      if (score > bestScore) bestScore = score, best = lag;
    }
    return double(best) * 0.002;
  }
  // The mean spacing in seconds of the tremolo's rising edges over
  // `seconds` of a 1 kHz tone (5 ms level windows, half way up).
  static double beatPeriod(vsthost::Instance& p, double seconds) {
    const std::vector<double> levels = toneLevels(p, seconds, 1, 0.005);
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

  vsthost::Instance* copy = reopened(p, 90.0);
  ASSERT_NE(copy, nullptr);
  vsthost::Instance& fresh = *copy;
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

namespace {

struct PhaserIds {
  uint32_t type;
  const char* sync;
  const char* rate;
  const char* lamp;
  // The free curve's position of a rate in Hz.
  float (*position)(double hz);
};

const PhaserIds kPhasers[] = {
    {VL::ORA::COMP::OrangePhaser::kTypeId, "s", "p", "l",
     [](double hz) { return float(VL::DSP::PhaserMXR::freePosition(hz)); }},
    {VL::ORA::COMP::PhaserBT::kTypeId, "Sy", "Rt", "Lm",
     [](double hz) { return float(std::log(hz / 0.01) / std::log(1000.0)); }},
};

}  // namespace

TEST_F(ModulationModuleTest, SyncedPhasersSweepWithTheHostTempoThroughInsertsAndTheChunk) {
  for (const PhaserIds& ids : kPhasers) {
    SCOPED_TRACE(ids.type);
    vsthost::Instance& p = open(kRate, 256);
    p.transport().tempo = 120.0;
    Component* phaser = append(p, ids.type);
    phaser->audio()->findParameter(ids.sync)->setValue(1);
    settle(p);
    const float quarter = positionShowing(phaser, ids.rate, "1/4");
    ASSERT_GE(quarter, 0.0f);
    phaser->audio()->findParameter(ids.rate)->setValue(quarter);
    EXPECT_NEAR(levelPeriod(p, 3.0, 0.5), 0.5, 0.011);
    p.transport().tempo = 90.0;
    settle(p);
    EXPECT_NEAR(levelPeriod(p, 3.0, 2.0 / 3.0), 2.0 / 3.0, 0.011);
    // Another insert rebuilds the processing lists.
    append(p, VL::ORA::COMP::Tremolo::kTypeId);
    settle(p);
    EXPECT_EQ(textOf(phaser, ids.rate), "1/4");

    vsthost::Instance* copy = reopened(p, 90.0);
    ASSERT_NE(copy, nullptr);
    vsthost::Instance& fresh = *copy;
    Component* restored = first(fresh, ids.type);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(textOf(restored, ids.rate), "1/4");
    // The restored tremolo behind the phaser is off, so what is heard is
    // the phaser's sweep.
    first(fresh, VL::ORA::COMP::Tremolo::kTypeId)->audio()->findParameter("Pwr")->setValue(false);
    EXPECT_NEAR(levelPeriod(fresh, 3.0, 2.0 / 3.0), 2.0 / 3.0, 0.011);
  }
}

TEST_F(ModulationModuleTest, TheHostAutomatesThePhaserRates) {
  for (const PhaserIds& ids : kPhasers) {
    SCOPED_TRACE(ids.type);
    vsthost::Instance& p = open(kRate, 256);
    Component* phaser = append(p, ids.type);
    ParameterBase& rate = *phaser->audio()->findParameter(ids.rate);
    ASSERT_GE(rate.automationIndex(), 0);
    p.setParameter(rate.automationIndex(), ids.position(2.0));
    settle(p);
    EXPECT_NEAR(levelPeriod(p, 3.0, 0.5), 0.5, 0.011);
    p.setParameter(rate.automationIndex(), ids.position(4.0));
    settle(p);
    EXPECT_NEAR(levelPeriod(p, 3.0, 0.25), 0.25, 0.011);
    ParameterBase& lamp = *phaser->audio()->findParameter(ids.lamp);
    EXPECT_FALSE(lamp.hasFlags(ParameterBase::kAutomatable));
    EXPECT_FALSE(lamp.isStored());
  }
}

TEST_F(ModulationModuleTest, TheHostAutomatesTheEnsembleVolumeAndItsModeComesBackWithoutTheLamp) {
  using VL::ORA::COMP::Ensemble;
  // The RMS of channel 1 over `seconds` of a 1 kHz tone of level 0.1, after
  // the first 0.1 s.
  const auto toneLevel = [](vsthost::Instance& p, double seconds) {
    const size_t n = size_t(kRate * seconds);
    std::vector<std::vector<float>> in(4, std::vector<float>(n, 0.0f));
    for (size_t i = 0; i < n; ++i) in[0][i] = in[1][i] = float(0.1 * std::sin(2.0 * kPi * 1000.0 * double(i) / kRate));
    const std::vector<float> out = p.processPlanar(in)[1];
    double sum = 0.0;
    const size_t from = size_t(kRate * 0.1);
    for (size_t i = from; i < n; ++i) sum += double(out[i]) * out[i];
    return std::sqrt(sum / double(n - from));
  };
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
  vsthost::Instance* fresh = reopened(p, 120.0);
  ASSERT_NE(fresh, nullptr);
  Component* restored = ampora_test::findComponent(*fresh, Ensemble::kTypeId);
  ASSERT_NE(restored, nullptr);
  EXPECT_TRUE(restored->audio()->findParameter("Md")->asBool());
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("S")->asFloat(), 0.8f);
  EXPECT_FLOAT_EQ(restored->audio()->findParameter("Vol")->asFloat(), 1.0f);
}
