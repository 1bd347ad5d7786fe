// The drive pedal components: their parameter rows, texts, stamps, lamps,
// stereo switch, saved states and rack use.

#include "rack/components/drive_pedals.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "support/rack_document_test.h"
#include "support/rack_audio.h"
#include "tests/support/alloc_counter.h"
#include "support/lone_component.h"

namespace {

using namespace VL::ORA::COMP;

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

// A pedal outside any rack, new, prepared and switched on: the test plays
// the audio thread and calls its callbacks itself.
using ampora_test::PedalAudio;
template <class C>
class Unit : public ampora_test::LoneComponent<C, PedalAudio, kBlock> {
 public:
  using ampora_test::LoneComponent<C, PedalAudio, kBlock>::LoneComponent;
  C& pedal = this->component;
};

std::string text(ParameterBase& p, float v) { return ampora_test::valueTextOf(p, v); }

std::array<float, kBlock> tone(int64_t& n, float level, float hz = 220.0f) {
  return ampora_test::sineBlock<kBlock>(n, level, hz, kRate);
}

template <class F>
void forEachPedal(F&& f) {
  f(Unit<Scorcher>{}, "Scorcher");
  f(Unit<Cat>{}, "Cat");
  f(Unit<Demon>{}, "Demon");
  f(Unit<Distortion>{}, "Distortion");
  f(Unit<ZuroruZeduza>{}, "Zuroruzeduza");
  f(Unit<ZeRavu>{}, "ZeRavu");
}

}  // namespace

// ---------------------------------------------------------------------------
// Rows, texts and stamps

TEST(DrivePedalComponents, EachPedalHasItsRowsFlagsAndStamp) {
  struct Row {
    const char* name;
    std::vector<std::string> ids;
    const char* lamp;  // "" without one
    int32_t stamp;
    uint32_t type;
  };
  const auto check = [](auto& u, const Row& row) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> ids;
    for (const auto& p : u.audio().parameters()) ids.push_back(p->id());
    EXPECT_EQ(ids, row.ids);
    EXPECT_EQ(u.pedal.typeId(), row.type);
    EXPECT_EQ(u.pedal.typeName(), row.name);
    EXPECT_TRUE(u.pedal.isStereoSwitchable());
    for (const auto& p : u.audio().parameters()) {
      SCOPED_TRACE(p->id());
      EXPECT_EQ(p->versionCode(), row.stamp);
      if (p->id() == "Pwr") continue;
      if (p->id() == "CASSt") {
        EXPECT_EQ(p->flags(), kStereoParameterFlags);
        EXPECT_FALSE(p->asBool());
      } else if (p->id() == row.lamp) {
        EXPECT_EQ(p->flags(), ParameterBase::kBinary | ParameterBase::kModulatable | ParameterBase::kControllable |
                                  ParameterBase::kUndoable);
      } else {
        EXPECT_TRUE(p->isStored() && p->isAutomatable() && p->isModulatable() && p->isControllable() &&
                    p->hasFlags(ParameterBase::kUndoable));
        if (p->isFloat()) EXPECT_EQ(p->asFloat(), 0.5f);
        if (p->isBool()) {
          EXPECT_TRUE(p->isBinary());
          EXPECT_FALSE(p->asBool());
        }
      }
    }
  };
  Unit<Scorcher> s;
  check(s, {"Scorcher", {"Pwr", "CASSt", "Vol", "Tn", "Dr", "Lmp", "Bs", "Cl", "Br"}, "Lmp", 0, 15000});
  Unit<Cat> c;
  check(c, {"Cat", {"Pwr", "CASSt", "V", "D", "F", "B", "Bl", "T", "O", "L"}, "L", 411161020, 42000});
  Unit<Demon> d;
  check(d, {"Demon",
            {"Pwr", "CASSt", "V", "G", "B", "M", "T", "S", "O", "BO", "FB", "FM", "R", "FR", "L"},
            "L",
            411161022,
            44000});
  Unit<Distortion> x;
  check(x, {"Distortion", {"Pwr", "CASSt", "tn", "vol", "Dst", "Bs", "M", "T"}, "", 0, 17000});
  Unit<ZuroruZeduza> z;
  check(z, {"Zuroruzeduza", {"Pwr", "CASSt", "g", "v", "b", "t", "c", "f", "m"}, "", 706011506, 84000});
  Unit<ZeRavu> r;
  check(r, {"ZeRavu", {"Pwr", "CASSt", "V", "B", "M", "MF", "T", "D", "PB", "PQ", "PM", "PT"}, "", 412061016, 46000});
  EXPECT_FALSE(z.pedal.hasBigView());
  EXPECT_TRUE(s.pedal.hasBigView());
}

TEST(DrivePedalComponents, ValueTextsOfTheRows) {
  Unit<Cat> cat;
  for (const char* id : {"V", "D", "F", "B", "Bl", "T", "O"}) EXPECT_EQ(text(cat.parameter(id), 0.5f), "5.00") << id;
  EXPECT_EQ(text(cat.parameter("CASSt"), 0.0f), "off");
  EXPECT_EQ(text(cat.parameter("L"), 0.75f), "on");
  EXPECT_EQ(text(cat.parameter("L"), 0.5f), "on") << "on from 0.5 up";
  Unit<Demon> demon;
  Unit<Distortion> distortion;
  for (auto* p :
       {&demon.parameter("G"), &demon.parameter("FR"), &distortion.parameter("Dst"), &distortion.parameter("tn")}) {
    EXPECT_EQ(text(*p, 0.5f), "5.00") << p->id();
    EXPECT_EQ(text(*p, 1.0f), "10.00") << p->id();
  }
  EXPECT_EQ(distortion.parameter("Dst").name(), "Distortion");
  Unit<ZeRavu> z;
  struct Case {
    const char* id;
    float value;
    const char* text;
  };
  const Case cases[] = {
      {"B", 0.5f, " +0.0dB"},  {"PB", 0.0f, "-48.0dB"}, {"MF", 0.0f, " 200 Hz"}, {"MF", 1.0f, "5000 Hz"},
      {"V", 1.0f, "+20.0dB"},  {"D", 1.0f, "+40.0dB"},  {"PT", 0.0f, "-40.0dB"}, {"PM", 0.0f, " 250 Hz"},
      {"PM", 1.0f, "1000 Hz"}, {"PQ", 0.5f, "5.00"},    {"CASSt", 1.0f, "on"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(z.parameter(c.id), c.value), c.text) << c.id << " " << c.value;
}

TEST(DrivePedalComponents, EveryControlReachesBothModels) {
  Unit<Distortion> d;
  d.parameter("Dst").setValue(1.0f);
  VL::DSP::Distortion reference;
  ASSERT_TRUE(reference.initialize());
  reference.setParamDrive(1.0f);
  for (const auto* m : {&d.pair().left(), &d.pair().right()})
    EXPECT_EQ(m->ramp().target[VL::DSP::Distortion::kDriveLane],
              reference.ramp().target[VL::DSP::Distortion::kDriveLane]);
  reference.release();
  Unit<ZeRavu> z;
  z.parameter("T").setValue(0.0f);
  for (const auto* m : {&z.pair().left(), &z.pair().right()})
    EXPECT_NEAR(m->ramp().target[VL::DSP::Zone::kTrebleLane], -0.859f, 0.001f);
}

// ---------------------------------------------------------------------------
// Lamps and the stereo switch

TEST(DrivePedalComponents, TheLampReadsTheLeftModelInMonoAndTheMeanInStereo) {
  const auto check = [](auto u, const char* lampId) {
    SCOPED_TRACE(lampId);
    ParameterBase& lamp = u.parameter(lampId);
    for (const auto& p : u.audio().parameters())
      if (p->isFloat() && p.get() != &lamp) p->setValue(1.0f);
    EXPECT_EQ(lamp.asFloat(), 0.0f);
    int64_t n = 0;
    const std::array<float, kBlock> silence{};
    // Mono: the left model alone, on the mix of both sides.
    for (int b = 0; b < 30; ++b) {
      const auto x = tone(n, 0.01f);
      u.block(x.data(), x.data());
    }
    const float mono = lamp.asFloat();
    EXPECT_GT(mono, 0.0f);
    EXPECT_EQ(mono, u.pair().left().displayDriveLamp());
    // Stereo with the left side alone: the right model stays dark, the lamp
    // is the mean.
    u.parameter("CASSt").setValue(true);
    // (The right model starts as an image of the left one; its level
    // decays on the silent side.)
    for (int b = 0; b < 400; ++b) {
      const auto x = tone(n, 0.01f);
      u.block(x.data(), silence.data());
    }
    const float l = u.pair().left().displayDriveLamp();
    const float r = u.pair().right().displayDriveLamp();
    EXPECT_GT(l, 0.0f);
    EXPECT_EQ(r, 0.0f);
    EXPECT_FLOAT_EQ(lamp.asFloat(), 0.5f * (l + r));
    // Writing the lamp changes nothing, and it is never stored.
    lamp.setValue(1.0f);
    EXPECT_FLOAT_EQ(lamp.asFloat(), 0.5f * (l + r));
    const std::string xml = u.xml();
    EXPECT_EQ(xml.find(std::string("id=\"") + lampId + "\""), std::string::npos);
    // Switched off, the pedal's lamp is dark.
    u.audio().switchOff(false);
    EXPECT_EQ(lamp.asFloat(), 0.0f);
  };
  check(Unit<Scorcher>{}, "Lmp");
  check(Unit<Cat>{}, "L");
  check(Unit<Demon>{}, "L");
}

TEST(DrivePedalComponents, StereoOnAfterAFullRampOffRampsTheRightGainOverTwentyMilliseconds) {
  for (const auto& [rate, blocks] : {std::pair<float, int>{96000.0f, 15}, {88200.0f, 14}}) {
    SCOPED_TRACE(rate);
    Unit<ZeRavu> u(rate);
    int64_t n = 0;
    u.parameter("CASSt").setValue(true);
    for (int b = 0; b < 40; ++b) {
      const auto x = tone(n, 0.2f);
      u.block(x.data(), x.data());
    }
    u.parameter("CASSt").setValue(false);
    for (int b = 0; b < 40; ++b) {
      const auto x = tone(n, 0.2f);
      u.block(x.data(), x.data());
    }
    EXPECT_EQ(u.pair().gainRamp().current[0], 0.0f);
    EXPECT_FALSE(u.pair().right().isProcessing());
    u.parameter("CASSt").setValue(true);
    const auto x = tone(n, 0.2f);
    u.block(x.data(), x.data());
    EXPECT_EQ(u.pair().gainRamp().rampBlocks, blocks);
    EXPECT_FLOAT_EQ(u.pair().gainRamp().increment[0], 1.0f / float(blocks * kBlock));
    int taken = 1;
    while (u.pair().gainRamp().current[0] != 1.0f && taken < 100) {
      const auto y = tone(n, 0.2f);
      u.block(y.data(), y.data());
      ++taken;
    }
    EXPECT_EQ(taken, blocks + 1);
  }
}

TEST(DrivePedalComponents, EqualInputsKeepEqualOutputsThroughBothSwitches) {
  forEachPedal([](auto u, const char* name) {
    SCOPED_TRACE(name);
    int64_t n = 0;
    for (int b = 0; b < 70; ++b) {
      if (b == 10) u.parameter("CASSt").setValue(true);
      if (b == 40) u.parameter("CASSt").setValue(false);
      const auto x = tone(n, 0.3f);
      u.block(x.data(), x.data());
      for (int i = 0; i < kBlock; ++i) {
        ASSERT_NEAR(u.left[size_t(i)], u.right[size_t(i)], 1e-6f) << b << " " << i;
        ASSERT_TRUE(std::isfinite(u.left[size_t(i)]));
      }
    }
  });
}

// ---------------------------------------------------------------------------
// Saved states and bad input

TEST(DrivePedalComponents, AStateSavedAndRestoredKeepsEveryControlAndStamp) {
  Unit<ZuroruZeduza> source;
  source.parameter("g").setValue(0.8f);
  source.parameter("m").setValue(true);
  source.parameter("CASSt").setValue(true);
  const std::string xml = source.xml();
  const std::vector<uint8_t> chunk = source.chunk();
  Unit<ZuroruZeduza> fromXml;
  fromXml.readXml(xml);
  Unit<ZuroruZeduza> fromChunk;
  ASSERT_TRUE(fromChunk.readChunk(chunk));
  for (auto* u : {&fromXml, &fromChunk}) {
    EXPECT_FLOAT_EQ(u->parameter("g").asFloat(), 0.8f);
    EXPECT_TRUE(u->parameter("m").asBool());
    EXPECT_TRUE(u->parameter("CASSt").asBool());
    EXPECT_TRUE(u->pair().stereo());
    for (const auto& p : u->audio().parameters()) EXPECT_EQ(p->versionCode(), 706011506) << p->id();
  }
}

TEST(DrivePedalComponents, AStoredLampValueIsIgnored) {
  Unit<Demon> u;
  const std::string xml = ampora_test::withStoredLamp(u.xml());
  ASSERT_FALSE(xml.empty());
  Unit<Demon> target;
  target.readXml(xml);
  EXPECT_EQ(target.parameter("L").asFloat(), 0.0f);
}

TEST(DrivePedalComponents, AChunkCutAtEveryOffsetFailsCleanly) {
  Unit<Cat> source;
  source.parameter("D").setValue(0.9f);
  source.parameter("CASSt").setValue(true);
  const std::vector<uint8_t> chunk = source.chunk();
  for (size_t cut = 0; cut < chunk.size(); ++cut) {
    Unit<Cat> b;
    const std::vector<uint8_t> part(chunk.begin(), chunk.begin() + long(cut));
    b.readChunk(part);
    const float d = b.parameter("D").asFloat();
    ASSERT_TRUE(d == 0.5f || d == 0.9f) << cut;
    const auto x = std::array<float, kBlock>{};
    b.block(x.data(), x.data());
    for (float y : b.left) ASSERT_TRUE(std::isfinite(y)) << cut;
  }
}

TEST(DrivePedalComponents, BadValuesIntoEveryParameterKeepTheOutputFinite) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -1.0f, 2.0f};
  forEachPedal([&](auto u, const char* name) {
    SCOPED_TRACE(name);
    u.parameter("CASSt").setValue(true);
    int64_t n = 0;
    for (const auto& p : u.audio().parameters()) {
      for (const float v : bad) {
        p->setValue(v);
        const auto x = tone(n, 0.5f);
        u.block(x.data(), x.data());
        for (int i = 0; i < kBlock; ++i) {
          ASSERT_TRUE(std::isfinite(u.left[size_t(i)])) << p->id() << " " << v;
          ASSERT_TRUE(std::isfinite(u.right[size_t(i)])) << p->id() << " " << v;
        }
      }
    }
  });
}

// ---------------------------------------------------------------------------
// In the rack

namespace {

class DrivePedalRackTest : public ampora_test::RackDocumentTest {};

}  // namespace

// The registry makes each pedal; in the rack the blocks allocate nothing
// while the user edits; a panel reads the lamp on its own thread while the
// audio thread processes (run under ThreadSanitizer, the read is no race).
TEST_F(DrivePedalRackTest, ThePedalsPlayInTheRackAndTheirLampIsReadWhileTheyProcess) {
  std::vector<Component*> pedals;
  for (uint32_t type : {15000u, 42000u, 44000u, 17000u, 84000u, 46000u}) {
    Component* c = create(type);
    ASSERT_NE(c, nullptr) << type;
    ASSERT_NE(c->audio(), nullptr) << type;
    rack().appendComponent(c);
    pedals.push_back(c);
  }
  EXPECT_NE(dynamic_cast<Scorcher*>(pedals[0]), nullptr);
  EXPECT_NE(dynamic_cast<ZeRavu*>(pedals[5]), nullptr);
  for (int b = 0; b < 4; ++b) runBlock();
  {
    uint64_t allocations = 0;
    for (int b = 0; b < 20; ++b) {
      pedals[1]->audio()->findParameter("D")->setValue(float(b) / 20.0f);
      if (b % 10 == 0) pedals[2]->audio()->findParameter("CASSt")->setValue(b == 0);
      ampora::test::ScopedAllocationCounter counter;
      runBlock(0.3f);
      allocations += counter.allocations();
    }
    EXPECT_EQ(allocations, 0u);
  }
  ParameterBase* lamp = pedals[2]->audio()->findParameter("L");
  std::atomic<bool> stop{false};
  std::thread audioThread([&] {
    for (int b = 0; b < 300 && !stop.load(); ++b) runBlock(0.3f);
  });
  float lit = 0.0f;
  for (int i = 0; i < 2000; ++i) {
    const float v = lamp->asFloat();
    ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
    lit = std::max(lit, v);
  }
  stop = true;
  audioThread.join();
  EXPECT_GT(lit, 0.0f) << "the lamp of the processed copy";
}
