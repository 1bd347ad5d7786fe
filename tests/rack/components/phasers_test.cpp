// The phaser components: "Dadeza Dedi" (75000) and "Voduzi Vevove" (20000).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "rack/component/parameter.h"
#include "rack/component/rack_lock.h"
#include "rack/components/dadeza_dedi.h"
#include "rack/components/voduzi_vevove.h"
#include "support/lone_component.h"
#include "support/rack_document_test.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::OrangePhaser;
using VL::ORA::COMP::OrangePhaserAU;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::COMP::PhaserBT;
using VL::ORA::COMP::PhaserBTAU;

struct PhaserAudio {
  template <class C>
  auto* operator()(C& c) const {
    return c.phaserAudio();
  }
};
template <class C>
using Unit = ampora_test::LoneComponent<C, PhaserAudio>;

std::string text(ParameterBase& p, float v, Component* owner = nullptr) {
  std::string out = "unset";
  p.valueText()(v, out, owner);
  return out;
}

// The model an edit reaches (the live one once the component plays).
template <class AU>
const typename AU::Model& modelOf(AU& audio) {
  VL::ORA::DB::RackAccessLock lock;
  return *static_cast<const typename AU::Model*>(audio.dspAddress(audio.audioDataForEdit(lock)));
}

}  // namespace

TEST(PhaserComponents, RowsFlagsStampsDefaultsAndTexts) {
  Unit<OrangePhaser> d;
  Unit<PhaserBT> v;
  struct Rows {
    VL::ORA::COMP::ComponentAudioBase& audio;
    std::vector<std::string> ids;
    const char* lamp;
    int32_t version;
  };
  for (const Rows& r :
       {Rows{d.audio(), {"Pwr", "s", "p", "n", "c", "l", "i", "o", "x", "r", "e"}, "l", 601131310},
        Rows{v.audio(), {"Pwr", "Sy", "Not", "Rt", "Cl", "CS", "DW", "F1", "F2", "Rot", "In", "Lm"}, "Lm", 0}}) {
    std::vector<std::string> order;
    for (const auto& p : r.audio.parameters()) order.push_back(p->id());
    EXPECT_EQ(order, r.ids);
    for (const auto& p : r.audio.parameters()) {
      SCOPED_TRACE(p->id());
      EXPECT_EQ(p->versionCode(), r.version);
      if (p->id() == "Pwr") continue;
      const bool lamp = p->id() == r.lamp;
      EXPECT_EQ(p->isStored(), !lamp);
      EXPECT_EQ(p->hasFlags(ParameterBase::kAutomatable), !lamp);
    }
  }
  EXPECT_EQ(d.component.typeName(), "Dadeza Dedi");
  EXPECT_EQ(v.component.typeName(), "Voduzi Vevove");
  for (const char* id : {"Sy", "Cl", "In", "Lm"}) EXPECT_TRUE(v.parameter(id).hasFlags(ParameterBase::kBinary)) << id;

  // Fresh values: 4 notches and Color 4.22; 2 notches, "Medium", no
  // rotation, Color off.
  EXPECT_EQ(d.parameter("n").asInt(), 4);
  EXPECT_EQ(text(d.parameter("c"), d.parameter("c").normalizedValue()), "4.22");
  EXPECT_EQ(d.audio().ownDsp().appliedNotches(), 4);
  EXPECT_EQ(v.parameter("Not").asInt(), 2);
  EXPECT_EQ(text(v.parameter("CS"), v.parameter("CS").normalizedValue()), "Medium");
  EXPECT_EQ(text(v.parameter("Rot"), v.parameter("Rot").normalizedValue()), " +0 deg");
  EXPECT_FALSE(v.parameter("Cl").asBool());
  EXPECT_EQ(v.audio().ownDsp().feedback(), 0.0f);

  struct Text {
    ParameterBase& p;
    float x;
    const char* text;
  };
  const Text texts[] = {
      {d.parameter("n"), 0.0f, "2"},          {d.parameter("n"), 0.5f, "5"},
      {d.parameter("n"), 1.0f, "8"},          {d.parameter("n"), 0.1f, "3"},
      {d.parameter("o"), 0.0f, "-180 deg"},   {d.parameter("o"), 0.5f, " +0 deg"},
      {d.parameter("o"), 1.0f, "+180 deg"},   {d.parameter("x"), 0.5f, "50.0 %"},
      {d.parameter("e"), 0.5f, "5.00"},       {d.parameter("p"), 0.0f, "0.03 Hz"},
      {d.parameter("p"), 1.0f, "9.76 Hz"},    {v.parameter("Not"), 0.0f, "1"},
      {v.parameter("Not"), 0.5f, "3"},        {v.parameter("Not"), 1.0f, "5"},
      {v.parameter("CS"), 0.0f, "Low"},       {v.parameter("CS"), 0.5f, "Normal"},
      {v.parameter("CS"), 1.0f, "High"},      {v.parameter("Rot"), 0.0f, "-180 deg"},
      {v.parameter("Rot"), 1.0f, "+180 deg"}, {v.parameter("DW"), 0.25f, "25.0 %"},
      {v.parameter("F1"), 0.5f, "5.00"},      {v.parameter("Rt"), 0.0f, "0.01 Hz"},
      {v.parameter("Rt"), 1.0f, "10.00 Hz"},  {v.parameter("Lm"), 1.0f, "on"},
  };
  for (const Text& t : texts) EXPECT_EQ(text(t.p, t.x), t.text) << t.p.id() << " " << t.x;

  // A step's text names the count the model gets, anywhere on the range.
  for (int i = 0; i <= 100; ++i) {
    const float x = float(i) / 100.0f;
    d.parameter("n").setNormalizedValue(x);
    v.parameter("Not").setNormalizedValue(x);
    v.parameter("CS").setNormalizedValue(x);
    d.block(d.left.data(), d.right.data());
    v.block(v.left.data(), v.right.data());
    EXPECT_EQ(text(d.parameter("n"), x), std::to_string(d.audio().ownDsp().requestedNotches())) << x;
    EXPECT_EQ(text(v.parameter("Not"), x), std::to_string(v.audio().ownDsp().requestedSections())) << x;
    v.parameter("Cl").setValue(true);
    static const char* const kNames[] = {"Low", "Medium", "Normal", "High"};
    const float strength = std::fabs(v.audio().ownDsp().pendingFeedback());
    int position = 0;
    while (position < 3 && std::fabs(PhaserBTAU::Model::kColourStrengths[position] - strength) > 1e-6f) ++position;
    EXPECT_EQ(text(v.parameter("CS"), x), kNames[position]) << x;
  }
  // Synced, the rate shows note values.
  d.parameter("s").setValue(true);
  v.parameter("Sy").setValue(1);
  EXPECT_EQ(text(d.parameter("p"), 0.0f, &d.component), "8/1");
  EXPECT_EQ(text(v.parameter("Rt"), 1.0f, &v.component), "1/32");
}

TEST(PhaserComponents, TheColourStrengthIsStoredAsItselfAndReadAsTheNearestPosition) {
  Unit<PhaserBT> v;
  const std::string xml = v.xml();
  ASSERT_NE(xml.find("id=\"CS\" name=\"Mode\" value=\"0.400000\""), std::string::npos) << xml;
  struct Case {
    const char* stored;
    float position;
  };
  for (const Case c : {Case{"0.5", 1.0f}, Case{"0.8", 3.0f}, Case{"2.0", 3.0f}, Case{"-1", 0.0f}, Case{"0.74", 2.0f},
                       Case{"0.275", 0.0f}, Case{"loud", 1.0f}, Case{"nan", 1.0f}}) {
    Unit<PhaserBT> b;
    b.parameter("CS").setValue(3.0f);
    std::string edited = xml;
    edited.replace(edited.find("0.400000", edited.find("id=\"CS\"")), 8, c.stored);
    b.readXml(edited);
    EXPECT_EQ(b.parameter("CS").asFloat(), c.position) << c.stored;
  }
  const auto& converter = PhaserBTAU::colorStrengthConverter();
  EXPECT_FLOAT_EQ(converter.toStored(7.0f), 0.85f);
  EXPECT_FLOAT_EQ(converter.toStored(-3.0f), 0.15f);
  EXPECT_EQ(converter.fromStored(std::nanf("")), 1.0f);
  EXPECT_EQ(dynamic_cast<VL::ORA::COMP::Parameter<float>&>(v.parameter("CS")).streamConverter(), &converter);
  EXPECT_FALSE(v.parameter("CS").hasFlags(ParameterBase::kOwnsStreamConverter));

  // Through a chunk: "High" comes back as "High".
  v.parameter("CS").setValue(3.0f);
  Unit<PhaserBT> copy;
  ASSERT_TRUE(copy.readChunk(v.chunk()));
  EXPECT_EQ(copy.parameter("CS").asFloat(), 3.0f);
}

TEST(PhaserComponents, SavedAndRestoredWithoutTheLampsAndCutChunksFailCleanly) {
  Unit<OrangePhaser> d;
  d.parameter("n").setValue(7);
  d.parameter("r").setValue(0.8f);
  d.parameter("p").setValue(0.3f);
  Unit<PhaserBT> v;
  v.parameter("Not").setValue(5);
  v.parameter("Rot").setValue(-0.5f);
  v.parameter("Rt").setValue(0.3f);
  const std::vector<uint8_t> dChunk = d.chunk(), vChunk = v.chunk();
  for (size_t cut = 0; cut < dChunk.size(); ++cut) {
    Unit<OrangePhaser> b;
    b.readChunk(std::vector<uint8_t>(dChunk.begin(), dChunk.begin() + long(cut)));
    ASSERT_TRUE(b.parameter("r").asFloat() == 0.5f || b.parameter("r").asFloat() == 0.8f) << cut;
  }
  for (size_t cut = 0; cut < vChunk.size(); ++cut) {
    Unit<PhaserBT> b;
    b.readChunk(std::vector<uint8_t>(vChunk.begin(), vChunk.begin() + long(cut)));
    ASSERT_TRUE(b.parameter("Not").asInt() == 2 || b.parameter("Not").asInt() == 5) << cut;
  }
  Unit<OrangePhaser> d2;
  Unit<PhaserBT> v2;
  ASSERT_TRUE(d2.readChunk(dChunk));
  ASSERT_TRUE(v2.readChunk(vChunk));
  EXPECT_EQ(d2.parameter("n").asInt(), 7);
  EXPECT_EQ(v2.parameter("Not").asInt(), 5);
  EXPECT_FLOAT_EQ(v2.parameter("Rot").asFloat(), -0.5f);
  EXPECT_NEAR(d2.audio().ownDsp().rateHz(), d.audio().ownDsp().rateHz(), 1e-9);
  EXPECT_NEAR(v2.audio().ownDsp().rateHz(), v.audio().ownDsp().rateHz(), 1e-9);
  // Stored notch counts outside the range are held to it.
  d2.parameter("n").setValue(40);
  v2.parameter("Not").setValue(-3);
  EXPECT_EQ(d2.audio().ownDsp().requestedNotches(), 8);
  EXPECT_EQ(v2.audio().ownDsp().requestedSections(), 1);
}

TEST(PhaserComponents, BadValuesIntoEveryParameterLeaveFiniteOutput) {
  Unit<OrangePhaser> d;
  Unit<PhaserBT> v;
  int64_t n = 0;
  const float inf = std::numeric_limits<float>::infinity();
  for (float bad : {std::nanf(""), inf, -inf, -1.0f, 2.0f}) {
    for (VL::ORA::COMP::ComponentAudioBase* audio : {static_cast<VL::ORA::COMP::ComponentAudioBase*>(&d.audio()),
                                                     static_cast<VL::ORA::COMP::ComponentAudioBase*>(&v.audio())})
      for (const auto& p : audio->parameters())
        if (p->id() != "Pwr") p->setNormalizedValue(bad);
    for (int b = 0; b < 20; ++b) {
      const auto x = ampora_test::sineBlock(n, 0.5f, 330.0f, 88200.0f);
      d.block(x.data(), x.data());
      v.block(x.data(), x.data());
      for (size_t i = 0; i < x.size(); ++i)
        ASSERT_TRUE(std::isfinite(d.left[i] + d.right[i] + v.left[i] + v.right[i])) << bad;
    }
  }
}

class PhasersInRack : public ampora_test::RackDocumentTest {};

TEST_F(PhasersInRack, ASyncedRateKeepsItsNoteThroughRebuildsAndTempoChanges) {
  struct Case {
    uint32_t type;
    const char* sync;
    const char* rate;
  };
  for (const Case c : {Case{OrangePhaser::kTypeId, "s", "p"}, Case{PhaserBT::kTypeId, "Sy", "Rt"}}) {
    SCOPED_TRACE(c.type);
    ASSERT_TRUE(db->timeInfoHub().setTempo(120.0));
    db->timeInfoHub().broadcastTempo();
    Component* phaser = create(c.type);
    ASSERT_NE(phaser, nullptr);
    rack().appendComponent(phaser);
    runBlock();
    ParameterBase& rate = *phaser->audio()->findParameter(c.rate);
    phaser->audio()->findParameter(c.sync)->setValue(1);
    runBlock();
    float quarter = -1.0f;
    for (int i = 0; i <= 1000 && quarter < 0.0f; ++i)
      if (text(rate, float(i) / 1000.0f, phaser) == "1/4") quarter = float(i) / 1000.0f;
    ASSERT_GE(quarter, 0.0f);
    rate.setValue(quarter);
    runBlock();
    const auto hz = [&] {
      if (auto* d = dynamic_cast<OrangePhaser*>(phaser)) return modelOf(*d->phaserAudio()).rateHz();
      return modelOf(*static_cast<PhaserBT*>(phaser)->phaserAudio()).rateHz();
    };
    EXPECT_NEAR(hz(), 2.0, 1e-9);
    rack().appendComponent(create(c.type));
    ASSERT_TRUE(db->timeInfoHub().setTempo(90.0));
    db->timeInfoHub().broadcastTempo();
    runBlock();
    EXPECT_NEAR(hz(), 1.5, 1e-9);
    EXPECT_EQ(text(rate, rate.asFloat(), phaser), "1/4");
  }
}
