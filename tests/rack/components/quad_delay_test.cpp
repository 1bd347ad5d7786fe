#include "rack/components/quad_delay.h"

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

namespace {

using VL::ORA::COMP::ParameterBase;
using VL::ORA::COMP::TonarxDelay;
using VL::ORA::COMP::TonarxDelayAU;

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

struct QuadAudioOf {
  TonarxDelayAU* operator()(TonarxDelay& c) const { return c.quadDelayAudio(); }
};

// A Quad Delay outside any rack, configured, prepared and switched on.
class Quad : public ampora_test::LoneComponent<TonarxDelay, QuadAudioOf, kBlock> {
 public:
  Quad() : LoneComponent(kRate) {}
  VL::DSP::QuadDelay& model() { return pair(); }
  TonarxDelay& delay = component;
};

class Owner : public ampora_test::QuietRackOwner {
 public:
  Owner() : QuietRackOwner(true) {}
};

}  // namespace

TEST(QuadDelayComponent, ANewQuadDelayHasItsRowsDefaultsFlagsAndStamps) {
  Quad q;
  const std::vector<std::string> expected = {"Pwr", "TS", "DS", "T",   "W",   "F",    "D",
                                             "Inv", "HP", "LP", "MRt", "MDt", "TTap", "iM"};
  std::vector<std::string> order;
  for (const auto& p : q.audio().parameters()) order.push_back(p->id());
  EXPECT_EQ(order, expected);
  EXPECT_EQ(q.delay.typeName(), "Quad Delay");
  for (size_t i = 1; i < expected.size(); ++i) {
    const std::string& id = expected[i];
    SCOPED_TRACE(id);
    ParameterBase& p = q.parameter(id.c_str());
    if (p.isBool())
      EXPECT_FALSE(p.asBool());
    else
      EXPECT_EQ(p.asFloat(), id == "F" || id == "D" || id == "MDt" ? 0.0f : 0.5f);
    const bool tap = id == "TTap";
    EXPECT_EQ(p.isStored(), !tap);
    EXPECT_EQ(p.hasFlags(ParameterBase::kModulatable), !tap);
    EXPECT_EQ(p.hasFlags(ParameterBase::kUndoable), !tap);
    EXPECT_EQ(p.versionCode(), id == "iM" ? 503021649 : 0);
  }
  EXPECT_EQ(q.text("F", 0.0f), " 0.0 %");
  EXPECT_EQ(q.text("D", 0.0f), "0.00");
  EXPECT_EQ(q.text("MDt", 0.0f), "0.00");
  EXPECT_EQ(q.text("T", 0.0f), "   5 ms");
  EXPECT_EQ(q.text("T", 1.0f), "2000 ms");
  q.parameter("TS").setValue(true);
  EXPECT_EQ(q.text("T", 0.0f), "1/128");
  EXPECT_EQ(q.text("T", 1.0f), "4/1");
}

TEST(QuadDelayComponent, ARebuildLeavesAUserSetTimeAndASyncedTimeFollowsTheTempo) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  Owner owner;
  auto db = std::make_unique<VL::ORA::DB::Database>();
  db->setInstrument(&owner);
  db->initialise();
  VL::ORA::DB::Rack& rack = db->soundDatabase()->rack();
  rack.addFixedComponents();
  db->setSampleRate(kRate, kBlock);
  auto* quad = dynamic_cast<TonarxDelay*>(db->componentsDatabase()->createComponent(23000).release());
  ASSERT_NE(quad, nullptr);
  rack.appendComponent(quad);
  std::array<float, kBlock> in{}, out{};
  auto run = [&] {
    for (int b = 0; b < 4; ++b)
      ampora_test::processStereoBlock(rack.audioRack(), in.data(), in.data(), out.data(), out.data(), kBlock);
  };
  run();
  quad->audio()->findParameter("T")->setValue(0.8f);
  run();
  const double userSet = quad->quadDelayAudio()->ownDsp().sync().periodMs();
  // Inserting another component rebuilds the lists: the time stays.
  rack.appendComponent(db->componentsDatabase()->createComponent(98000).release());
  run();
  EXPECT_NEAR(quad->quadDelayAudio()->ownDsp().sync().periodMs(), userSet, userSet * 1e-5);

  // Synced: a note value that follows the tempo the rack hears.
  quad->audio()->findParameter("TS")->setValue(true);
  run();
  const double at120 = quad->quadDelayAudio()->ownDsp().sync().periodMs();
  ASSERT_TRUE(db->timeInfoHub().setTempo(60.0));
  db->timeInfoHub().broadcastTempo();
  run();
  EXPECT_NEAR(quad->quadDelayAudio()->ownDsp().sync().periodMs(), at120 * 2.0, 1e-6);
  const float read = quad->audio()->findParameter("T")->asFloat();
  EXPECT_NEAR(read, quad->quadDelayAudio()->ownDsp().getParamDelayTime(), 1e-7f);
  db.reset();
}

TEST(QuadDelayComponent, SavedAndRestoredWithoutTheTapButton) {
  Quad source;
  source.parameter("T").setValue(0.3f);
  source.parameter("F").setValue(0.4f);
  source.parameter("iM").setValue(true);
  source.parameter("TTap").setValue(true);
  const std::vector<uint8_t> chunk = source.chunk();
  for (size_t cut = 0; cut < chunk.size(); ++cut) {
    Quad b;
    b.readChunk(std::vector<uint8_t>(chunk.begin(), chunk.begin() + long(cut)));
    const float f = b.parameter("F").asFloat();
    ASSERT_TRUE(f == 0.0f || f == 0.4f) << cut;
  }
  Quad whole;
  ASSERT_TRUE(whole.readChunk(chunk));
  EXPECT_FLOAT_EQ(whole.parameter("F").asFloat(), 0.4f);
  EXPECT_TRUE(whole.parameter("iM").asBool());
  EXPECT_FALSE(whole.parameter("TTap").asBool());
  EXPECT_NEAR(whole.model().sync().periodMs(), source.model().sync().periodMs(), 1e-3);
}
