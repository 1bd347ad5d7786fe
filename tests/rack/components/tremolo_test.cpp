#include "rack/components/tremolo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "rack/component/parameter.h"
#include "rack/component/rack_lock.h"
#include "rack/component/value_texts.h"
#include "support/lone_component.h"
#include "support/rack_document_test.h"

namespace {

using VL::ORA::COMP::ParameterBase;
using VL::ORA::COMP::Tremolo;
using VL::ORA::COMP::TremoloAU;

struct AudioOf {
  auto* operator()(Tremolo& c) const { return c.tremoloAudio(); }
};
using Unit = ampora_test::LoneComponent<Tremolo, AudioOf>;

// The model an edit reaches: the live copy while the rack processes.
const VL::DSP::OraTremolo& liveModel(Tremolo& t) {
  VL::ORA::DB::RackAccessLock lock;
  TremoloAU& audio = *t.tremoloAudio();
  return *static_cast<const VL::DSP::OraTremolo*>(audio.dspAddress(audio.audioDataForEdit(lock)));
}

}  // namespace

TEST(TremoloComponent, RowsDefaultsFlagsAndTexts) {
  Unit u;
  const std::vector<std::string> expected = {"Pwr", "Ts", "Wdt", "Rt", "Pan", "Int", "Dn", "Up", "Lmp"};
  std::vector<std::string> order;
  for (const auto& p : u.audio().parameters()) order.push_back(p->id());
  EXPECT_EQ(order, expected);
  EXPECT_EQ(u.component.typeName(), "Tremolo");
  for (size_t i = 1; i < expected.size(); ++i) {
    const std::string& id = expected[i];
    SCOPED_TRACE(id);
    ParameterBase& p = u.parameter(id.c_str());
    const bool lamp = id == "Lmp";
    if (p.isBool()) {
      EXPECT_FALSE(p.asBool());
    } else if (!lamp) {
      EXPECT_EQ(p.asFloat(), 0.5f);
    }
    EXPECT_EQ(p.isStored(), !lamp);
    EXPECT_EQ(p.hasFlags(ParameterBase::kAutomatable), !lamp);
    EXPECT_EQ(p.hasFlags(ParameterBase::kBinary), id == "Ts" || lamp);
  }
  struct Row {
    const char* id;
    float value;
    const char* text;
  };
  const Row rows[] = {
      {"Wdt", 0.5f, "5.00"},  {"Int", 0.5f, "5.00"},   {"Dn", 1.0f, "10.00"},    {"Up", 0.0f, "0.00"},
      {"Ts", 0.5f, "on"},     {"Ts", 1.0f, "on"},      {"Pan", 0.0f, "Left"},    {"Pan", 0.5f, "Left"},
      {"Pan", 1.0f, "Right"}, {"Rt", 0.0f, "0.26 Hz"}, {"Rt", 1.0f, "16.35 Hz"},
  };
  for (const Row& r : rows) EXPECT_EQ(u.text(r.id, r.value), r.text) << r.id << " " << r.value;
  u.parameter("Ts").setValue(true);
  EXPECT_EQ(u.text("Rt", 0.0f), "2/1");
  EXPECT_EQ(u.text("Rt", 1.0f), "1/32");
  // Without a component the text is the free rate.
  std::string out;
  u.parameter("Rt").valueText()(1.0f, out, nullptr);
  EXPECT_EQ(out, "16.35 Hz");
}

TEST(TremoloComponent, SavedAndRestoredWithoutTheLampAndCutChunksFailCleanly) {
  Unit source;
  source.parameter("Int").setValue(0.8f);
  source.parameter("Rt").setValue(0.3f);
  source.parameter("Pan").setValue(true);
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
  EXPECT_TRUE(whole.parameter("Pan").asBool());
  EXPECT_NEAR(whole.audio().ownDsp().rateHz(), source.audio().ownDsp().rateHz(), 1e-9);
}

class TremoloInRack : public ampora_test::RackDocumentTest {};

TEST_F(TremoloInRack, ASyncedRateKeepsItsNoteThroughRebuildsTempoChangesAndReloads) {
  auto* tremolo = dynamic_cast<Tremolo*>(create(Tremolo::kTypeId));
  ASSERT_NE(tremolo, nullptr);
  rack().appendComponent(tremolo);
  runBlock();
  ParameterBase& rate = *tremolo->audio()->findParameter("Rt");
  tremolo->audio()->findParameter("Ts")->setValue(true);
  runBlock();
  // The position of "1/4": the note value 1/4 sits at index 22 of 13..31.
  float quarter = -1.0f;
  std::string text;
  for (int i = 0; i <= 1000 && quarter < 0.0f; ++i) {
    rate.valueText()(float(i) / 1000.0f, text, tremolo);
    if (text == "1/4") quarter = float(i) / 1000.0f;
  }
  rate.valueText()(0.5f, text, tremolo);
  ASSERT_GE(quarter, 0.0f) << text;
  rate.setValue(quarter);
  runBlock();
  EXPECT_NEAR(liveModel(*tremolo).rateHz(), 2.0, 1e-9);
  ASSERT_TRUE(db->timeInfoHub().setTempo(90.0));
  db->timeInfoHub().broadcastTempo();
  runBlock();
  EXPECT_NEAR(liveModel(*tremolo).rateHz(), 1.5, 1e-9);
  // Another insert rebuilds the lists: the note stays.
  rack().appendComponent(create(Tremolo::kTypeId));
  runBlock();
  EXPECT_NEAR(liveModel(*tremolo).rateHz(), 1.5, 1e-9);
  rate.valueText()(rate.asFloat(), text, tremolo);
  EXPECT_EQ(text, "1/4");

  // Saved and read into a fresh tremolo of the same rack: same note.
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 1024);
  ASSERT_TRUE(tremolo->writeChunk(stream));
  const std::vector<uint8_t> bytes = stream.writtenBytes();
  auto* copy = dynamic_cast<Tremolo*>(create(Tremolo::kTypeId));
  rack().appendComponent(copy);
  runBlock();
  VL::GP::MemoryStream in;
  in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  ASSERT_TRUE(copy->readChunk(in));
  runBlock();
  EXPECT_NEAR(liveModel(*copy).rateHz(), 1.5, 1e-9);
  copy->audio()->findParameter("Rt")->valueText()(copy->audio()->findParameter("Rt")->asFloat(), text, copy);
  EXPECT_EQ(text, "1/4");

  // The lamp runs with the LFO and is never stored.
  float lo = 1.0f, hi = 0.0f;
  for (int b = 0; b < 1500; ++b) {
    runBlock();
    const float lamp = tremolo->audio()->findParameter("Lmp")->asFloat();
    lo = std::min(lo, lamp);
    hi = std::max(hi, lamp);
  }
  // 1.5 Hz: the swing shrinks by the rate around 0.65.
  EXPECT_NEAR(lo, 0.65f - 0.65f / 1.5f, 1e-4f);
  EXPECT_NEAR(hi, 0.65f + 0.35f / 1.5f, 1e-4f);
}
