#include "rack/components/flanger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "rack/component/parameter.h"
#include "rack/component/rack_lock.h"
#include "support/lone_component.h"
#include "support/rack_document_test.h"

namespace {

using VL::ORA::COMP::FlangerTC;
using VL::ORA::COMP::FlangerTCAU;
using VL::ORA::COMP::ParameterBase;

struct AudioOf {
  auto* operator()(FlangerTC& c) const { return c.flangerAudio(); }
};
using Unit = ampora_test::LoneComponent<FlangerTC, AudioOf>;

float positionOf(double hz) { return float(std::log(hz * 10.0) / std::log(100.0)); }

}  // namespace

TEST(FlangerComponent, RowsFlagsDefaultsAndTexts) {
  Unit u;
  const std::vector<std::string> expected = {"Pwr", "Sy", "Mode", "Rt", "Int", "Wd", "St", "L"};
  std::vector<std::string> order;
  for (const auto& p : u.audio().parameters()) order.push_back(p->id());
  EXPECT_EQ(order, expected);
  EXPECT_EQ(u.component.typeName(), "Flanger");
  for (size_t i = 1; i < expected.size(); ++i) {
    const std::string& id = expected[i];
    SCOPED_TRACE(id);
    ParameterBase& p = u.parameter(id.c_str());
    const bool lamp = id == "L";
    EXPECT_EQ(p.isStored(), !lamp);
    EXPECT_EQ(p.hasFlags(ParameterBase::kAutomatable), !lamp);
    EXPECT_EQ(p.hasFlags(ParameterBase::kBinary), id == "Sy" || id == "St" || lamp);
    EXPECT_EQ(p.versionCode(), 0);
  }
  EXPECT_EQ(u.parameter("Mode").asInt(), 0);
  EXPECT_EQ(u.audio().ownDsp().requestedMode(), 0) << "a new flanger is a chorus";
  EXPECT_EQ(u.text("Mode", u.parameter("Mode").normalizedValue()), "Chorus");
  struct Row {
    const char* id;
    float value;
    const char* text;
  };
  const Row rows[] = {
      {"Rt", 0.0f, "0.10 Hz"},
      {"Rt", 0.5f, "1.00 Hz"},
      {"Rt", 1.0f, "10.00 Hz"},
      {"Int", 0.5f, "3.00"},
      {"Wd", 1.0f, "6.00"},
      {"Mode", 0.0f, "Chorus"},
      {"Mode", 0.3f, "Pitch Modulation"},
      {"Mode", 0.5f, "Pitch Modulation"},
      {"Mode", 1.0f, "Flanger"},
      {"Sy", 0.5f, "on"},
      {"St", 1.0f, "on"},
  };
  for (const Row& r : rows) EXPECT_EQ(u.text(r.id, r.value), r.text) << r.id << " " << r.value;
  // The mode text names the mode the model gets.
  u.parameter("Mode").setNormalizedValue(0.3f);
  EXPECT_EQ(u.audio().ownDsp().requestedMode(), 1);

  u.parameter("Sy").setValue(1);
  struct Synced {
    double hz;
    const char* text;
  };
  for (const Synced s :
       {Synced{1.0, "1/2"}, Synced{2.0, "1/4"}, Synced{3.0, "1/4T"}, Synced{4.0 / 3.0, "1/4."}, Synced{0.25, "2/1"}}) {
    EXPECT_EQ(u.text("Rt", positionOf(s.hz)), s.text) << s.hz;
  }
  EXPECT_EQ(u.text("Rt", 0.5f, false), "1.00 Hz") << "Hz without a component";
}

TEST(FlangerComponent, SavedAndRestoredWithoutTheLampAndCutChunksFailCleanly) {
  Unit source;
  source.parameter("Mode").setValue(2);
  source.parameter("Int").setValue(0.8f);
  const std::vector<uint8_t> chunk = source.chunk();
  for (size_t cut = 0; cut < chunk.size(); ++cut) {
    Unit b;
    b.readChunk(std::vector<uint8_t>(chunk.begin(), chunk.begin() + long(cut)));
    const float v = b.parameter("Int").asFloat();
    ASSERT_TRUE(v == 0.5f || v == 0.8f) << cut;
  }
  Unit whole;
  ASSERT_TRUE(whole.readChunk(chunk));
  EXPECT_FLOAT_EQ(whole.parameter("Int").asFloat(), 0.8f);
  EXPECT_EQ(whole.parameter("Mode").asInt(), 2);
}

class FlangerInRack : public ampora_test::RackDocumentTest {};

TEST_F(FlangerInRack, ASyncedRateFollowsTheHostTempo) {
  auto* flanger = dynamic_cast<FlangerTC*>(create(FlangerTC::kTypeId));
  ASSERT_NE(flanger, nullptr);
  rack().appendComponent(flanger);
  runBlock();
  flanger->audio()->findParameter("Sy")->setValue(1);
  flanger->audio()->findParameter("Rt")->setValue(positionOf(1.5));
  runBlock();
  const auto rate = [&] {
    VL::ORA::DB::RackAccessLock lock;
    FlangerTCAU& audio = *flanger->flangerAudio();
    return static_cast<const VL::DSP::FlangerTC*>(audio.dspAddress(audio.audioDataForEdit(lock)))->effectiveRateHz();
  };
  EXPECT_NEAR(rate(), 1.5, 1e-4);
  ASSERT_TRUE(db->timeInfoHub().setTempo(60.0));
  db->timeInfoHub().broadcastTempo();
  rack().appendComponent(create(FlangerTC::kTypeId));
  runBlock();
  EXPECT_NEAR(rate(), 0.75, 1e-4);
}
