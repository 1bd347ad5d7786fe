// The Fuzz, Vov Ozer, TransAmp, Treble Booster, Liftra, Rurodaderi Zidaz
// and Digital LoFi components: rows, texts, stamps, the lamps and stereo
// switch, switches that start on, saved states, the fade on power-off, bad
// input and rack use.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/parameter.h"
#include "rack/components/digital_lofi.h"
#include "rack/components/fuzz.h"
#include "rack/components/liftra.h"
#include "rack/components/rurodaderi_zidaz.h"
#include "rack/components/trans_amp.h"
#include "rack/components/treble_booster.h"
#include "rack/components/vov_ozer.h"
#include "support/rack_document_test.h"
#include "tests/support/alloc_counter.h"
#include "support/lone_component.h"

namespace {

using namespace VL::ORA::COMP;

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

// A pedal outside any rack, new, prepared and switched on; the test plays
// the audio thread. Four channels: the stereo pair's own pair after the
// main one (the single-model pedals read the first two).
using ampora_test::PedalAudio;
template <class C>
class Unit : public ampora_test::LoneComponent<C, PedalAudio, kBlock> {
 public:
  using ampora_test::LoneComponent<C, PedalAudio, kBlock>::LoneComponent;
  auto& dsp() { return this->pair(); }
  C& pedal = this->component;
};

std::string text(ParameterBase& p, float v) { return ampora_test::valueTextOf(p, v); }

std::array<float, kBlock> tone(int64_t& n, float level, float hz = 220.0f) {
  return ampora_test::sineBlock<kBlock>(n, level, hz, kRate);
}

template <class F>
void forEachPedal(F&& f) {
  f(Unit<FuzzAce>{}, "Fuzz");
  f(Unit<BigFuzzPsi>{}, "Vov Ozer");
  f(Unit<TrebleBooster>{}, "Treble Booster");
  f(Unit<Liftra>{}, "Liftra");
  f(Unit<LoFiHand>{}, "Digital LoFi");
  f(Unit<SansAmp>{}, "TransAmp");
  f(Unit<MulhollandDrive>{}, "Rurodaderi Zidaz");
}

}  // namespace

TEST(FuzzBoostComponents, EachPedalHasItsRowsFlagsAndStamp) {
  struct Row {
    const char* name;
    std::vector<std::string> ids;
    const char* lamp;
    int32_t stamp;
    uint32_t type;
    bool stereo;
    std::vector<std::string> onWhenNew = {};
  };
  const auto check = [](auto& u, const Row& row) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> ids;
    for (const auto& p : u.audio().parameters()) ids.push_back(p->id());
    EXPECT_EQ(ids, row.ids);
    EXPECT_EQ(u.pedal.typeId(), row.type);
    EXPECT_EQ(u.pedal.typeName(), row.name);
    EXPECT_EQ(u.pedal.isStereoSwitchable(), row.stereo);
    EXPECT_FALSE(u.pedal.hasBigView() && !row.stereo);
    for (const auto& p : u.audio().parameters()) {
      SCOPED_TRACE(p->id());
      EXPECT_EQ(p->versionCode(), row.stamp);
      if (p->id() == "Pwr" || p->id() == "CASSt") continue;
      if (p->id() == row.lamp) {
        EXPECT_EQ(p->flags(), ParameterBase::kBinary | ParameterBase::kModulatable | ParameterBase::kControllable |
                                  ParameterBase::kUndoable);
      } else {
        EXPECT_TRUE(p->isStored() && p->isAutomatable() && p->isModulatable() && p->isControllable() &&
                    p->hasFlags(ParameterBase::kUndoable));
        if (p->isFloat()) EXPECT_EQ(p->asFloat(), 0.5f);
        if (p->isBool()) {
          EXPECT_TRUE(p->isBinary());
          const bool on = std::find(row.onWhenNew.begin(), row.onWhenNew.end(), p->id()) != row.onWhenNew.end();
          EXPECT_EQ(p->asBool(), on);
        }
      }
    }
  };
  Unit<FuzzAce> f;
  check(f, {"Fuzz", {"Pwr", "CASSt", "V", "F", "B", "T", "L"}, "L", 411161018, 41000, true});
  Unit<BigFuzzPsi> v;
  check(v, {"Vov Ozer", {"Pwr", "CASSt", "V", "S", "T", "L", "B", "R"}, "L", 411161021, 43000, true});
  Unit<TrebleBooster> t;
  check(t, {"Treble Booster", {"Pwr", "Bs", "Br"}, "", 0, 40000, false});
  Unit<Liftra> l;
  check(l, {"Liftra", {"Pwr", "B"}, "", 510101234, 65000, false});
  Unit<LoFiHand> d;
  check(d, {"Digital LoFi", {"Pwr", "S0", "S1", "B2", "D3", "S4"}, "", 0, 112000, false});
  Unit<SansAmp> a;
  check(a, {"TransAmp",
            {"Pwr", "CASSt", "V", "T", "B", "D", "L", "A", "C", "CM", "MP", "H"},
            "L",
            411291124,
            45000,
            true,
            {"CM"}});
  Unit<MulhollandDrive> m;
  check(m, {"Rurodaderi Zidaz", {"Pwr", "D0", "F1", "T2", "D3", "F4", "G5"}, "", 0, 111000, false, {"G5"}});
  EXPECT_EQ(m.parameter("F4").name(), "FB (-)");
  EXPECT_EQ(a.parameter("CM").name(), "Cab & Mic");
  EXPECT_EQ(a.parameter("MP").name(), "Mic Pos");
}

TEST(FuzzBoostComponents, ValueTextsOfTheRows) {
  Unit<FuzzAce> f;
  Unit<TrebleBooster> t;
  Unit<Liftra> l;
  Unit<BigFuzzPsi> v;
  Unit<LoFiHand> d;
  Unit<SansAmp> a;
  Unit<MulhollandDrive> m;
  struct Case {
    ParameterBase* p;
    float value;
    const char* text;
  };
  const Case cases[] = {
      {&f.parameter("V"), 0.0f, "0.00"},
      {&f.parameter("F"), 0.5f, "5.00"},
      {&f.parameter("T"), 1.0f, "10.00"},
      {&f.parameter("L"), 0.5f, "on"},
      {&f.parameter("L"), 0.2f, "off"},
      {&t.parameter("Bs"), 1.0f, "10.00"},
      {&t.parameter("Br"), 0.0f, "0.00"},
      {&l.parameter("B"), 0.0f, " +0.0dB"},
      {&l.parameter("B"), 0.5f, "+15.0dB"},
      {&l.parameter("B"), 1.0f, "+30.0dB"},
      {&v.parameter("S"), 0.0f, "0.00"},
      {&v.parameter("R"), 1.0f, "10.00"},
      {&v.parameter("L"), 1.0f, "on"},
      {&a.parameter("A"), 0.0f, "100% Tweed   0% Brit"},
      {&a.parameter("A"), 0.25f, " 50% Tweed  50% Brit"},
      {&a.parameter("A"), 0.5f, "100% Brit   0% Calif"},
      {&a.parameter("A"), 1.0f, "  0% Brit 100% Calif"},
      {&a.parameter("MP"), 0.5f, "50.0 %"},
      {&a.parameter("V"), 0.0f, "0.00"},
      {&a.parameter("H"), 1.0f, "10.00"},
      {&a.parameter("C"), 1.0f, "on"},
      {&m.parameter("D0"), 0.0f, "  0"},
      {&m.parameter("F1"), 0.5f, " 50"},
      {&m.parameter("D3"), 1.0f, "100"},
      {&m.parameter("G5"), 0.0f, "off"},
      {&d.parameter("S0"), 0.5f, " 50"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(*c.p, c.value), c.text) << c.p->id() << " " << c.value;
}

namespace {
float lampOf(const VL::DSP::FuzzAce& m) { return m.displayDriveLamp(); }
float lampOf(const VL::DSP::BigFuzzPsi& m) { return m.getLamp(); }
float lampOf(const VL::DSP::SansAmp& m) { return m.displayDriveLamp(); }
}  // namespace

TEST(FuzzBoostComponents, TheLampReadsTheLeftModelInMonoAndTheMeanInStereo) {
  const auto check = [](auto u, const char* name) {
    SCOPED_TRACE(name);
    ParameterBase& lamp = u.parameter("L");
    for (const auto& p : u.audio().parameters())
      if (p->isFloat() && p.get() != &lamp) p->setValue(1.0f);
    EXPECT_EQ(lamp.asFloat(), 0.0f);
    int64_t n = 0;
    const std::array<float, kBlock> silence{};
    for (int b = 0; b < 30; ++b) {
      const auto x = tone(n, 0.3f);
      u.block(x.data(), x.data());
    }
    const float mono = lamp.asFloat();
    EXPECT_GT(mono, 0.0f);
    EXPECT_EQ(mono, lampOf(u.dsp().left()));
    u.parameter("CASSt").setValue(true);
    for (int b = 0; b < 400; ++b) {
      const auto x = tone(n, 0.3f);
      u.block(x.data(), silence.data());
    }
    const float l = lampOf(u.dsp().left());
    const float r = lampOf(u.dsp().right());
    EXPECT_GT(l, 0.0f);
    EXPECT_EQ(r, 0.0f);
    EXPECT_FLOAT_EQ(lamp.asFloat(), 0.5f * (l + r));
    lamp.setValue(1.0f);
    EXPECT_FLOAT_EQ(lamp.asFloat(), 0.5f * (l + r));
    EXPECT_EQ(u.xml().find("id=\"L\""), std::string::npos);
    u.audio().switchOff(false);
    EXPECT_EQ(lamp.asFloat(), 0.0f);
  };
  check(Unit<FuzzAce>{}, "Fuzz");
  check(Unit<BigFuzzPsi>{}, "Vov Ozer");
  check(Unit<SansAmp>{}, "TransAmp");
}

TEST(FuzzBoostComponents, TheStereoSwitchRampsTheRightGainOverFourteenBlocks) {
  const auto check = [](auto u, const char* name) {
    SCOPED_TRACE(name);
    int64_t n = 0;
    u.parameter("CASSt").setValue(true);
    const auto x = tone(n, 0.2f);
    u.block(x.data(), x.data());
    EXPECT_EQ(u.dsp().gainRamp().rampBlocks, 14);
    for (int b = 0; b < 20; ++b) {
      const auto y = tone(n, 0.2f);
      u.block(y.data(), y.data());
      for (int i = 0; i < kBlock; ++i) ASSERT_NEAR(u.left[size_t(i)], u.right[size_t(i)], 1e-6f) << b << " " << i;
    }
    EXPECT_EQ(u.dsp().gainRamp().current[0], 1.0f);
  };
  check(Unit<FuzzAce>{}, "Fuzz");
  check(Unit<SansAmp>{}, "TransAmp");
}

// "Cab & Mic" and "Gate" start on in a new component; a stored state keeps
// its own switch.
TEST(FuzzBoostComponents, SwitchesOnWhenNewAreKeptOffByAStoredState) {
  const auto check = [](auto source, auto fromXml, auto fromChunk, const char* id, const char* name) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(source.parameter(id).asBool());
    source.parameter(id).setValue(false);
    fromXml.readXml(source.xml());
    ASSERT_TRUE(fromChunk.readChunk(source.chunk()));
    EXPECT_FALSE(fromXml.parameter(id).asBool());
    EXPECT_FALSE(fromChunk.parameter(id).asBool());
  };
  check(Unit<SansAmp>{}, Unit<SansAmp>{}, Unit<SansAmp>{}, "CM", "TransAmp");
  check(Unit<MulhollandDrive>{}, Unit<MulhollandDrive>{}, Unit<MulhollandDrive>{}, "G5", "Rurodaderi Zidaz");
  // The switch reaches the model.
  Unit<MulhollandDrive> gate;
  EXPECT_EQ(gate.dsp().gateSwitch(), 1.0f);
  gate.parameter("G5").setValue(false);
  EXPECT_EQ(gate.dsp().gateSwitch(), 0.0f);
  Unit<SansAmp> cab;
  EXPECT_TRUE(cab.dsp().left().cabOn());
  cab.parameter("CM").setValue(false);
  EXPECT_FALSE(cab.dsp().left().cabOn());
  EXPECT_FALSE(cab.dsp().right().cabOn());
}

// Power off fades the Rurodaderi Zidaz's mix out over 50 ms while it keeps
// running, then it stops and the input passes; Mix 0 passes the input while
// it runs.
TEST(FuzzBoostComponents, TheRurodaderiZidazFadesOutOnPowerOffAndPassesItsInputAtMixZero) {
  Unit<MulhollandDrive> u;
  int64_t n = 0;
  for (int b = 0; b < 40; ++b) {
    const auto x = tone(n, 0.3f);
    u.block(x.data(), x.data());
  }
  EXPECT_EQ(u.dsp().state(), VL::DSP::EffectBase::Active);
  u.parameter("Pwr").setValue(false);
  int fading = 0;
  while (u.dsp().state() == VL::DSP::EffectBase::FadingOut && fading < 100) {
    const auto x = tone(n, 0.3f);
    u.block(x.data(), x.data());
    ++fading;
  }
  EXPECT_EQ(u.dsp().state(), VL::DSP::EffectBase::Off);
  // 50 ms at 88.2 kHz is 34.5 blocks of 128.
  EXPECT_GE(fading, 33);
  EXPECT_LE(fading, 37);
  const auto x = tone(n, 0.3f);
  u.block(x.data(), x.data());
  for (int i = 0; i < kBlock; ++i) ASSERT_EQ(u.left[size_t(i)], x[size_t(i)]) << i;

  u.parameter("Pwr").setValue(true);
  u.parameter("D3").setValue(0.0f);
  for (int b = 0; b < 40; ++b) {
    const auto y = tone(n, 0.3f);
    u.block(y.data(), y.data());
  }
  const auto y = tone(n, 0.3f);
  u.block(y.data(), y.data());
  EXPECT_EQ(u.dsp().state(), VL::DSP::EffectBase::Active);
  for (int i = 0; i < kBlock; ++i) ASSERT_EQ(u.left[size_t(i)], y[size_t(i)]) << i;
}

TEST(FuzzBoostComponents, BoostersOffPassTheSignalAndOnBoostIt) {
  int64_t n = 0;
  Unit<Liftra> l;
  l.parameter("B").setValue(1.0f);
  for (int b = 0; b < 20; ++b) {
    const auto x = tone(n, 0.01f);
    l.block(x.data(), x.data());
  }
  const auto x = tone(n, 0.01f);
  l.block(x.data(), x.data());
  for (int i = 0; i < kBlock; ++i) ASSERT_NEAR(l.left[size_t(i)], x[size_t(i)] * 31.62f, 1e-3f) << i;
  l.audio().switchOff(false);
  const auto y = tone(n, 0.01f);
  l.block(y.data(), y.data());
  for (int i = 0; i < kBlock; ++i) ASSERT_EQ(l.left[size_t(i)], y[size_t(i)]) << i;
  Unit<TrebleBooster> t;
  t.audio().switchOff(false);
  const auto z = tone(n, 0.3f);
  t.block(z.data(), z.data());
  for (int i = 0; i < kBlock; ++i) ASSERT_EQ(t.left[size_t(i)], z[size_t(i)]) << i;
}

TEST(FuzzBoostComponents, AStateSavedAndRestoredKeepsEveryControlAndStamp) {
  Unit<FuzzAce> source;
  source.parameter("F").setValue(0.8f);
  source.parameter("CASSt").setValue(true);
  const std::string xml = source.xml();
  const std::vector<uint8_t> chunk = source.chunk();
  Unit<FuzzAce> fromXml;
  fromXml.readXml(xml);
  Unit<FuzzAce> fromChunk;
  ASSERT_TRUE(fromChunk.readChunk(chunk));
  for (auto* u : {&fromXml, &fromChunk}) {
    EXPECT_FLOAT_EQ(u->parameter("F").asFloat(), 0.8f);
    EXPECT_TRUE(u->dsp().stereo());
    for (const auto& p : u->audio().parameters()) EXPECT_EQ(p->versionCode(), 411161018) << p->id();
  }
  Unit<Liftra> boost;
  boost.parameter("B").setValue(0.25f);
  Unit<Liftra> back;
  back.readXml(boost.xml());
  EXPECT_FLOAT_EQ(back.parameter("B").asFloat(), 0.25f);
  for (const auto& p : back.audio().parameters()) EXPECT_EQ(p->versionCode(), 510101234) << p->id();
}

TEST(FuzzBoostComponents, AStoredLampValueIsIgnoredAndACutChunkFailsCleanly) {
  const auto check = [](auto u, auto target, auto source, const char* name) {
    SCOPED_TRACE(name);
    const std::string xml = ampora_test::withStoredLamp(u.xml());
    ASSERT_FALSE(xml.empty());
    target.readXml(xml);
    EXPECT_EQ(target.parameter("L").asFloat(), 0.0f);

    source.parameter("V").setValue(0.9f);
    const std::vector<uint8_t> chunk = source.chunk();
    for (size_t cut = 0; cut < chunk.size(); ++cut) {
      auto b = std::make_unique<std::remove_reference_t<decltype(u)>>();
      b->readChunk(std::vector<uint8_t>(chunk.begin(), chunk.begin() + long(cut)));
      const float v = b->parameter("V").asFloat();
      ASSERT_TRUE(v == 0.5f || v == 0.9f) << cut;
      const auto x = std::array<float, kBlock>{};
      b->block(x.data(), x.data());
      for (float y : b->left) ASSERT_TRUE(std::isfinite(y)) << cut;
    }
  };
  check(Unit<FuzzAce>{}, Unit<FuzzAce>{}, Unit<FuzzAce>{}, "Fuzz");
  check(Unit<SansAmp>{}, Unit<SansAmp>{}, Unit<SansAmp>{}, "TransAmp");
}

TEST(FuzzBoostComponents, BadValuesIntoEveryParameterKeepTheOutputFinite) {
  forEachPedal([&](auto u, const char* name) {
    SCOPED_TRACE(name);
    u.expectFiniteUnderBadValues(kRate);
  });
}

namespace {
class FuzzBoostRackTest : public ampora_test::RackDocumentTest {};
}  // namespace

// The registry makes each pedal; the blocks allocate nothing while the user
// edits; a panel reads the Fuzz and TransAmp lamps while the audio thread
// processes (under ThreadSanitizer the reads are no race).
TEST_F(FuzzBoostRackTest, ThePedalsPlayInTheRackAndTheirLampsAreReadWhileTheyProcess) {
  std::vector<Component*> pedals;
  for (uint32_t type : {41000u, 40000u, 65000u, 43000u, 112000u, 45000u, 111000u}) {
    Component* c = create(type);
    ASSERT_NE(c, nullptr) << type;
    ASSERT_NE(c->audio(), nullptr) << type;
    rack().appendComponent(c);
    pedals.push_back(c);
  }
  EXPECT_NE(dynamic_cast<FuzzAce*>(pedals[0]), nullptr);
  EXPECT_NE(dynamic_cast<TrebleBooster*>(pedals[1]), nullptr);
  EXPECT_NE(dynamic_cast<Liftra*>(pedals[2]), nullptr);
  EXPECT_NE(dynamic_cast<BigFuzzPsi*>(pedals[3]), nullptr);
  EXPECT_NE(dynamic_cast<LoFiHand*>(pedals[4]), nullptr);
  EXPECT_NE(dynamic_cast<SansAmp*>(pedals[5]), nullptr);
  EXPECT_NE(dynamic_cast<MulhollandDrive*>(pedals[6]), nullptr);
  for (int b = 0; b < 4; ++b) runBlock();
  {
    uint64_t allocations = 0;
    for (int b = 0; b < 20; ++b) {
      pedals[0]->audio()->findParameter("F")->setValue(float(b) / 20.0f);
      pedals[2]->audio()->findParameter("B")->setValue(float(b) / 40.0f);
      pedals[3]->audio()->findParameter("S")->setValue(float(b) / 20.0f);
      pedals[4]->audio()->findParameter("B2")->setValue(float(b) / 20.0f);
      pedals[5]->audio()->findParameter("A")->setValue(float(b) / 20.0f);
      pedals[5]->audio()->findParameter("MP")->setValue(float(b) / 20.0f);
      pedals[5]->audio()->findParameter("CM")->setValue(b % 2 == 0);
      pedals[6]->audio()->findParameter("D0")->setValue(float(b) / 20.0f);
      pedals[6]->audio()->findParameter("F4")->setValue(b % 2 == 0);
      if (b % 10 == 0) pedals[0]->audio()->findParameter("CASSt")->setValue(b == 0);
      ampora::test::ScopedAllocationCounter counter;
      runBlock(0.3f);
      allocations += counter.allocations();
    }
    EXPECT_EQ(allocations, 0u);
  }
  // The Fuzz's and the TransAmp's lamps.
  ParameterBase* lamps[] = {pedals[0]->audio()->findParameter("L"), pedals[5]->audio()->findParameter("L")};
  pedals[5]->audio()->findParameter("D")->setValue(1.0f);
  std::atomic<bool> stop{false};
  std::thread audioThread([&] {
    for (int b = 0; b < 300 && !stop.load(); ++b) runBlock(0.3f);
  });
  float lit[2] = {0.0f, 0.0f};
  for (int i = 0; i < 2000; ++i) {
    for (int l = 0; l < 2; ++l) {
      const float v = lamps[l]->asFloat();
      ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
      lit[l] = std::max(lit[l], v);
    }
  }
  stop = true;
  audioThread.join();
  EXPECT_GT(lit[0], 0.0f);
  EXPECT_GT(lit[1], 0.0f);
}
