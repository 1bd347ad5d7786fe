#include "rack/components/vodarazu_zeve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rack/component/parameter.h"
#include "rack/component/rack_lock.h"
#include "support/lone_component.h"
#include "support/rack_document_test.h"

namespace {

using VL::ORA::COMP::ElectricLady;
using VL::ORA::COMP::ElectricLadyAU;
using VL::ORA::COMP::ParameterBase;

struct AudioOf {
  auto* operator()(ElectricLady& c) const { return c.flangerAudio(); }
};
using Unit = ampora_test::LoneComponent<ElectricLady, AudioOf>;

const VL::DSP::FlangeMistress& liveModel(ElectricLady& f) {
  VL::ORA::DB::RackAccessLock lock;
  ElectricLadyAU& audio = *f.flangerAudio();
  return *static_cast<const VL::DSP::FlangeMistress*>(audio.dspAddress(audio.audioDataForEdit(lock)));
}

}  // namespace

TEST(VodarazuZeveComponent, RowsFlagsStampsAndTexts) {
  Unit u;
  const std::vector<std::string> expected = {"Pwr", "s", "c", "r", "a", "m", "l", "i", "o", "x"};
  std::vector<std::string> order;
  for (const auto& p : u.audio().parameters()) order.push_back(p->id());
  EXPECT_EQ(order, expected);
  EXPECT_EQ(u.component.typeName(), "Vodarazu Zeve");
  for (const std::string& id : expected) {
    SCOPED_TRACE(id);
    ParameterBase& p = u.parameter(id.c_str());
    EXPECT_EQ(p.versionCode(), ElectricLadyAU::kVersion);
    if (id == "Pwr") continue;
    const bool lamp = id == "l";
    EXPECT_EQ(p.isStored(), !lamp);
    EXPECT_EQ(p.hasFlags(ParameterBase::kAutomatable), !lamp);
    EXPECT_TRUE(p.hasFlags(ParameterBase::kModulatable));
    EXPECT_EQ(p.hasFlags(ParameterBase::kBinary), p.isBool());
    if (p.isBool()) {
      EXPECT_FALSE(p.asBool());
    } else if (!lamp) {
      EXPECT_EQ(p.asFloat(), 0.5f);
    }
  }
  struct Row {
    const char* id;
    float value;
    const char* text;
  };
  const Row rows[] = {
      {"o", 0.0f, "-180 deg"}, {"o", 0.5f, " +0 deg"},  {"o", 1.0f, "+180 deg"}, {"x", 0.5f, "50.0 %"},
      {"l", 1.0f, "100.0 %"},  {"c", 0.5f, "5.00"},     {"s", 0.5f, "on"},       {"m", 1.0f, "on"},
      {"a", 0.0f, "0.03 Hz"},  {"a", 1.0f, "11.43 Hz"},
  };
  for (const Row& r : rows) EXPECT_EQ(u.text(r.id, r.value), r.text) << r.id << " " << r.value;
  EXPECT_EQ(u.text("a", 0.5f, false), "0.44 Hz") << "without a model, the free rate";
  u.parameter("s").setValue(true);
  EXPECT_EQ(u.text("a", 0.0f), "8/1");
  EXPECT_EQ(u.text("a", 1.0f), "1/32");
}

TEST(VodarazuZeveComponent, SavedAndRestoredWithoutTheLampAndCutChunksFailCleanly) {
  Unit source;
  source.parameter("r").setValue(0.8f);
  source.parameter("a").setValue(0.3f);
  source.parameter("m").setValue(true);
  const std::vector<uint8_t> chunk = source.chunk();
  for (size_t cut = 0; cut < chunk.size(); ++cut) {
    Unit b;
    b.readChunk(std::vector<uint8_t>(chunk.begin(), chunk.begin() + long(cut)));
    const float v = b.parameter("r").asFloat();
    ASSERT_TRUE(v == 0.5f || v == 0.8f) << cut;
  }
  Unit whole;
  ASSERT_TRUE(whole.readChunk(chunk));
  EXPECT_FLOAT_EQ(whole.parameter("r").asFloat(), 0.8f);
  EXPECT_TRUE(whole.parameter("m").asBool());
  EXPECT_NEAR(whole.audio().ownDsp().rateHz(), source.audio().ownDsp().rateHz(), 1e-9);
}

class VodarazuZeveInRack : public ampora_test::RackDocumentTest {};

TEST_F(VodarazuZeveInRack, ASyncedRateKeepsItsNoteThroughRebuildsAndTempoChanges) {
  auto* flanger = dynamic_cast<ElectricLady*>(create(ElectricLady::kTypeId));
  ASSERT_NE(flanger, nullptr);
  rack().appendComponent(flanger);
  runBlock();
  ParameterBase& rate = *flanger->audio()->findParameter("a");
  flanger->audio()->findParameter("s")->setValue(true);
  runBlock();
  float quarter = -1.0f;
  std::string text;
  for (int i = 0; i <= 1000 && quarter < 0.0f; ++i) {
    rate.valueText()(float(i) / 1000.0f, text, flanger);
    if (text == "1/4") quarter = float(i) / 1000.0f;
  }
  ASSERT_GE(quarter, 0.0f);
  rate.setValue(quarter);
  runBlock();
  EXPECT_NEAR(liveModel(*flanger).rateHz(), 2.0, 1e-9);
  rack().appendComponent(create(ElectricLady::kTypeId));
  ASSERT_TRUE(db->timeInfoHub().setTempo(90.0));
  db->timeInfoHub().broadcastTempo();
  runBlock();
  EXPECT_NEAR(liveModel(*flanger).rateHz(), 1.5, 1e-9);
  rate.valueText()(rate.asFloat(), text, flanger);
  EXPECT_EQ(text, "1/4");
}
