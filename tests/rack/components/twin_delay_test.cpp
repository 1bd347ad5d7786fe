#include "rack/components/twin_delay.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/parameter.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "support/quiet_rack_owner.h"
#include "support/rack_audio.h"
#include "tests/support/lone_component.h"
#include "tests/support/alloc_counter.h"

namespace {

using VL::ORA::COMP::DualDelay;
using VL::ORA::COMP::DualDelayAU;
using VL::ORA::COMP::ParameterBase;

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

struct TwinAudioOf {
  DualDelayAU* operator()(DualDelay& c) const { return c.dualDelayAudio(); }
};

// A Twin Delay outside any rack, configured, prepared and switched on.
class Twin : public ampora_test::LoneComponent<DualDelay, TwinAudioOf, kBlock> {
 public:
  Twin() : LoneComponent(kRate) {}
  VL::DSP::DualDelay& model() { return pair(); }
  DualDelay& delay = component;
};

}  // namespace

TEST(TwinDelayComponent, ANewTwinDelayHasItsRowsDefaultsAndFlags) {
  Twin t;
  const std::vector<std::string> expected = {"Pwr", "s",  "p",  "tl", "tr", "ll", "lr", "fl",
                                             "fr",  "pl", "pr", "c",  "w",  "m",  "tp", "mu"};
  std::vector<std::string> order;
  for (const auto& p : t.audio().parameters()) order.push_back(p->id());
  EXPECT_EQ(order, expected);
  EXPECT_EQ(t.delay.typeName(), "Twin Delay");
  EXPECT_EQ(t.delay.typeId(), 98000u);
  for (size_t i = 1; i < expected.size(); ++i) {
    const std::string& id = expected[i];
    SCOPED_TRACE(id);
    ParameterBase& p = t.parameter(id.c_str());
    if (p.isBool()) {
      EXPECT_FALSE(p.asBool());
    } else {
      EXPECT_EQ(p.asFloat(), id == "c" ? 0.0f : 0.5f);
    }
    const bool tap = id == "tp";
    EXPECT_EQ(p.isStored(), !tap);
    EXPECT_EQ(p.hasFlags(ParameterBase::kModulatable), !tap);
    EXPECT_EQ(p.hasFlags(ParameterBase::kUndoable), !tap);
    EXPECT_TRUE(p.isAutomatable() && p.isControllable());
  }
  EXPECT_TRUE(t.parameter("tp").hasFlags(ParameterBase::kMomentary | ParameterBase::kBinary));
  EXPECT_EQ(t.text("c", t.parameter("c").asFloat()), " 0.0 %");
}

TEST(TwinDelayComponent, TimeTextsFollowTheSyncSwitches) {
  Twin t;
  EXPECT_EQ(t.text("tl", 0.0f), "   1 ms");
  EXPECT_EQ(t.text("tl", 1.0f), "2000 ms");
  EXPECT_EQ(t.text("pl", 0.5f), "1000 ms");
  t.parameter("s").setValue(true);
  EXPECT_EQ(t.text("tl", 0.59375f), "1/4");
  EXPECT_EQ(t.text("tr", 0.0f), "1/32");
  EXPECT_EQ(t.text("tr", 1.0f), "1/1");
  EXPECT_EQ(t.text("pl", 0.5f), "1000 ms") << "the pre-delays have their own switch";
  t.parameter("p").setValue(true);
  EXPECT_EQ(t.text("pr", 0.59375f), "1/4");
  std::string none = "unchanged";
  t.parameter("tl").valueText()(0.5f, none, nullptr);
  EXPECT_EQ(none, "unchanged") << "without a component the text is left alone";
}

TEST(TwinDelayComponent, AfterATempoChangeTheTimesReadTheModelsSyncedValue) {
  Twin t;
  t.parameter("s").setValue(true);
  t.parameter("tl").setValue(0.59375f);  // "1/4"
  t.model().tempoChanged(120.0);
  EXPECT_NEAR(t.model().syncLeft().periodMs(), 500.0, 1e-9);
  t.model().tempoChanged(100.0);
  EXPECT_NEAR(t.model().syncLeft().periodMs(), 600.0, 1e-9);
  // The position of the note value's cell, which the control keeps.
  const float read = t.parameter("tl").asFloat();
  EXPECT_EQ(t.text("tl", read), "1/4");
  // Sync off keeps the time; the parameter reads where it now lies.
  t.parameter("s").setValue(false);
  EXPECT_NEAR(t.model().syncLeft().periodMs(), 600.0, 1e-6);
  EXPECT_NEAR(t.model().syncLeft().freeRateAt(t.parameter("tl").asFloat()), 1000.0 / 600.0, 1e-6);
  // The cross feedback reads as the model limited it.
  t.parameter("fl").setValue(0.8f);
  t.parameter("c").setValue(0.5f);
  EXPECT_NEAR(t.parameter("c").asFloat(), 0.2f, 1e-6f);
}

TEST(TwinDelayComponent, SavedAndRestoredWithoutTheTapButton) {
  Twin source;
  source.parameter("tl").setValue(0.25f);
  source.parameter("s").setValue(true);
  source.parameter("m").setValue(0.75f);
  source.parameter("tp").setValue(true);
  const std::string xml = source.xml();
  EXPECT_EQ(xml.find("id=\"tp\""), std::string::npos);
  EXPECT_NE(xml.find("id=\"tl\""), std::string::npos);

  Twin fromXml;
  fromXml.readXml(xml);
  EXPECT_TRUE(fromXml.parameter("s").asBool());
  EXPECT_FLOAT_EQ(fromXml.parameter("m").asFloat(), 0.75f);
  EXPECT_DOUBLE_EQ(fromXml.model().syncLeft().periodMs(), source.model().syncLeft().periodMs());
  EXPECT_EQ(fromXml.text("tl", fromXml.parameter("tl").asFloat()), source.text("tl", source.parameter("tl").asFloat()));

  // A stored "tp" (written by hand) is ignored.
  std::string withTap = xml;
  const size_t at = withTap.rfind("<parameter", withTap.find("id=\"mu\""));
  ASSERT_NE(at, std::string::npos);
  const size_t end = withTap.find("</parameter>", at) + std::string("</parameter>").size();
  std::string tapElement = withTap.substr(at, end - at);
  const size_t idAt = tapElement.find("id=\"mu\"");
  ASSERT_NE(idAt, std::string::npos);
  tapElement.replace(idAt, 7, "id=\"tp\"");
  withTap.insert(end, tapElement);
  Twin tapped;
  tapped.readXml(withTap);
  EXPECT_FALSE(tapped.parameter("tp").asBool());

  const std::vector<uint8_t> chunk = source.chunk();
  for (size_t cut = 0; cut < chunk.size(); ++cut) {
    Twin b;
    b.readChunk(std::vector<uint8_t>(chunk.begin(), chunk.begin() + long(cut)));
    const float mix = b.parameter("m").asFloat();
    ASSERT_TRUE(mix == 0.5f || mix == 0.75f) << cut;
  }
  Twin whole;
  ASSERT_TRUE(whole.readChunk(chunk));
  EXPECT_FLOAT_EQ(whole.parameter("m").asFloat(), 0.75f);
  EXPECT_TRUE(whole.parameter("s").asBool());
}

TEST(TwinDelayComponent, BadValuesIntoEveryParameterKeepTheOutputFinite) {
  Twin t;
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -1.0f, 2.0f};
  for (const auto& p : t.audio().parameters()) {
    for (const float v : bad) {
      p->setValue(v);
      t.block(0.5f);
      for (int i = 0; i < kBlock; ++i) {
        ASSERT_TRUE(std::isfinite(t.left[size_t(i)])) << p->id() << " " << v;
        ASSERT_TRUE(std::isfinite(t.right[size_t(i)])) << p->id() << " " << v;
      }
    }
  }
}

TEST(TwinDelayComponent, MuteStopsTheInputButLetsTheRepeatsRing) {
  Twin t;
  t.parameter("fl").setValue(0.9f);
  t.parameter("fr").setValue(0.9f);
  t.parameter("tl").setValue(0.05f);
  t.parameter("tr").setValue(0.05f);
  t.parameter("pl").setValue(0.0f);
  t.parameter("pr").setValue(0.0f);
  for (int b = 0; b < 40; ++b) t.block(0.3f);
  t.parameter("mu").setValue(true);
  for (int b = 0; b < 20; ++b) t.block(0.0f);
  double tail = 0.0;
  for (float y : t.left) tail = std::max(tail, double(std::fabs(y)));
  EXPECT_GT(tail, 1e-3) << "the repeats go on";
  // With the input muted a new signal does not enter the line.
  Twin quiet;
  quiet.parameter("mu").setValue(true);
  quiet.parameter("m").setValue(1.0f);
  for (int b = 0; b < 60; ++b) quiet.block(0.3f);
  for (float y : quiet.left) EXPECT_EQ(y, 0.0f);
}

namespace {

class Owner : public ampora_test::QuietRackOwner {
 public:
  Owner() : QuietRackOwner(true) {}
};

}  // namespace

TEST(TwinDelayRack, TheRegistryMakesItAndItsBlocksAndTapsNeverAllocate) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  Owner owner;
  auto db = std::make_unique<VL::ORA::DB::Database>();
  db->setInstrument(&owner);
  db->initialise();
  VL::ORA::DB::Rack& rack = db->soundDatabase()->rack();
  rack.addFixedComponents();
  db->setSampleRate(kRate, kBlock);
  auto* twin = dynamic_cast<DualDelay*>(db->componentsDatabase()->createComponent(98000).release());
  ASSERT_NE(twin, nullptr);
  rack.appendComponent(twin);
  std::array<float, kBlock> in{}, out{};
  in.fill(0.1f);
  for (int b = 0; b < 4; ++b)
    ampora_test::processStereoBlock(rack.audioRack(), in.data(), in.data(), out.data(), out.data(), kBlock);
  uint64_t allocations = 0;
  for (int b = 0; b < 20; ++b) {
    ampora::test::ScopedAllocationCounter counter;
    twin->audio()->findParameter("tp")->setValue(b % 2 == 0);
    twin->audio()->findParameter("tl")->setValue(float(b) / 20.0f);
    ampora_test::processStereoBlock(rack.audioRack(), in.data(), in.data(), out.data(), out.data(), kBlock);
    allocations += counter.allocations();
  }
  EXPECT_EQ(allocations, 0u);
  db.reset();
}
